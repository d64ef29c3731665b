#pragma once

// Internal to preparing pages: whether a finished page is worth colouring,
// measured on the page itself. Not for use outside preparing/.

#include <QImage>

#include <cstdint>

// What a page holds, as a child would colour it.
struct PageMeasure
{
    double Black = 0;        // share of black pixels
    int Regions = 0;         // white regions a press can fill (at least PressableRegion pixels), the outside too
    int Crumbs = 0;          // white regions smaller than that: noise between lines
    double Enclosed = 0;     // share of the page in pressable regions other than the largest
    int Specks = 0;          // black spots (8-connected) smaller than PressableRegion: noise
};

// White regions (4-connected, as the fill spreads) of at least this many
// pixels are large enough to see and press.
inline constexpr int PressableRegion = 60;

// The measure of a prepared page (Format_Grayscale8, 0 and 255).
[[nodiscard]] PageMeasure MeasurePage(const QImage &page);

// Why a page is not written.
enum class PageSkip : std::uint8_t {
    None,
    NearlyBlank,     // a few specks: less than half a percent of black
    NothingToColour, // text or lines with no area between them to colour
    PhotoNoise,      // a photo's outlines, noise rather than regions
};

// The verdict on a page prepared from line art or flat colours.
[[nodiscard]] PageSkip JudgePage(const PageMeasure &measure);
// The verdict on a page traced from a photo, or from clip art that traced
// badly: a few dozen regions with lines between them, not a crumble of
// specks, and no more black than a cartoon's outlines.
[[nodiscard]] PageSkip JudgePhotoPage(const PageMeasure &measure);
