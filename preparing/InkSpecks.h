#pragma once

// Internal to preparing pages: the spots of ink of a picture and of a page,
// and which of them are specks, dust too small to see on the page. Not for
// use outside preparing/.

#include "preparing/GreyPicture.h"
#include "preparing/PaperTone.h"
#include "preparing/RegionLabels.h"

#include <QRect>

#include <cstdint>
#include <vector>

// White and black on the page being made.
inline constexpr std::uint8_t PageWhite = 255;
inline constexpr std::uint8_t PageBlack = 0;

// The 8-connected spots of the picture's pixels at least the given share of
// the ink's darkness against their paper.
[[nodiscard]] RegionLabels InkSpots(const GreyPicture &grey, const PaperTone &paper, float share);

// The scale that fits a drawing of this size into the page inside its margin.
[[nodiscard]] double FitScale(const QRect &bounds);

// The box around the spots that stay on the page, specks left out; a null
// rectangle when there are none.
[[nodiscard]] QRect VisibleBounds(const std::vector<Region> &spots);

// Paints the spots that would be specks on the page at the given scale with
// the paper's tone.
void EraseSpecks(GreyPicture &grey, const RegionLabels &spots, const PaperTone &paper, double scale);

// Turns the page's black specks white (8-connected spots of fewer than
// SmallestBlackSpot pixels within a SpeckSide square), then its white regions
// of fewer than SmallestWhiteRegion pixels (4-connected, as the fill spreads)
// black. The page holds w x h bytes, each PageWhite or PageBlack.
void RemovePageSpecks(std::vector<std::uint8_t> &page, int w, int h);
