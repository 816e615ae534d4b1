#include "libs/platform/text/listroutines.h"

namespace {

bool IsBlank(QChar c) { return c.unicode() <= 32; }

// The quoted item starting at text[pos] (which is the quote character); pos moves past the
// closing quote, or to the end when the item is not closed.
QString ReadQuoted(const QString& text, qsizetype& pos, QChar quote) {
  QString item;
  ++pos;
  // Whole runs up to the next quote character at a time: long lists are read on every change.
  while (pos < text.size()) {
    const qsizetype next = text.indexOf(quote, pos);
    if (next < 0) {
      item += QStringView(text).mid(pos);
      pos = text.size();
      break;
    }
    item += QStringView(text).mid(pos, next - pos);
    if (next + 1 < text.size() && text[next + 1] == quote) {
      item += quote;
      pos = next + 2;
      continue;
    }
    pos = next + 1;
    break;
  }
  return item;
}

}  // namespace

// "&" is escaped first, so a name that itself holds "&#61;" reads back as it was written. Lists
// written before "&" was escaped read as they always did: their "&" starts no "&#38;".
QString EscapeListValue(const QString& value) {
  QString s = value;
  s.replace(QLatin1String("&"), QLatin1String("&#38;"));
  s.replace(QLatin1String("="), QLatin1String("&#61;"));
  s.replace(QLatin1String(","), QLatin1String("&#44;"));
  s.replace(QLatin1String("|"), QLatin1String("&#124;"));
  return s;
}

// One pass, so that the "&" an entity gives back never starts another one.
QString UnescapeListValue(const QString& value) {
  static const struct {
    QLatin1String Entity;
    QChar Char;
  } entities[] = {{QLatin1String("&#61;"), u'='}, {QLatin1String("&#44;"), u','},
                  {QLatin1String("&#124;"), u'|'}, {QLatin1String("&#38;"), u'&'}};
  if (!value.contains(u'&')) return value;
  QString s;
  s.reserve(value.size());
  for (qsizetype i = 0; i < value.size();) {
    bool found = false;
    if (value[i] == u'&')
      for (const auto& e : entities)
        if (QStringView(value).mid(i).startsWith(e.Entity)) {
          s += e.Char;
          i += e.Entity.size();
          found = true;
          break;
        }
    if (!found) s += value[i++];
  }
  return s;
}

QString DelimitedText(const QStringList& items, QChar delimiter, QChar quote, bool strict) {
  if (items.size() == 1 && items.first().isEmpty()) return QString(2, quote);
  QString result;
  for (qsizetype i = 0; i < items.size(); ++i) {
    const QString& item = items[i];
    bool needsQuotes = false;
    for (const QChar c : item) {
      if (c == delimiter || c == quote || c.unicode() == 0 || (!strict && IsBlank(c))) {
        needsQuotes = true;
        break;
      }
    }
    if (i > 0) result += delimiter;
    if (needsQuotes) {
      QString doubled = item;
      doubled.replace(quote, QString(2, quote));
      result += quote + doubled + quote;
    } else {
      result += item;
    }
  }
  return result;
}

QStringList FromDelimitedText(const QString& text, QChar delimiter, QChar quote, bool strict) {
  QStringList items;
  const qsizetype n = text.size();
  qsizetype pos = 0;
  auto skipBlanks = [&] {
    if (!strict)
      while (pos < n && IsBlank(text[pos])) ++pos;
  };
  skipBlanks();
  while (pos < n) {
    if (text[pos] == quote) {
      items << ReadQuoted(text, pos, quote);
    } else {
      const qsizetype start = pos;
      while (pos < n && text[pos] != delimiter && (strict || !IsBlank(text[pos]))) ++pos;
      items << text.mid(start, pos - start);
    }
    skipBlanks();
    if (pos < n && text[pos] == delimiter) {
      if (pos + 1 == n) items << QString();
      ++pos;
      skipBlanks();
    }
  }
  return items;
}

QString CommaText(const QStringList& items) { return DelimitedText(items, u',', u'"', false); }

QStringList FromCommaText(const QString& text) { return FromDelimitedText(text, u',', u'"', false); }
