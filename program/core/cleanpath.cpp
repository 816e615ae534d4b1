/*
 * Normalises folder paths to a single separator style with one closing delimiter. CleanPath strips
 * quotes through DequotedText before it asks IsAbsolutePath, since a leading quote would hide a
 * drive or share, and the answer selects the separator.
 */
#include "program/core/cleanpath.h"

#include <QRegularExpression>

namespace {

bool IsDrivePath(const QString& APath) {
  return APath.size() > 2 && APath[0].isLetter() && APath[0].unicode() < 128 && APath[1] == ':' && APath[2] == '\\';
}

bool IsUncPath(const QString& APath) {
  // server and share, both not empty
  if (!APath.startsWith(QLatin1String("\\\\"))) return false;
  const int serverEnd = APath.indexOf('\\', 2);
  return serverEnd > 2 && serverEnd + 1 < APath.size() && APath[serverEnd + 1] != '\\';
}

}  // namespace

// The long prefix is tested first because "\\?\x" would otherwise pass as a UNC path with the
// server "?".
bool IsAbsolutePath(const QString& APath) {
  static const QString longPrefix = QStringLiteral("\\\\?\\");
  if (APath.startsWith(longPrefix)) {
    const QString rest = APath.mid(longPrefix.size());
    if (rest.startsWith(QLatin1String("UNC\\"), Qt::CaseInsensitive)) return IsUncPath("\\\\" + rest.mid(4));
    return APath.size() > 6 && IsDrivePath(rest);
  }
  return IsUncPath(APath) || IsDrivePath(APath);
}

QString CleanPath(const QString& APath, const QString& ADelimiter) {
  QString t = DequotedText(DequotedText(APath.trimmed(), '"'), '\'');
  const QString delim = IsAbsolutePath(t) ? QStringLiteral("\\") : ADelimiter;
  static const QRegularExpression doubleSlash(QStringLiteral("(?<!:)//"));
  t.replace(doubleSlash, delim);
  t.replace('/', delim);
  // Absolute paths skip this step, which would destroy the leading "\\" of a UNC path.
  if (!IsAbsolutePath(t)) {
    while (t.contains(QLatin1String("\\\\")) && delim != QLatin1String("\\\\")) t.replace(QLatin1String("\\\\"), delim);
    t.replace('\\', delim);
  }
  while (!delim.isEmpty() && t.endsWith(delim)) t.chop(delim.size());
  return t.isEmpty() ? t : t + delim;
}

QString DequotedText(const QString& AText, QChar AQuote) {
  if (!AText.startsWith(AQuote)) return AText;
  QString r;
  for (int i = 1; i < AText.size(); ++i) {
    if (AText[i] == AQuote) {
      // Skips the second quote of a pair: "a""b"c gives a"b, and the c after the closing quote is
      // dropped.
      if (i + 1 < AText.size() && AText[i + 1] == AQuote) {
        r += AQuote;
        ++i;
        continue;
      }
      break;
    }
    r += AText[i];
  }
  return r;
}
