/*
 * Decodes the whole file in memory, then copies the text character by character into a second
 * string, rewriting line breaks on the way.
 */
#include "platform/text/fileroutines.h"

#include <QFile>
#include <QStringDecoder>

QString ReadUtf8File(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw EFOpenError(fileName, file.errorString());
  // QString::fromUtf8 would drop a leading byte-order mark; callers see it as a character.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  const QString text = decoder(file.readAll());
  QString out;
  out.reserve(text.size() + text.size() / 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      out += QLatin1String("\r\n");
      // Skips the LF of a CR LF pair, which would otherwise add a second break; LF CR still counts
      // as two.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      out += QLatin1String("\r\n");
    } else {
      out += c;
    }
  }
  return out;
}
