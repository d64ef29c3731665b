#pragma once

#include <QColor>
#include <QRgb>
#include <cstdint>

// A colour as the palette table writes it: 0x00BBGGRR, red in the low byte.
// This one form is used everywhere (table, fill, tests); it is converted to
// Qt's QRgb (0xAARRGGBB) only at the edge.
using Colour = std::uint32_t;

constexpr Colour ColourFromRgb(int r, int g, int b)
{
    return Colour(r & 0xFF) | (Colour(g & 0xFF) << 8) | (Colour(b & 0xFF) << 16);
}
constexpr int ColourRed(Colour c) { return int(c & 0xFF); }
constexpr int ColourGreen(Colour c) { return int((c >> 8) & 0xFF); }
constexpr int ColourBlue(Colour c) { return int((c >> 16) & 0xFF); }

constexpr QRgb ColourToQRgb(Colour c)
{
    return qRgb(ColourRed(c), ColourGreen(c), ColourBlue(c));
}
constexpr Colour ColourFromQRgb(QRgb rgb)
{
    return ColourFromRgb(qRed(rgb), qGreen(rgb), qBlue(rgb));
}
inline QColor ColourToQColor(Colour c) { return QColor::fromRgb(ColourToQRgb(c)); }
