/*
 * Packs up to four dotted numbers into one integer by decimal weights; the order of versions holds
 * while the last three parts stay below 100.
 */
#include "platform/text/versionroutines.h"

#include <QRegularExpression>

namespace {
// Wrapping 32-bit arithmetic, as the version numbers have always been computed.
qint32 Pack(quint32 a, quint32 b, quint32 c, quint32 d) {
  // Unsigned operands let an overflow wrap instead of being undefined: 2148.0.0.0 gives
  // -2146967296.
  return static_cast<qint32>(a * 1000000u + b * 10000u + c * 100u + d);
}
}  // namespace

qint32 VersionToNumber(const QString& text) {
  static const QRegularExpression re(QStringLiteral(R"(^(\d+)(?:\.(\d+)(?:\.(\d+)(?:\.(\d+))?)?)?)"));
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return 0;
  quint32 parts[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    // A part not given stays 0, so "10.12" gives 10120000.
    if (!m.hasCaptured(i + 1)) continue;
    bool ok = false;
    const qint32 v = m.capturedView(i + 1).toInt(&ok);
    if (!ok) return 0;
    parts[i] = static_cast<quint32>(v);
  }
  return Pack(parts[0], parts[1], parts[2], parts[3]);
}

qint32 PackVersion(qint32 a, qint32 b, qint32 c, qint32 d) {
  return Pack(static_cast<quint32>(a), static_cast<quint32>(b), static_cast<quint32>(c),
              static_cast<quint32>(d));
}
