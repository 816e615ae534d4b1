/*
 * Checks the conversion between colour numbers and HTML text in both directions. A colour number
 * holds red in its lowest byte and blue in the third, the reverse of the order in #RRGGBB, so the
 * expected values look swapped. HtmlToColor answers clNone for text it cannot read, while the Try
 * functions report failure by their result and put the colour in their argument.
 */
#include <gtest/gtest.h>

#include "libs/platform/text/colorroutines.h"

namespace {
constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00FF00;
constexpr TColor kBlue = 0xFF0000;
}  // namespace

TEST(ColorToHtml, WritesRedGreenBlueInUpperCase) {
  EXPECT_EQ(ColorToHtml(kRed), "#FF0000");
  EXPECT_EQ(ColorToHtml(kGreen), "#00FF00");
  EXPECT_EQ(ColorToHtml(kBlue), "#0000FF");
  EXPECT_EQ(ColorToHtml(0xAA00FF), "#FF00AA");
  EXPECT_EQ(ColorToHtml(0x0A0B0C), "#0C0B0A");
  EXPECT_EQ(ColorToHex(0xAA00FF), "FF00AA");
  EXPECT_EQ(ColorToHex(0), "000000");
}

TEST(ColorToHtml, ResolvesSystemColours) {
  // The low bits pick an entry of the system palette: 15 and 5 are indexes here, not amounts of
  // red, and have to be looked up before the text can be written.
  const TColor btnFace = clSystemColor | 15;
  const TColor window = clSystemColor | 5;
  EXPECT_EQ(ColorToHtml(btnFace), "#F0F0F0");
  EXPECT_EQ(ColorToHtml(window), "#FFFFFF");
  EXPECT_EQ(ColorToRGB(kRed), kRed);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
}

TEST(HtmlToColor, ReadsLongAndShortForms) {
  const struct {
    const char* text;
    TColor color;
  } cases[] = {
      {"#FF00AA", 0xAA00FF}, {"#ff00aa", 0xAA00FF}, {"#f0a", 0xAA00FF},  {"#FF0000", kRed},
      {"#zzzzzz", clNone},   {"#12345g", clNone},   {"#xyz", clNone},    {"#000000", 0},
      {"#FFFFFF", 0xFFFFFF}, {"#FF00AA77", 0xAA00FF},  // beyond seven characters is not read
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlToColor(c.text), c.color) << c.text;
  EXPECT_EQ(HtmlToColor("#f0a"), HtmlToColor("#FF00AA"));
  for (const TColor c : {kRed, kGreen, kBlue, TColor(0x123456), TColor(0)})
    EXPECT_EQ(HtmlToColor(ColorToHtml(c)), c);
}

TEST(TryHtmlToColor, MissingCharactersAreLeftOut) {
  TColor c = 1;
  EXPECT_TRUE(TryHtmlToColor("#FF", c));
  EXPECT_EQ(c, 0xFFu);
  EXPECT_TRUE(TryHtmlToColor("#12345", c));  // blue is "5", then green "34", then red "12"
  EXPECT_EQ(c, 0x53412u);
  // Pairs are taken from the left: red is "f0", green is "a" and blue gets nothing, which makes
  // 0x000AF0. HtmlToColor reads the same text as 0xAA00FF.
  EXPECT_TRUE(TryHtmlToColor("#f0a", c));  // not expanded here
  EXPECT_EQ(c, 0xAF0u);
  c = 7;
  EXPECT_FALSE(TryHtmlToColor("#GG0000", c));
  EXPECT_EQ(c, 7u);  // untouched on failure
}

TEST(TryHexToColor, ReadsWithOrWithoutHash) {
  TColor c = 0;
  EXPECT_TRUE(TryHexToColor("FF00AA", c));
  EXPECT_EQ(c, 0xAA00FFu);
  EXPECT_TRUE(TryHexToColor("#00ff00", c));
  EXPECT_EQ(c, kGreen);
  EXPECT_FALSE(TryHexToColor("red", c));
  EXPECT_FALSE(TryHexToColor("#red", c));
}
