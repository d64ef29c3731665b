#pragma once

// Internal to preparing pages: the connected regions of a picture's marked
// pixels, found run by run. Not for use outside preparing/ and its tests.
//
// Rows come in top to bottom. Each row's marked pixels are cut into runs, and
// a run is joined (union-find) with every run of the row above that it
// touches: sharing a column for regions of four neighbours, also at a corner
// for regions of eight. The picture itself is never held, so the marks can
// come from anything a row can be judged by.
//
// Preparing a page labels with it three times: the picture's spots of ink,
// the page's faint pixels joined to clear ones, and the page's specks and
// pinholes. The canvas fill (colouring/FloodFill) does another job: it floods
// the one region under a press, in place, and keeps its runs for undo;
// labelling every region of the canvas for each press would read the whole
// picture where the fill reads only the region.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Pixels X0..X1 (both inclusive) of row Y.
struct PixelRun
{
    int Y, X0, X1;
};

// A region's size and box (all inclusive).
struct Region
{
    std::int64_t Pixels = 0;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct RegionLabels
{
    std::vector<Region> Regions;
    // Every run of the marked pixels, row by row, and the region each is part
    // of (an index into Regions).
    std::vector<PixelRun> Runs;
    std::vector<int> RegionOf;
};

enum class Neighbours { Four, Eight };

// Sets the pixels of the chosen regions (chosen[k] for labels.Regions[k]) to
// value, in a picture of one byte a pixel and width bytes a row.
void PaintRegions(std::uint8_t *pixels, int width, const RegionLabels &labels,
                  const std::vector<bool> &chosen, std::uint8_t value);

class RegionLabeller
{
public:
    // Rows of the given width. Beyond maxRuns runs (a picture of noise, or a
    // fine pattern all over) the runs are no longer kept: the labels then hold
    // one region, all the marked pixels, and no runs.
    RegionLabeller(int width, Neighbours neighbours,
                   std::size_t maxRuns = std::numeric_limits<std::size_t>::max());

    // The next row: marked(x) tells whether its pixel x is marked.
    template <typename Marked>
    void AddRow(Marked &&marked)
    {
        // Through a local pointer: a byte stored through the vector could, for
        // the compiler, change the vector itself, and the loop would not be
        // vectorised.
        std::uint8_t *marks = Marks.data();
        for (int x = 0; x < Width; ++x)
            marks[x] = marked(x);
        AddMarks();
    }

    // The regions of the rows added, in the order of their first runs.
    [[nodiscard]] RegionLabels Finish();

private:
    // Cuts the row in Marks into runs and joins them to the row above.
    void AddMarks();
    int FindRoot(int i);

    int Width;
    int Reach;   // columns a run reaches past its ends into the row above
    std::size_t MaxRuns;
    int Y = 0;
    // One byte a pixel of the row being added, and eight more that stay 0, so
    // that a row that is mostly unmarked is passed over eight pixels at a
    // time.
    std::vector<std::uint8_t> Marks;
    std::vector<PixelRun> Runs;
    std::vector<int> Parent;
    std::size_t PreviousStart = 0;
    std::size_t PreviousEnd = 0;
    // All the marked pixels, the one region left when the runs overflow.
    Region All;
};
