/*
 * Writes XML through a QXmlStreamWriter and escapes the values XML cannot hold. Attr and Text note
 * the name of each escaped value, and Flush writes the noted names as one more attribute of the
 * element. An attribute fits only while the start tag is open, so an element's attributes must
 * come before its text and children, and Start, Empty, End and Text flush before they go on.
 */
#include "projectmodel/core/tescapingxmlwriter.h"

const QString TEscapingXmlWriter::EscapedValuesAttribute = QStringLiteral("escaped-values");
// No XML name can hold a "#", so the token cannot be mistaken for an attribute's name.
const QString TEscapingXmlWriter::TextToken = QStringLiteral("#text");

namespace {
// XML 1.0 cannot hold these even as character references: control characters other than
// tab, line feed and carriage return, an unpaired surrogate, U+FFFE and U+FFFF.
bool Unwritable(QStringView S, qsizetype I) {
  const char16_t C = S[I].unicode();
  if (C < 0x20) return C != u'\t' && C != u'\n' && C != u'\r';
  if (C == 0xFFFE || C == 0xFFFF) return true;
  if (QChar::isHighSurrogate(C)) return I + 1 >= S.size() || !QChar::isLowSurrogate(S[I + 1].unicode());
  if (QChar::isLowSurrogate(C)) return I == 0 || !QChar::isHighSurrogate(S[I - 1].unicode());
  return false;
}

int HexDigit(QChar C) {
  const char16_t U = C.unicode();
  if (U >= u'0' && U <= u'9') return U - u'0';
  if (U >= u'A' && U <= u'F') return U - u'A' + 10;
  if (U >= u'a' && U <= u'f') return U - u'a' + 10;
  return -1;
}

}  // namespace

// A backslash alone needs no escape: C:\temp is written as it is and not named as escaped, so a
// reader must unescape the named values only.
bool TEscapingXmlWriter::NeedsEscape(QStringView S) {
  for (qsizetype I = 0; I < S.size(); ++I)
    if (Unwritable(S, I)) return true;
  return false;
}

QString TEscapingXmlWriter::Escape(QStringView S) {
  QString R;
  R.reserve(S.size() + 8);
  for (qsizetype I = 0; I < S.size(); ++I) {
    // In an escaped value each backslash is doubled, or Unescape would take it for the start of an
    // escape.
    if (S[I] == u'\\') R += QStringLiteral("\\\\");
    else if (Unwritable(S, I)) R += QStringLiteral("\\u") + QStringLiteral("%1").arg(S[I].unicode(), 4, 16, QLatin1Char('0')).toUpper();
    else R += S[I];
  }
  return R;
}

bool TEscapingXmlWriter::Unescape(QStringView S, QString& R) {
  R.clear();
  R.reserve(S.size());
  for (qsizetype I = 0; I < S.size(); ++I) {
    if (S[I] != u'\\') {
      R += S[I];
      continue;
    }
    if (I + 1 < S.size() && S[I + 1] == u'\\') {
      R += u'\\';
      ++I;
      continue;
    }
    if (I + 5 >= S.size() || S[I + 1] != u'u') return false;
    char16_t C = 0;
    for (qsizetype J = I + 2; J < I + 6; ++J) {
      const int D = HexDigit(S[J]);
      if (D < 0) return false;
      C = char16_t(C * 16 + D);
    }
    R += QChar(C);
    I += 5;
  }
  return true;
}

TEscapingXmlWriter::TEscapingXmlWriter(QIODevice* ADevice) : W(ADevice) {
  W.setAutoFormatting(true);
  W.setAutoFormattingIndent(1);
  W.writeStartDocument();
}

bool TEscapingXmlWriter::Finish() {
  W.writeEndDocument();
  return !W.hasError();
}

void TEscapingXmlWriter::Start(const QString& AName) {
  Flush();
  W.writeStartElement(AName);
}

void TEscapingXmlWriter::Empty(const QString& AName) {
  Flush();
  W.writeEmptyElement(AName);
}

void TEscapingXmlWriter::End() {
  Flush();
  W.writeEndElement();
}

void TEscapingXmlWriter::Attr(const QString& AName, const QString& AValue) {
  if (!NeedsEscape(AValue)) return W.writeAttribute(AName, AValue);
  FEscaped.append(AName);
  W.writeAttribute(AName, Escape(AValue));
}

void TEscapingXmlWriter::Text(const QString& AText) {
  const bool Escaped = NeedsEscape(AText);
  if (Escaped) FEscaped.append(TextToken);
  Flush();
  // Escape leaves carriage returns alone, so the split still finds them: "a", CR, LF, "b" gives
  // two parts and is written as a&#13; followed by the line feed and b.
  const QStringList Parts = (Escaped ? Escape(AText) : AText).split(QLatin1Char('\r'));
  for (int I = 0; I < Parts.size(); ++I) {
    if (I > 0) W.writeEntityReference(QStringLiteral("#13"));
    if (!Parts[I].isEmpty()) W.writeCharacters(Parts[I]);
  }
}

void TEscapingXmlWriter::Flush() {
  if (FEscaped.isEmpty()) return;
  W.writeAttribute(EscapedValuesAttribute, FEscaped.join(QLatin1Char(' ')));
  FEscaped.clear();
}
