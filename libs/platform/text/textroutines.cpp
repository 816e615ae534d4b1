/*
 * Reads and builds short texts: numbers, booleans, parts between markers, URL text, class names
 * and keys that ignore letter case. The integer tests rest on ReadInteger, which takes a text as a
 * whole or refuses it; LeadingInteger feeds it growing prefixes, and TextToBool reaches it through
 * IsIntegerText. Nothing is remembered between calls, but IsFloatText depends on the default
 * locale.
 */
#include "libs/platform/text/textroutines.h"

#include <QLocale>

#include <cstring>

namespace {

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

bool IsAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Reads an integer of the given width the way the program has always read integer texts:
// leading blanks, an optional sign, then decimal digits, or "$", "x" or "0x" and hexadecimal
// digits (a hexadecimal number may use all bits, so "$FFFFFFFF" is -1 at 32 bits). Nothing
// may follow the digits.
bool ReadInteger(QStringView s, int bits, qint64* out) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n && s[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  bool hex = false;
  if (i < n && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  // Refuses an empty text, a lone sign and a prefix without digits, such as "$" or "0x".
  if (i >= n) return false;

  // 64 is handled apart because shifting a 64-bit value by 64 is undefined.
  const quint64 allBits = bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
  quint64 value = 0;
  if (hex) {
    for (; i < n; ++i) {
      const int h = HexValue(s[i]);
      if (h < 0) return false;
      // The top four bits must be free before the shift. At 32 bits a ninth significant digit is
      // refused, while leading zeros pass.
      if (value > (allBits >> 4)) return false;
      value = (value << 4) | quint64(h);
    }
    // A hexadecimal number fills the width: reinterpret it as signed, negation wraps.
    const quint64 bitsValue = (negative ? 0 - value : value) & allBits;
    // At 32 bits a value with this bit set has 2^32 taken off, so 0x80000000 gives -2147483648. At
    // 64 bits the cast alone does this.
    const quint64 signBit = quint64(1) << (bits - 1);
    *out = (bits < 64 && (bitsValue & signBit)) ? static_cast<qint64>(bitsValue) - (qint64(1) << bits)
                                                 : static_cast<qint64>(bitsValue);
    return true;
  }

  // The negative range reaches one further: 2147483648 against 2147483647 at 32 bits.
  const quint64 limit = negative ? (quint64(1) << (bits - 1)) : (quint64(1) << (bits - 1)) - 1;
  for (; i < n; ++i) {
    if (!IsAsciiDigit(s[i])) return false;
    const quint64 d = s[i].unicode() - '0';
    // Tested before multiplying, so value cannot overflow. With limit 2147483647 and value
    // 214748364, the digit 7 passes, as (limit - 7) / 10 is 214748364; the digit 8 gives 214748363
    // and is refused.
    if (value > (limit - d) / 10) return false;
    value = value * 10 + d;
  }
  *out = negative ? static_cast<qint64>(0 - value) : static_cast<qint64>(value);
  return true;
}

}  // namespace

qint32 LeadingInteger(const QString& text) {
  qint64 last = 0;
  for (qsizetype len = 1; len <= text.size(); ++len) {
    qint64 v = 0;
    // Each prefix must read by itself, so "0x1F" stops at "0x" and gives 0 from its first digit.
    if (!ReadInteger(QStringView(text).left(len), 32, &v)) break;
    last = v;
  }
  return static_cast<qint32>(last);
}

bool IsIntegerText(const QString& text) {
  qint64 v = 0;
  return ReadInteger(text, 64, &v);
}

bool IsFloatText(const QString& text) {
  const QString point = QLocale().decimalPoint();
  const QStringView s = QStringView(text).trimmed();
  qsizetype i = 0;
  const qsizetype n = s.size();
  if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
  int digits = 0;
  while (i < n && IsAsciiDigit(s[i])) ++i, ++digits;
  if (!point.isEmpty() && s.mid(i).startsWith(point)) {
    i += point.size();
    while (i < n && IsAsciiDigit(s[i])) ++i, ++digits;
  }
  // Digits on both sides of the separator count together: with a point as separator, ".5" and "5."
  // read, but "." does not.
  if (digits == 0) return false;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    int expDigits = 0;
    while (i < n && IsAsciiDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == n;
}

QString BoolToText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

bool TextToBool(const QString& text) {
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  // The text is compared, not its value, so "00" gives true.
  if (IsIntegerText(text)) return text != QLatin1String("0");
  return false;
}

int DisplaySize(int size) { return size; }

QString StrBetween(const QString& text, const QString& opening, const QString& closing, bool keep) {
  // An empty text would be found at position 0 and match everywhere.
  if (opening.isEmpty()) return QString();
  const qsizetype start = text.indexOf(opening, 0, Qt::CaseInsensitive);
  if (start < 0) return QString();
  QString result = text.mid(start + opening.size());
  if (!result.isEmpty() && !closing.isEmpty()) {
    const qsizetype end = result.indexOf(closing, 0, Qt::CaseInsensitive);
    if (end >= 0) result.truncate(end);
  }
  // The closing text is added even when it was not found: "a[b" with "[" and "]" gives "[b]".
  if (keep && !result.isEmpty()) return opening + result + closing;
  return result;
}

QString UrlEncode(const QString& text) {
  static const char kUnsafe[] = "*<>#%\"{}|\\^[]`+";
  static const char kHex[] = "0123456789ABCDEF";
  const QByteArray utf8 = text.toUtf8();
  QString out;
  out.reserve(utf8.size());
  for (const char ch : utf8) {
    const unsigned char b = static_cast<unsigned char>(ch);
    // "%" is in the list too, so text that is already encoded is encoded again: "%20" becomes
    // "%2520".
    if (b <= 32 || b >= 128 || std::strchr(kUnsafe, char(b)) != nullptr) {
      out += QLatin1Char('%');
      out += QLatin1Char(kHex[b >> 4]);
      out += QLatin1Char(kHex[b & 0xF]);
    } else {
      out += QLatin1Char(char(b));
    }
  }
  // Runs after the loop, so the "%" it brings in is not encoded in turn.
  out.replace(QLatin1Char('&'), QLatin1String("%26"));
  return out;
}

QString NavbarClass(const QString& colorClass) {
  if (colorClass == QLatin1String("navbar-dark") || colorClass == QLatin1String("navbar-light"))
    return colorClass;
  if (colorClass == QLatin1String("navbar-warning") || colorClass == QLatin1String("navbar-white") ||
      colorClass == QLatin1String("navbar-orange"))
    return colorClass + QLatin1String(" navbar-light");
  return colorClass + QLatin1String(" navbar-dark");
}

QString NameKey(const QString& name) { return name.toLower(); }

size_t CaseInsensitiveHash(QStringView text) {
  size_t h = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text[i].unicode();
    // Joins a surrogate pair into one code point, since its halves have no case folding of their
    // own; an unpaired half is hashed as it is.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
    h = h * 1000003u + QChar::toCaseFolded(c);
  }
  return h;
}
