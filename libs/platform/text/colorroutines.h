#pragma once
// Colours as the program stores them, and their text forms ("#RRGGBB").
#include <QString>
#include <QtGlobal>

// A colour: 0x00BBGGRR (red in the lowest byte). A value with the top byte 0xFF names a
// system colour (its lowest byte is the system colour's index).
using TColor = quint32;

inline constexpr TColor clNone = 0x1FFFFFFF;         // no colour
inline constexpr TColor clSystemColor = 0xFF000000;  // top byte of the system colours

// The RGB value of a colour: system colours resolve to the classic light desktop scheme,
// every other value is returned as it is.
TColor ColorToRGB(TColor color);

// "#RRGGBB" in upper case, and the same without "#".
QString ColorToHtml(TColor color);
QString ColorToHex(TColor color);

// Reads "#RRGGBB" or the short form "#RGB" (either letter case); clNone when unreadable.
TColor HtmlToColor(const QString& text);

// Reads characters 2-3 as red, 4-5 as green and 6-7 as blue (the first character is not
// looked at); missing characters are left out of the number. False when what is there is
// not hexadecimal.
bool TryHtmlToColor(const QString& text, TColor& color);

// As TryHtmlToColor for a text starting with "#"; otherwise characters 1-2 are red, 3-4
// green and 5-6 blue.
bool TryHexToColor(const QString& text, TColor& color);
