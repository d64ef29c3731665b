#pragma once

#include <QColor>
#include <QRgb>
#include <cstdint>

// A colour as the palette table writes it: 0x00BBGGRR, red in the low byte.
// This one form is used everywhere (table, fill, tests); it is converted to
// Qt's QRgb (0xAARRGGBB) only at the edge.
using TColor = std::uint32_t;

constexpr TColor ColourFromRgb(int r, int g, int b)
{
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
constexpr int ColourRed(TColor c) { return int(c & 0xFF); }
constexpr int ColourGreen(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int ColourBlue(TColor c) { return int((c >> 16) & 0xFF); }

constexpr QRgb ColourToQRgb(TColor c)
{
    return qRgb(ColourRed(c), ColourGreen(c), ColourBlue(c));
}
constexpr TColor ColourFromQRgb(QRgb rgb)
{
    return ColourFromRgb(qRed(rgb), qGreen(rgb), qBlue(rgb));
}
inline QColor ColourToQColor(TColor c) { return QColor::fromRgb(ColourToQRgb(c)); }
