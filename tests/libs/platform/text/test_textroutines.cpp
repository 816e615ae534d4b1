/*
 * Pins down the small text helpers: number and boolean recognition, cutting text between
 * delimiters, URL encoding and the choice of a navbar class. Most tests walk a table of inputs and
 * name the failing one in the message. The float test changes the default locale of the whole
 * process and sets it back at its end.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "libs/platform/text/textroutines.h"

TEST(LeadingInteger, TakesTheLongestReadablePrefix) {
  const struct {
    const char* text;
    qint32 value;
  } cases[] = {
      {"2020.0.9", 2020}, {"-5", 0},     {"42", 42},        {"12ab", 12},
      {"", 0},            {" 7", 0},     {"abc", 0},        {"2147483647", 2147483647},
      {"21474836470", 2147483647},       {"0x1F", 0},       {"$1F", 0},
  };
  // The prefix stops before the value would leave 32 bits: "21474836470" gives its first ten
  // digits, 2147483647. A sign or a leading blank is no digit, so "-5" and " 7" give 0.
  for (const auto& c : cases) EXPECT_EQ(LeadingInteger(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(IsIntegerText, WholeTextMustBeA64BitInteger) {
  const struct {
    const char* text;
    bool integer;
  } cases[] = {
      {"0", true},
      {"-1", true},
      {"+12", true},
      {"  12", true},
      {"12 ", false},
      {"", false},
      {"-", false},
      {"1.5", false},
      {"9223372036854775807", true},
      {"-9223372036854775808", true},
      {"9223372036854775808", false},
      {"$FF", true},
      {"0x1f", true},
      {"$", false},
      {"$FFFFFFFFFFFFFFFF", true},
      {"$1FFFFFFFFFFFFFFFF", false},
      {"1e3", false},
  };
  // Blanks are accepted in front but not behind. Decimal text must fit a signed 64-bit number,
  // while hex text may fill all 64 bits: sixteen F digits pass, and a seventeenth digit fails.
  for (const auto& c : cases) EXPECT_EQ(IsIntegerText(QString::fromUtf8(c.text)), c.integer) << c.text;
}

TEST(IsFloatText, UsesTheLocaleDecimalSeparator) {
  // A default-constructed QLocale copies the default in force now, so it has to be taken before
  // the first setDefault.
  const QLocale saved;
  QLocale::setDefault(QLocale::c());
  EXPECT_TRUE(IsFloatText("1.5"));
  EXPECT_TRUE(IsFloatText("-3"));
  EXPECT_TRUE(IsFloatText(" 2.5e-3 "));
  EXPECT_TRUE(IsFloatText(".5"));
  EXPECT_FALSE(IsFloatText("1,5"));
  EXPECT_FALSE(IsFloatText("1,000.5"));
  EXPECT_FALSE(IsFloatText("1e"));
  EXPECT_FALSE(IsFloatText("abc"));
  EXPECT_FALSE(IsFloatText(""));
  EXPECT_FALSE(IsFloatText("."));
  // The same two texts swap their answers: in German the comma is the decimal separator and the
  // point groups thousands, and grouped text is refused, as "1,000.5" was above.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_TRUE(IsFloatText("1,5"));
  EXPECT_FALSE(IsFloatText("1.5"));
  QLocale::setDefault(saved);
}

TEST(TextToBool, TrueTextOrNonZeroInteger) {
  const struct {
    const char* text;
    bool value;
  } cases[] = {
      {"True", true}, {"TRUE", true},   {"true", true},   {"1", true},   {"-1", true},
      {"00", true},   {"0", false},     {"", false},      {"False", false},
      {"yes", false}, {"True ", false}, {" 0", true},  // an integer text that is not "0"
  };
  // Only the exact text "0" makes an integer false, which is why "00" and " 0" are true. "True "
  // fails both ways: the blank spoils the match with "True", and it is not an integer.
  for (const auto& c : cases) EXPECT_EQ(TextToBool(QString::fromUtf8(c.text)), c.value) << c.text;
  EXPECT_EQ(BoolToText(true), "True");
  EXPECT_EQ(BoolToText(false), "False");
  EXPECT_TRUE(TextToBool(BoolToText(true)));
  EXPECT_FALSE(TextToBool(BoolToText(false)));
}

TEST(DisplaySize, IsTheSizeItself) {
  // A negative size passes through too, so a caller that uses -1 as a marker gets it back.
  EXPECT_EQ(DisplaySize(255), 255);
  EXPECT_EQ(DisplaySize(-1), -1);
}

TEST(StrBetween, CutsBetweenDelimitersIgnoringCase) {
  const struct {
    const char* text;
    const char* opening;
    const char* closing;
    bool keep;
    const char* result;
  } cases[] = {
      {"x[[Y]]z", "[[", "]]", false, "Y"},
      {"x[[Y]]z", "[[", "]]", true, "[[Y]]"},
      {"x[[Y]]z", "<<", "]]", false, ""},
      {"x[[Y]]z", "<<", "]]", true, ""},
      {"x[[Y", "[[", "]]", false, "Y"},  // no closing text: the rest
      {"x[[Y", "[[", "]]", true, "[[Y]]"},
      {"x[[", "[[", "]]", true, ""},
      {"a/*begin_user_styles*/body{}/*END_USER_STYLES*/b", "/*BEGIN_USER_STYLES*/",
       "/*END_USER_STYLES*/", false, "body{}"},
      {"a/*begin_user_styles*/body{}/*END_USER_STYLES*/b", "/*BEGIN_USER_STYLES*/",
       "/*END_USER_STYLES*/", true, "/*BEGIN_USER_STYLES*/body{}/*END_USER_STYLES*/"},
      {"[[A]][[B]]", "[[", "]]", false, "A"},
      {"x[[]]z", "[[", "]]", true, ""},  // empty between: nothing to keep
  };
  // With keep set, the delimiters come from the arguments and not from the text: the lower-case
  // opening comes back in upper case, and "x[[Y" gains a closing it never had. If the opening is
  // missing or nothing lies between, the result is empty even with keep.
  for (const auto& c : cases)
    EXPECT_EQ(StrBetween(c.text, c.opening, c.closing, c.keep), QString::fromUtf8(c.result))
        << c.text << " " << c.opening << " " << c.closing << " " << c.keep;
}

TEST(UrlEncode, EncodesUnsafeAndNonAsciiAsUtf8Bytes) {
  const struct {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"a b&c+d", "a%20b%26c%2Bd"},
      {"plain/path-_.~!$'()=:;@,?", "plain/path-_.~!$'()=:;@,?"},
      {"*<>#%\"{}|\\^[]`", "%2A%3C%3E%23%25%22%7B%7D%7C%5C%5E%5B%5D%60"},
      {"\xc3\xa9", "%C3%A9"},
      {"\xe2\x82\xac", "%E2%82%AC"},
      {"\xf0\x9f\x98\x80", "%F0%9F%98%80"},
      {"\t\n", "%09%0A"},
      {"", ""},
  };
  // Each UTF-8 byte becomes one upper-case escape, so the euro sign gives three. The emoji, two
  // UTF-16 units in a QString, must be joined to one character first to give its four bytes. "%"
  // is escaped as well, so encoding a text twice changes it again.
  for (const auto& c : cases) EXPECT_EQ(UrlEncode(QString::fromUtf8(c.text)), c.encoded) << c.text;
}

TEST(NavbarClass, AddsTheLightOrDarkClass) {
  EXPECT_EQ(NavbarClass("navbar-dark"), "navbar-dark");
  EXPECT_EQ(NavbarClass("navbar-light"), "navbar-light");
  // The warning, white and orange classes get the light class, and names such as "navbar-primary"
  // fall through to dark. A name that already is the light or dark class gets no second one.
  EXPECT_EQ(NavbarClass("navbar-warning"), "navbar-warning navbar-light");
  EXPECT_EQ(NavbarClass("navbar-white"), "navbar-white navbar-light");
  EXPECT_EQ(NavbarClass("navbar-orange"), "navbar-orange navbar-light");
  EXPECT_EQ(NavbarClass("navbar-primary"), "navbar-primary navbar-dark");
  EXPECT_EQ(NavbarClass("Navbar-White"), "Navbar-White navbar-dark");  // exact comparison
  // Empty text takes the dark branch as well, and the joining blank stays in front.
  EXPECT_EQ(NavbarClass(""), " navbar-dark");
}
