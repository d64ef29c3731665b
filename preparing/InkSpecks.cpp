#include "preparing/InkSpecks.h"

#include "preparing/PreparePage.h"

#include <algorithm>
#include <cmath>

namespace {

// Beyond this many runs of ink (a picture of noise, or a fine pattern all
// over), the runs are no longer kept and all the ink counts as one spot.
constexpr std::size_t MaxInkRuns = std::size_t(1) << 22;

// Whether a spot of this many pixels and this extent is a speck on the page.
bool IsSpeck(double pixels, double width, double height)
{
    return pixels < SmallestBlackSpot && width <= SpeckSide && height <= SpeckSide;
}

// Whether a spot of the picture is a speck once scaled onto the page.
bool IsSpeckAt(const Region &spot, double scale)
{
    return IsSpeck(double(spot.Pixels) * scale * scale, (spot.Right - spot.Left + 1) * scale,
                   (spot.Bottom - spot.Top + 1) * scale);
}

QRect Box(const Region &spot)
{
    return QRect(QPoint(spot.Left, spot.Top), QPoint(spot.Right, spot.Bottom));
}

// The page's regions of one colour.
RegionLabels PageRegions(const std::vector<std::uint8_t> &page, int w, int h, std::uint8_t colour,
                         Neighbours neighbours)
{
    RegionLabeller labeller(w, neighbours);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *line = page.data() + std::size_t(y) * w;
        labeller.AddRow([line, colour](int x) { return line[x] == colour; });
    }
    return labeller.Finish();
}

// Paints the regions that `remove` picks with the given colour.
template <typename Remove>
void Repaint(std::vector<std::uint8_t> &page, int w, const RegionLabels &regions, std::uint8_t colour,
             Remove &&remove)
{
    std::vector<bool> removed(regions.Regions.size());
    for (std::size_t k = 0; k < regions.Regions.size(); ++k)
        removed[k] = remove(regions.Regions[k]);
    PaintRegions(page.data(), w, regions, removed, colour);
}

} // namespace

RegionLabels InkSpots(const GreyPicture &grey, const PaperTone &paper, float share)
{
    RegionLabeller labeller(grey.Width, Neighbours::Eight, MaxInkRuns);
    std::vector<std::uint8_t> threshold(static_cast<std::size_t>(grey.Width));
    for (int y = 0; y < grey.Height; ++y) {
        // A pixel is ink below its threshold; the threshold follows the
        // paper's tone, which changes little from one row to the next.
        if (y % 8 == 0)
            paper.rowThresholds(y, share, threshold);
        const std::uint8_t *line = grey.row(y);
        const std::uint8_t *limit = threshold.data();
        labeller.AddRow([line, limit](int x) { return line[x] < limit[x]; });
    }
    return labeller.Finish();
}

double FitScale(const QRect &bounds)
{
    return std::min(double(PreparedPageSize.width() - 2 * PageMargin) / bounds.width(),
                    double(PreparedPageSize.height() - 2 * PageMargin) / bounds.height());
}

// Which spots are specks depends on the scale, and the scale on the box, so
// the two are settled together: a few rounds reach a box that no longer
// changes.
QRect VisibleBounds(const std::vector<Region> &spots)
{
    QRect bounds;
    for (const Region &spot : spots)
        bounds |= Box(spot);
    for (int round = 0; round < 8 && !bounds.isNull(); ++round) {
        const double scale = FitScale(bounds);
        QRect visible;
        for (const Region &spot : spots) {
            if (!IsSpeckAt(spot, scale))
                visible |= Box(spot);
        }
        if (visible == bounds)
            break;
        bounds = visible;
    }
    return bounds;
}

// Left in, a dot of dust darker than the drawing's own ink would come out
// larger than its share of the page: the shrinking keeps the darkest pixel
// under each page pixel, and the faint pixels around it join it.
void EraseSpecks(GreyPicture &grey, const RegionLabels &spots, const PaperTone &paper, double scale)
{
    std::vector<bool> speck(spots.Regions.size());
    for (std::size_t k = 0; k < spots.Regions.size(); ++k)
        speck[k] = IsSpeckAt(spots.Regions[k], scale);
    for (std::size_t i = 0; i < spots.Runs.size(); ++i) {
        if (!speck[std::size_t(spots.RegionOf[i])])
            continue;
        const PixelRun &run = spots.Runs[i];
        std::uint8_t *line = grey.row(run.Y);
        for (int x = run.X0; x <= run.X1; ++x)
            line[x] = std::uint8_t(std::clamp(std::lround(paper.At(float(x) + 0.5f, float(run.Y) + 0.5f)), 0L, 255L));
    }
}

// PageBlack spots are removed first; each is a region of its own, so removing one
// changes no other. The white regions are then those of the cleaned page.
void RemovePageSpecks(std::vector<std::uint8_t> &page, int w, int h)
{
    Repaint(page, w, PageRegions(page, w, h, PageBlack, Neighbours::Eight), PageWhite, [](const Region &spot) {
        return IsSpeck(double(spot.Pixels), spot.Right - spot.Left + 1, spot.Bottom - spot.Top + 1);
    });
    Repaint(page, w, PageRegions(page, w, h, PageWhite, Neighbours::Four), PageBlack, [](const Region &hole) {
        return hole.Pixels < SmallestWhiteRegion;
    });
}
