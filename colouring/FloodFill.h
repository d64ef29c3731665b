#pragma once

#include "common/Colour.h"

#include <QImage>
#include <cstdint>
#include <vector>

// One horizontal run of pixels that a fill changed: row, first and last column
// (both inclusive).
struct FillRun
{
    std::int32_t Row;
    std::int32_t First;
    std::int32_t Last;
};

// The canvas flood fill: replaces every pixel that has exactly the seed's
// colour and is connected to the seed through such pixels by left, right, up
// and down neighbours (never diagonally, so a one-pixel outline holds even
// where it runs at a slant). There is no colour tolerance.
//
// It is a scanline seed fill: a whole run is filled at once and pushed as a
// segment that remembers the span of the run it grew from. When a segment is
// taken up, the row away from its parent is scanned across the whole segment,
// while the parent's row is scanned only outside the parent's span, which is
// already filled. Every pixel is thus read a small, bounded number of times.
//
// The segment stack and the run list are kept between fills, so a filler that
// lives as long as the canvas allocates only while a fill is larger than any
// before it. Not re-entrant; one filler per canvas.
class FloodFiller
{
public:
    // Fills on a QImage::Format_RGB888 image (other formats are converted to
    // it first). Does nothing for a seed outside the image. Afterwards Runs()
    // holds exactly the pixels that changed; they all had the seed's colour
    // before. A fill colour equal to the seed's colour changes nothing and
    // leaves Runs() empty. Returns the number of pixels changed.
    std::int64_t Fill(QImage &image, int x, int y, Colour fill);

    const std::vector<FillRun> &Runs() const { return RunList; }
    void ClearRuns() { RunList.clear(); }

private:
    // A run still to be grown from: row Y, columns L..R, grown from the run
    // PL..PR of row Y - Dir (Dir is +1 or -1).
    struct Segment
    {
        std::int32_t Y, L, R, PL, PR, Dir;
    };

    std::vector<Segment> Stack;
    std::vector<FillRun> RunList;
};

// Paints every pixel of the runs with the given colour: the undo of a fill,
// with the colour the pixels had before it. Runs (or parts of them) outside
// the image are skipped.
void PaintRuns(QImage &image, const std::vector<FillRun> &runs, Colour colour);
