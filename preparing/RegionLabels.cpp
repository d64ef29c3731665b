/*
 * Groups marked pixels into connected regions, and can then paint chosen regions. AddMarks cuts a
 * row into runs and links them to the row above through Parent, which has one entry for each run
 * kept. Finish turns the roots of those links into numbered regions, and PaintRegions walks the
 * same runs to write pixels. Finish moves the runs out, so it is called once, after the last row.
 */
#include "preparing/RegionLabels.h"

#include <algorithm>
#include <cstring>

RegionLabeller::RegionLabeller(int width, Neighbours neighbours, std::size_t maxRuns)
    : Width(width), Reach(neighbours == Neighbours::Eight ? 1 : 0), MaxRuns(maxRuns),
      Marks(std::size_t(width) + 8, 0), All{0, width, std::numeric_limits<int>::max(), -1, -1}
{
}

int RegionLabeller::FindRoot(int i)
{
    // Each step points an entry at its grandparent, so later searches climb a shorter path.
    while (Parent[std::size_t(i)] != i) {
        Parent[std::size_t(i)] = Parent[std::size_t(Parent[std::size_t(i)])];
        i = Parent[std::size_t(i)];
    }
    return i;
}

void RegionLabeller::AddMarks()
{
    const std::uint8_t *marks = Marks.data();
    const int y = Y++;
    const std::size_t rowStart = Runs.size();
    int x = 0;
    while (x < Width) {
        // The eight spare zero bytes keep this read inside Marks even at the last column, and
        // ensure that a nonzero word has its mark before Width, where the search below stops.
        std::uint64_t word;
        std::memcpy(&word, marks + x, sizeof word);
        if (word == 0) {
            x += 8;
            continue;
        }
        while (!marks[x])
            ++x;
        const int x0 = x;
        while (x < Width && marks[x])
            ++x;
        All.Pixels += x - x0;
        All.Left = std::min(All.Left, x0);
        All.Right = std::max(All.Right, x - 1);
        All.Top = std::min(All.Top, y);
        All.Bottom = y;
        if (Runs.size() < MaxRuns) {
            Runs.push_back({y, x0, x - 1});
            Parent.push_back(int(Runs.size() - 1));
        }
    }
    if (Runs.size() >= MaxRuns)
        return;
    // Join the runs that touch a run of the row above.
    std::size_t p = PreviousStart;
    // Runs lie left to right, so one above that ends too early for this run does so for later ones
    // too. With Reach 1, a run starting at 5 passes one ending at 3 and joins one ending at 4.
    for (std::size_t i = rowStart; i < Runs.size(); ++i) {
        while (p < PreviousEnd && Runs[p].X1 < Runs[i].X0 - Reach)
            ++p;
        for (std::size_t q = p; q < PreviousEnd && Runs[q].X0 <= Runs[i].X1 + Reach; ++q) {
            const int a = FindRoot(int(i));
            const int b = FindRoot(int(q));
            // The lower index stays root, so a region's root is its first run.
            if (a != b)
                Parent[std::size_t(std::max(a, b))] = std::min(a, b);
        }
    }
    PreviousStart = rowStart;
    PreviousEnd = Runs.size();
}

RegionLabels RegionLabeller::Finish()
{
    RegionLabels labels;
    // Reaching MaxRuns exactly already counts as overflow, as AddMarks may have dropped runs.
    if (Runs.size() >= MaxRuns) {
        labels.Regions = {All};
        return labels;
    }
    std::vector<int> index(Runs.size(), -1);
    labels.RegionOf.resize(Runs.size());
    for (std::size_t i = 0; i < Runs.size(); ++i) {
        const int root = FindRoot(int(i));
        int &k = index[std::size_t(root)];
        const PixelRun &run = Runs[i];
        if (k < 0) {
            k = int(labels.Regions.size());
            labels.Regions.push_back({0, run.X0, run.Y, run.X1, run.Y});
        }
        labels.RegionOf[i] = k;
        Region &r = labels.Regions[std::size_t(k)];
        r.Pixels += run.X1 - run.X0 + 1;
        r.Left = std::min(r.Left, run.X0);
        r.Right = std::max(r.Right, run.X1);
        r.Top = std::min(r.Top, run.Y);
        r.Bottom = std::max(r.Bottom, run.Y);
    }
    labels.Runs = std::move(Runs);
    return labels;
}

void PaintRegions(std::uint8_t *pixels, int width, const RegionLabels &labels,
                  const std::vector<bool> &chosen, std::uint8_t value)
{
    for (std::size_t i = 0; i < labels.Runs.size(); ++i) {
        if (!chosen[std::size_t(labels.RegionOf[i])])
            continue;
        const PixelRun &run = labels.Runs[i];
        std::uint8_t *line = pixels + std::size_t(run.Y) * width;
        std::fill(line + run.X0, line + run.X1 + 1, value);
    }
}
