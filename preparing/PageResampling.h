#pragma once

// Internal to preparing pages: the grey picture's drawing laid onto the page
// at its scale and place. Not for use outside preparing/.
//
// This is a resampler of its own beside the program's (Resampler.h), which
// makes thumbnails. The page needs what that one does not give: float
// averages over each page pixel's exact footprint at any scale and sub-pixel
// offset (the drawing's box mapped onto the page's, not end pixel onto end
// pixel), a B-spline with repeated edges when enlarging, and the darkest
// source pixel under each footprint. Measured on 340 pages prepared from 296
// pictures of this machine's Debian packages (PNG, SVG, GIF, JPEG, PDF) and
// the sample drawings, averages from the program's resampler (box filter to
// shrink, B-spline to enlarge, on a 24-bit copy of the same source window)
// changed 339 pages, a median of 5,896 of their 232,000 pixels (up to
// 184,167); and, the darkest pixels still needing this pass, a 300 dpi A4
// scan's page took 44 to 56 ms instead of 34 to 37 ms (CPU time, medians of
// five runs of bench_prepare's BM_ScanPreparePage, three times each in turn).

#include "preparing/GreyPicture.h"

#include <QRect>

#include <cstdint>
#include <vector>

// Page pixels X0 .. X0 + Width - 1 across and Y0 .. Y0 + Height - 1 down, row
// by row: the average grey of each one's footprint in the picture (smoothed
// with a cubic B-spline when enlarging), and the darkest grey under the
// footprint.
struct PageWindow
{
    int X0 = 0, Y0 = 0, Width = 0, Height = 0;
    std::vector<float> Average;
    std::vector<std::uint8_t> Darkest;
};

// The picture's box `bounds` scaled by `scale` (one picture pixel is scale
// page pixels long) with its top-left corner at page point (left, top); the
// window is the page pixels x0 .. x0 + width - 1, y0 .. y0 + height - 1.
[[nodiscard]] PageWindow ResampleOntoPage(const GreyPicture &grey, const QRect &bounds, double scale,
                                          double left, double top, int x0, int y0, int width,
                                          int height);
