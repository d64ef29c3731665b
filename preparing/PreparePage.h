#pragma once

#include "preparing/PageVerdict.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <optional>

// Turning a picture a parent found into a colouring page: a 580 x 400 page of
// pure black and white whose regions the canvas fill can flood.
//
// The picture is flattened over white and read as grey. The paper's tone is
// measured block by block (a scan is rarely white, and rarely lit evenly), and
// the ink's darkest level over the whole picture. The empty margin around the
// drawing is trimmed, leaving out dust that would be too small to see on the
// page, and that dust is wiped off the picture. The drawing is scaled to fit
// the page inside a small margin, keeping its proportions and centred:
// averaged over each page pixel's footprint when shrinking, smoothed with a
// cubic B-spline when enlarging.
//
// Each page pixel then becomes black or white by how dark it is against the
// paper around it, scaled by the ink's contrast, rather than against a fixed
// middle grey. A pixel at least half as dark as the ink is black; a fainter
// one is black only where it touches black through such pixels. A thin or
// grey outline therefore stays closed while faint noise away from the lines
// stays white. Last, black dots too small to see become white, and white
// holes too small to colour become black.

// The page every picture is prepared to: the canvas.
inline constexpr QSize PreparedPageSize{580, 400};
// The white border the drawing keeps from the page's edges.
inline constexpr int PageMargin = 10;
// Black spots (8-connected) of fewer pixels that fit in a square of this side
// become white: dust and noise, not the short strokes of a drawing.
inline constexpr int SmallestBlackSpot = 12;
inline constexpr int SpeckSide = 4;
// White regions of fewer pixels (4-connected, as the fill spreads) become
// black: pinholes in a line, too small to see or to press. A small petal or
// window of a drawing is larger and stays.
inline constexpr int SmallestWhiteRegion = 16;

// The page for a picture of any size and format, as Format_Grayscale8 holding
// only 0 and 255. Nothing when the picture holds no drawing at all (an empty
// page).
[[nodiscard]] std::optional<QImage> PreparePage(const QImage &picture);

// The box around the drawing in the picture, the part that PreparePage fits
// onto the page: everything dark enough against its paper, less the spots
// that would be specks once the drawing fits the page. A null rectangle for
// a picture with no drawing.
[[nodiscard]] QRect DrawingBounds(const QImage &picture);

// Where a picture comes from: a raster may be a photo or scan of a printed
// sheet, with surroundings to cut and light to even out; a drawing (SVG) is
// drawn on white and needs neither.
enum class PictureSource { Raster, Drawing };

// A parent's picture made into a page, or why it gives none.
struct PageOutcome
{
    std::optional<QImage> Page;
    PageSkip Skip = PageSkip::None;   // None exactly when there is a page
};

// The whole way from a parent's picture to a page worth colouring. A raster
// is first cut to its sheet of paper, straightened and evenly lit
// (PaperSheet.h). A picture of lines on paper then becomes a page as
// PreparePage makes it; one with areas of colour is traced into outlines
// first (ColourOutlines.h), a photo smoothed more and more until its outlines
// are a few dozen regions or refused. The page is measured (PageVerdict.h):
// a nearly blank page, or one with nothing enclosed to colour (text), is not
// given.
[[nodiscard]] PageOutcome PrepareColouringPage(const QImage &picture, PictureSource source);
