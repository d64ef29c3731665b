#include "preparing/PageVerdict.h"

#include "preparing/RegionLabels.h"

#include <algorithm>

namespace {

// Less black than this is a page with a few specks: nearly blank; unless it
// has this many specks, when it is small print: text.
constexpr double NearlyBlank = 0.005;
constexpr int SmallPrint = 40;
// Less than this share of the page enclosed in regions to colour is text, a
// scribble or a graph: nothing to colour but the background.
constexpr double LeastEnclosed = 0.03;
// A photo's page: at most this many regions, at most this many crumbs for
// each region, at most this much black.
// Measured on Tux Paint's photo templates traced at each smoothing: the
// pages worth colouring (a lighthouse, clouds) keep 25 to 40 regions with
// fewer crumbs than regions and a few specks; the noise (a corn field, a
// spider's web, a meadow) has more crumbs than regions or dozens of specks.
constexpr int MostPhotoRegions = 90;
constexpr double CrumbsPerRegion = 0.8;
constexpr int MostSpecks = 20;
constexpr double MostPhotoBlack = 0.15;

} // namespace

PageMeasure MeasurePage(const QImage &page)
{
    PageMeasure measure;
    if (page.isNull())
        return measure;
    const int w = page.width(), h = page.height();
    std::int64_t black = 0;
    RegionLabeller labeller(w, Neighbours::Four);
    RegionLabeller spots(w, Neighbours::Eight);
    for (int y = 0; y < h; ++y) {
        const uchar *line = page.constScanLine(y);
        for (int x = 0; x < w; ++x)
            black += line[x] < 128;
        labeller.AddRow([line](int x) { return line[x] >= 128; });
        spots.AddRow([line](int x) { return line[x] < 128; });
    }
    for (const Region &spot : spots.Finish().Regions)
        measure.Specks += spot.Pixels < PressableRegion;
    measure.Black = double(black) / (double(w) * h);
    const RegionLabels white = labeller.Finish();
    std::int64_t largest = 0, pressable = 0;
    for (const Region &region : white.Regions) {
        if (region.Pixels >= PressableRegion) {
            ++measure.Regions;
            pressable += region.Pixels;
            largest = std::max(largest, region.Pixels);
        } else {
            ++measure.Crumbs;
        }
    }
    measure.Enclosed = double(pressable - largest) / (double(w) * h);
    return measure;
}

PageSkip JudgePage(const PageMeasure &measure)
{
    if (measure.Black < NearlyBlank)
        return measure.Specks >= SmallPrint ? PageSkip::NothingToColour : PageSkip::NearlyBlank;
    if (measure.Enclosed < LeastEnclosed)
        return PageSkip::NothingToColour;
    return PageSkip::None;
}

PageSkip JudgePhotoPage(const PageMeasure &measure)
{
    const PageSkip skip = JudgePage(measure);
    if (skip != PageSkip::None)
        return skip;
    if (measure.Regions > MostPhotoRegions || measure.Black > MostPhotoBlack
        || measure.Crumbs > CrumbsPerRegion * measure.Regions || measure.Specks > MostSpecks)
        return PageSkip::PhotoNoise;
    return PageSkip::None;
}
