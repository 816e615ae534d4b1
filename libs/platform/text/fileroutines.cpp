/*
 * Loads text with uniform line breaks and corrects the spelling of paths against folder listings.
 * The two functions share no state. Reading reports a file that does not open by an exception,
 * while the path function falls back to the text it was given.
 */
#include "libs/platform/text/fileroutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
      // Skips the LF of a CR LF pair, which would otherwise count as a second break.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      out += QLatin1String("\r\n");
    } else {
      out += c;
    }
  }
  return out;
}

QString LongPathName(const QString& path) {
  if (path.isEmpty() || path.contains(u'*') || path.contains(u'?')) return path;
  const QFileInfo info(path);
  // exists() follows links, so a link whose target is gone needs the second test to be accepted.
  if (!info.exists() && !info.isSymLink()) return path;
  const QStringList parts = path.split(u'/');
  QString folder = path.startsWith(u'/') ? QStringLiteral("/") : QStringLiteral(".");
  QStringList result;
  for (const QString& part : parts) {
    QString name = part;
    if (!part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..")) {
      // The folder's own entry: the one of this exact spelling, else the one it matched by
      // ignoring case.
      const QStringList entries =
          QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
      if (!entries.contains(part)) {
        for (const QString& entry : entries) {
          if (entry.compare(part, Qt::CaseInsensitive) == 0) {
            name = entry;
            break;
          }
        }
      }
    }
    result << name;
    // The next listing needs the corrected name. Empty parts, as before a leading "/", stay in the
    // result so that the join restores every separator.
    if (!part.isEmpty()) folder = QDir(folder).filePath(name);
  }
  return result.join(u'/');
}
