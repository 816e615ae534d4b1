/*
 * Checks how lists are kept in a single text, mostly by writing items and reading them back. One
 * scheme replaces separators inside a value with numeric entities; the other quotes items as
 * needed and doubles the quotes within them. The strict flag has to be the same for writing and
 * reading, because it decides whether a blank is part of an item or a separator.
 */
#include <gtest/gtest.h>

#include "libs/platform/text/listroutines.h"
#include "libs/platform/text/textroutines.h"

TEST(EscapeListValue, EscapesSeparatorsAndRoundTrips) {
  EXPECT_EQ(EscapeListValue("a=b,c|d"), "a&#61;b&#44;c&#124;d");
  EXPECT_EQ(UnescapeListValue("a&#61;b&#44;c&#124;d"), "a=b,c|d");
  // The ampersand is escaped too, so "a&#61;b" is stored as "a&#38;#61;b". Reading must not decode
  // its own result again, or the restored "&#61;" would turn into "=".
  EXPECT_EQ(EscapeListValue("a&b"), "a&#38;b");
  // A name that holds an entity's text reads back as itself, not as the character.
  for (const QString& s : {QString("x==,,||y"), QString(""), QString("plain"), QString("&,=|"), QString("a&#61;b"),
                           QString("&#38;"), QString("&&#124;|")})
    EXPECT_EQ(UnescapeListValue(EscapeListValue(s)), s) << s.toStdString();
  // Lists written before "&" was escaped read as they did.
  EXPECT_EQ(UnescapeListValue("R&D&#61;1"), "R&D=1");
  EXPECT_EQ(UnescapeListValue("&#61;&#44;&#124;&#"), "=,|&#");
}

TEST(NameKey, IgnoresCaseOfEveryLetterLikeTheComponent) {
  EXPECT_TRUE(SameName("Orders", "ORDERS"));
  EXPECT_TRUE(SameName(QString::fromUtf8("Größe"), QString::fromUtf8("GRÖßE")));
  EXPECT_TRUE(SameName(QString::fromUtf8("Ärger"), QString::fromUtf8("ärger")));
  EXPECT_FALSE(SameName("Orders", "Orders2"));
}

TEST(CommaText, QuotesItemsThatNeedIt) {
  const struct {
    QStringList items;
    const char* text;
  } cases[] = {
      {{"a", "b", "c"}, "a,b,c"},
      {{"a b", "c"}, "\"a b\",c"},
      {{"a,b"}, "\"a,b\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"tab\there"}, "\"tab\there\""},
      {{"a", "", "b"}, "a,,b"},
      {{""}, "\"\""},
      {{}, ""},
      {{"id=3", "rptchart=1"}, "id=3,rptchart=1"},
  };
  // An empty list and a list of one empty item must stay apart: the first is written as no text at
  // all, the second as a pair of quotes. Between other items an empty one needs no quotes, as in
  // "a,,b".
  for (const auto& c : cases) {
    EXPECT_EQ(CommaText(c.items), QString::fromUtf8(c.text)) << c.text;
    EXPECT_EQ(FromCommaText(QString::fromUtf8(c.text)), c.items) << c.text;
  }
}

TEST(CommaText, ReadsBlanksAsSeparatorsOutsideQuotes) {
  const struct {
    const char* text;
    QStringList items;
  } cases[] = {
      {"a b,c", {"a", "b", "c"}},
      {"  a ,  b  ", {"a", "b"}},
      {"\"OK\" \"Not now\" Cancel", {"OK", "Not now", "Cancel"}},
      {"a,", {"a", ""}},
      {"a, ", {"a"}},
      {",a", {"", "a"}},
      {"\"a b\"c,d", {"a b", "c", "d"}},
      {"\"unclosed, rest", {"unclosed, rest"}},
      {"\"x\"\"\"", {"x\""}},
  };
  // A closing quote ends its item even without a separator, so "\"a b\"c" gives two items. A comma
  // at the very end adds an empty item, but a comma followed by a blank does not.
  for (const auto& c : cases) EXPECT_EQ(FromCommaText(QString::fromUtf8(c.text)), c.items) << c.text;
}

TEST(DelimitedText, StrictKeepsBlanksAndOtherDelimiters) {
  const QStringList labels = {"Page one", "Two|three", "Fo\"ur", ""};
  // In strict mode "Page one" stays bare, while a delimiter or quote inside an item still forces
  // quotes. The last "|" stands for the empty fourth label.
  EXPECT_EQ(DelimitedText(labels, u'|', u'"', true), "Page one|\"Two|three\"|\"Fo\"\"ur\"|");
  EXPECT_EQ(FromDelimitedText("Page one|\"Two|three\"|\"Fo\"\"ur\"|", u'|', u'"', true), labels);
  // Not strict: blanks are quoted on writing and separate unquoted items on reading.
  EXPECT_EQ(DelimitedText({"Page one", "Two"}, u'|'), "\"Page one\"|Two");
  EXPECT_EQ(FromDelimitedText("Page one|Two", u'|'), QStringList({"Page", "one", "Two"}));
  EXPECT_EQ(FromDelimitedText(" a | b ", u'|', u'"', true), QStringList({" a ", " b "}));
}

TEST(DelimitedText, RoundTripsAwkwardItems) {
  const QStringList items = {"", "a", " lead", "trail ", "\"", "\"\"", ",", "|", "x,y|z \"q\"", "\t", "é €"};
  for (const bool strict : {false, true}) {
    // With both delimiters, "," and "|" each appear once as the separator and once as ordinary
    // content.
    for (const QChar delimiter : {QChar(u','), QChar(u'|')}) {
      const QString text = DelimitedText(items, delimiter, u'"', strict);
      EXPECT_EQ(FromDelimitedText(text, delimiter, u'"', strict), items)
          << text.toStdString() << " strict=" << strict;
    }
  }
}
