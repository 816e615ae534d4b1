#include "libs/platform/text/colorroutines.h"

#include <iterator>

namespace {

constexpr TColor Rgb(quint32 r, quint32 g, quint32 b) { return r | (g << 8) | (b << 16); }

// The classic light scheme, by system colour index.
constexpr TColor kSystemColors[] = {
    Rgb(200, 200, 200),  // scroll bar
    Rgb(0, 0, 0),        // desktop
    Rgb(153, 180, 209),  // active caption
    Rgb(191, 205, 219),  // inactive caption
    Rgb(240, 240, 240),  // menu
    Rgb(255, 255, 255),  // window
    Rgb(100, 100, 100),  // window frame
    Rgb(0, 0, 0),        // menu text
    Rgb(0, 0, 0),        // window text
    Rgb(0, 0, 0),        // caption text
    Rgb(180, 180, 180),  // active border
    Rgb(244, 247, 252),  // inactive border
    Rgb(171, 171, 171),  // application workspace
    Rgb(0, 120, 215),    // highlight
    Rgb(255, 255, 255),  // highlight text
    Rgb(240, 240, 240),  // button face
    Rgb(160, 160, 160),  // button shadow
    Rgb(109, 109, 109),  // grey text
    Rgb(0, 0, 0),        // button text
    Rgb(0, 0, 0),        // inactive caption text
    Rgb(255, 255, 255),  // button highlight
    Rgb(105, 105, 105),  // 3D dark shadow
    Rgb(227, 227, 227),  // 3D light
    Rgb(0, 0, 0),        // info text
    Rgb(255, 255, 225),  // info background
    Rgb(0, 0, 0),        // (unused)
    Rgb(0, 102, 204),    // hot light
    Rgb(185, 209, 234),  // gradient active caption
    Rgb(215, 228, 242),  // gradient inactive caption
    Rgb(0, 120, 215),    // menu highlight
    Rgb(240, 240, 240),  // menu bar
};

QString Hex2(quint32 byte) { return QStringLiteral("%1").arg(byte & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

bool IsHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

}  // namespace

TColor ColorToRGB(TColor color) {
  if ((color & 0xFF000000) == clSystemColor) {
    const quint32 index = color & 0xFF;
    if (index < std::size(kSystemColors)) return kSystemColors[index];
    return 0;
  }
  return color;
}

QString ColorToHex(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return Hex2(rgb) + Hex2(rgb >> 8) + Hex2(rgb >> 16);
}

QString ColorToHtml(TColor color) { return QLatin1Char('#') + ColorToHex(color); }

bool TryHtmlToColor(const QString& text, TColor& color) {
  // The digits are read as one number in the order blue, green, red.
  const QString digits = text.mid(5, 2) + text.mid(3, 2) + text.mid(1, 2);
  quint32 value = 0;
  for (const QChar c : digits) {
    if (!IsHexDigit(c)) return false;
    value = (value << 4) | quint32(QStringView(&c, 1).toUInt(nullptr, 16));
  }
  color = value;
  return true;
}

TColor HtmlToColor(const QString& text) {
  QString full = text;
  if (full.size() == 4)
    full = QString(full[0]) + full[1] + full[1] + full[2] + full[2] + full[3] + full[3];
  TColor color = 0;
  if (!TryHtmlToColor(full, color)) return clNone;
  return color;
}

bool TryHexToColor(const QString& text, TColor& color) {
  if (text.startsWith(QLatin1Char('#'))) return TryHtmlToColor(text, color);
  return TryHtmlToColor(QLatin1Char('#') + text, color);
}
