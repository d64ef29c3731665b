#include "imaging/PreparePage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// A pixel at least this dark (0 paper, 1 the ink's own level) is black.
constexpr float StrongInk = 0.5f;
// A pixel at least this dark is black where it touches black.
constexpr float WeakInk = 0.25f;
// The same when enlarging, where no line is thinner than a page pixel and a
// lower value would only thicken the lines. Two pixels that touch only at a
// corner still join: the B-spline gives 0.46 between them.
constexpr float WeakInkEnlarging = 0.4f;
// When shrinking, a page pixel is at least this share as dark as the darkest
// pixel of the picture under it.
constexpr float ThinLineShare = 0.55f;
// The paper may be this much of the ink's contrast darker than the paper's
// usual tone in some part of a picture (an unevenly lit scan); darker than
// that, it is ink.
constexpr float PaperTolerance = 0.3f;
// Below this difference between paper and ink (on the 0..255 scale) there is
// no drawing to speak of; a picture that is nothing but paper noise must not
// have its noise stretched into lines.
constexpr float SmallestContrast = 48.0f;

// One byte a pixel: the picture's lightness, over white where it was
// transparent.
struct GreyPicture
{
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;

    const std::uint8_t *row(int y) const { return Pixels.data() + std::size_t(y) * Width; }
};

inline std::uint8_t Lightness(int r, int g, int b)
{
    // Rec. 601 weights in fixed point, as the eye ranks the colours of ink.
    return std::uint8_t((r * 77 + g * 150 + b * 29 + 128) >> 8);
}

GreyPicture ToGrey(const QImage &picture)
{
    GreyPicture grey;
    grey.Width = picture.width();
    grey.Height = picture.height();
    grey.Pixels.resize(std::size_t(grey.Width) * grey.Height);
    auto *out = grey.Pixels.data();

    if (picture.format() == QImage::Format_Grayscale8) {
        for (int y = 0; y < grey.Height; ++y, out += grey.Width)
            std::copy_n(picture.constScanLine(y), grey.Width, out);
        return grey;
    }
    if (picture.format() == QImage::Format_RGB888) {
        for (int y = 0; y < grey.Height; ++y, out += grey.Width) {
            const uchar *p = picture.constScanLine(y);
            for (int x = 0; x < grey.Width; ++x, p += 3)
                out[x] = Lightness(p[0], p[1], p[2]);
        }
        return grey;
    }
    if (!picture.hasAlphaChannel()) {
        const QImage rgb = picture.format() == QImage::Format_RGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < grey.Height; ++y, out += grey.Width) {
            const auto *p = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < grey.Width; ++x)
                out[x] = Lightness(qRed(p[x]), qGreen(p[x]), qBlue(p[x]));
        }
        return grey;
    }
    // Transparent pixels are paper: blended over white by their coverage.
    const QImage argb = picture.format() == QImage::Format_ARGB32
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.Height; ++y, out += grey.Width) {
        const auto *p = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < grey.Width; ++x) {
            const int a = qAlpha(p[x]);
            const int light = Lightness(qRed(p[x]), qGreen(p[x]), qBlue(p[x]));
            out[x] = std::uint8_t((light * a + 255 * (255 - a) + 127) / 255);
        }
    }
    return grey;
}

// Grey levels are counted in 64 bins of four levels each.
using Histogram = std::array<std::int64_t, 64>;

// The level below which the given share of the counted pixels lie.
int Percentile(const Histogram &histogram, double share)
{
    const std::int64_t total = std::accumulate(histogram.begin(), histogram.end(), std::int64_t(0));
    const auto wanted = std::int64_t(std::ceil(double(total) * share));
    std::int64_t seen = 0;
    for (int bin = 0; bin < 64; ++bin) {
        seen += histogram[std::size_t(bin)];
        if (seen >= wanted && seen > 0)
            return bin * 4 + 2;
    }
    return 254;
}

// The paper's tone across the picture and the ink's level.
class Paper
{
public:
    explicit Paper(const GreyPicture &grey)
    {
        // One count of the levels for each block of the picture; the whole
        // picture's is their sum.
        Block = std::max(16, std::max(grey.Width, grey.Height) / 48);
        Columns = (grey.Width + Block - 1) / Block;
        Rows = (grey.Height + Block - 1) / Block;
        std::vector<Histogram> blocks(std::size_t(Columns) * Rows, Histogram{});
        for (int r = 0; r < Rows; ++r) {
            const int y1 = std::min(grey.Height, (r + 1) * Block);
            for (int c = 0; c < Columns; ++c) {
                // Two counts, for even and odd columns, so that a run of
                // equal levels does not wait on one counter.
                std::array<std::int32_t, 64> even{}, odd{};
                const int x0 = c * Block, x1 = std::min(grey.Width, (c + 1) * Block);
                for (int y = r * Block; y < y1; ++y) {
                    const std::uint8_t *line = grey.row(y);
                    int x = x0;
                    for (; x + 1 < x1; x += 2) {
                        ++even[line[x] >> 2];
                        ++odd[line[x + 1] >> 2];
                    }
                    if (x < x1)
                        ++even[line[x] >> 2];
                }
                Histogram &h = blocks[std::size_t(r) * Columns + c];
                for (std::size_t bin = 0; bin < 64; ++bin)
                    h[bin] = even[bin] + odd[bin];
            }
        }
        Histogram whole{};
        for (const Histogram &h : blocks)
            for (std::size_t bin = 0; bin < 64; ++bin)
                whole[bin] += h[bin];

        // Line art is mostly paper: nine pixels in ten are paper or lighter.
        // A picture mostly covered in ink still has its brightest pixels as
        // paper.
        Tone = float(std::max(Percentile(whole, 0.90), Percentile(whole, 0.99) - 12));
        // The ink: its darkest two pixels in a thousand, but never so close to
        // the paper that a pale drawing's paper noise would count as ink.
        Ink = std::min(float(Percentile(whole, 0.002)), Tone - std::max(SmallestContrast, Tone * 0.3f));

        // The local tone: nine pixels in ten of each block are paper or
        // lighter, as for the whole picture; a block so dark that it must be
        // mostly ink keeps the picture's own tone.
        const float lowest = Tone - PaperTolerance * (Tone - Ink);
        std::vector<float> level(blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i)
            level[i] = std::max(float(Percentile(blocks[i], 0.90)), lowest);

        // Smoothed over the neighbouring blocks, so that no block's edge shows.
        Level.resize(level.size());
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < Columns; ++c) {
                float sum = 0;
                int n = 0;
                for (int dr = -1; dr <= 1; ++dr) {
                    for (int dc = -1; dc <= 1; ++dc) {
                        const int rr = r + dr, cc = c + dc;
                        if (rr < 0 || cc < 0 || rr >= Rows || cc >= Columns)
                            continue;
                        sum += level[std::size_t(rr) * Columns + cc];
                        ++n;
                    }
                }
                Level[std::size_t(r) * Columns + c] = sum / float(n);
            }
        }
    }

    // The paper's tone at picture coordinates (pixel centres at +0.5),
    // interpolated between the blocks' centres.
    float at(float x, float y) const
    {
        const float u = std::clamp(x / float(Block) - 0.5f, 0.0f, float(Columns - 1));
        const float v = std::clamp(y / float(Block) - 0.5f, 0.0f, float(Rows - 1));
        const int c0 = int(u), r0 = int(v);
        const int c1 = std::min(c0 + 1, Columns - 1), r1 = std::min(r0 + 1, Rows - 1);
        const float fu = u - float(c0), fv = v - float(r0);
        const float top = lerp(r0, c0, c1, fu);
        const float bottom = lerp(r1, c0, c1, fu);
        return top + (bottom - top) * fv;
    }

    // For each pixel of row y, one above the highest grey level that is at
    // least the given share of the ink's darkness there (0 where none is):
    // a pixel is that dark when its level is below the value.
    void rowThresholds(int y, float share, std::vector<std::uint8_t> &out) const
    {
        const float v = std::clamp((float(y) + 0.5f) / float(Block) - 0.5f, 0.0f, float(Rows - 1));
        const int r0 = int(v);
        const int r1 = std::min(r0 + 1, Rows - 1);
        const float fv = v - float(r0);
        std::vector<float> column(static_cast<std::size_t>(Columns));
        for (int c = 0; c < Columns; ++c) {
            const float a = Level[std::size_t(r0) * Columns + c];
            const float b = Level[std::size_t(r1) * Columns + c];
            column[std::size_t(c)] = a + (b - a) * fv;
        }
        // The levels at the blocks' centres, straight lines between them,
        // the first and last level kept out to the edges.
        for (int c = 0; c < Columns; ++c)
            column[std::size_t(c)] = levelOf(share, column[std::size_t(c)]);
        const int width = int(out.size());
        auto put = [&out](int x, float level) {
            out[std::size_t(x)] = std::uint8_t(std::clamp(std::floor(level) + 1.0f, 0.0f, 255.0f));
        };
        const int half = Block / 2;
        int x = 0;
        for (; x < std::min(width, half); ++x)
            put(x, column[0]);
        for (int c = 0; c + 1 < Columns; ++c) {
            const float step = (column[std::size_t(c) + 1] - column[std::size_t(c)]) / float(Block);
            float level = column[std::size_t(c)];
            for (const int end = std::min(width, (c + 1) * Block + half); x < end; ++x, level += step)
                put(x, level);
        }
        for (; x < width; ++x)
            put(x, column[std::size_t(Columns - 1)]);
    }

    // How dark a grey level is against the paper tone: 0 at the paper, 1 at the
    // ink, and beyond either.
    float darkness(float grey, float paper) const
    {
        return (paper - grey) / std::max(paper - Ink, SmallestContrast);
    }

    // The grey level at which a pixel where the paper has the given tone is
    // as dark as the given share of the ink.
    float levelOf(float share, float paper) const
    {
        return paper - share * std::max(paper - Ink, SmallestContrast);
    }

private:
    float lerp(int r, int c0, int c1, float f) const
    {
        const float a = Level[std::size_t(r) * Columns + c0];
        const float b = Level[std::size_t(r) * Columns + c1];
        return a + (b - a) * f;
    }

    float Tone = 255;
    float Ink = 0;
    int Block = 16;
    int Columns = 1;
    int Rows = 1;
    std::vector<float> Level;
};

// ------------------------------------------------------------ the drawing

struct Component
{
    std::int64_t Pixels = 0;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;   // inclusive
};

struct Run
{
    int Y, X0, X1;   // inclusive
};

// The spots of ink, and the runs each is made of. Spot[i] is the spot of
// Runs[i]; both are empty when there were too many runs to keep, and the
// one component is then all the ink.
struct InkSpots
{
    std::vector<Component> Components;
    std::vector<Run> Runs;
    std::vector<int> Spot;
};

// Union-find over the runs of ink pixels.
int FindRoot(std::vector<int> &parent, int i)
{
    while (parent[std::size_t(i)] != i) {
        parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        i = parent[std::size_t(i)];
    }
    return i;
}

// Beyond this many runs of ink (a picture of noise, or a fine pattern all
// over), the runs are no longer kept and all the ink counts as one spot.
constexpr std::size_t MaxInkRuns = std::size_t(1) << 22;

// The 8-connected spots of clearly dark pixels, found run by run.
InkSpots InkComponents(const GreyPicture &grey, const Paper &paper)
{
    Component all{0, grey.Width, grey.Height, -1, -1};
    InkSpots spots;
    std::vector<Run> &runs = spots.Runs;
    std::vector<int> parent;
    std::vector<std::uint8_t> threshold(static_cast<std::size_t>(grey.Width));
    std::vector<std::uint8_t> ink(std::size_t(grey.Width) + 8, 0);
    std::size_t previousStart = 0, previousEnd = 0;
    for (int y = 0; y < grey.Height; ++y) {
        // A pixel is ink below its threshold; the threshold follows the
        // paper's tone, which changes little from one row to the next.
        if (y % 8 == 0)
            paper.rowThresholds(y, StrongInk, threshold);
        const std::uint8_t *line = grey.row(y);
        for (int x = 0; x < grey.Width; ++x)
            ink[std::size_t(x)] = line[x] < threshold[std::size_t(x)];
        // Mostly paper: eight pixels at a time are passed over while none is
        // ink. The eight bytes after the row stay 0.
        const std::size_t rowStart = runs.size();
        int x = 0;
        while (x < grey.Width) {
            std::uint64_t word;
            std::memcpy(&word, ink.data() + x, sizeof word);
            if (word == 0) {
                x += 8;
                continue;
            }
            while (!ink[std::size_t(x)])
                ++x;
            const int x0 = x;
            while (x < grey.Width && ink[std::size_t(x)])
                ++x;
            all.Pixels += x - x0;
            all.Left = std::min(all.Left, x0);
            all.Right = std::max(all.Right, x - 1);
            all.Top = std::min(all.Top, y);
            all.Bottom = y;
            if (runs.size() < MaxInkRuns) {
                runs.push_back({y, x0, x - 1});
                parent.push_back(int(runs.size() - 1));
            }
        }
        if (runs.size() >= MaxInkRuns)
            continue;
        // Join the runs that touch a run of the row above, also diagonally.
        std::size_t p = previousStart;
        for (std::size_t i = rowStart; i < runs.size(); ++i) {
            while (p < previousEnd && runs[p].X1 < runs[i].X0 - 1)
                ++p;
            for (std::size_t q = p; q < previousEnd && runs[q].X0 <= runs[i].X1 + 1; ++q) {
                const int a = FindRoot(parent, int(i));
                const int b = FindRoot(parent, int(q));
                if (a != b)
                    parent[std::size_t(std::max(a, b))] = std::min(a, b);
            }
        }
        previousStart = rowStart;
        previousEnd = runs.size();
    }

    if (runs.size() >= MaxInkRuns) {
        runs = {};
        spots.Components = {all};
        return spots;
    }
    std::vector<int> index(runs.size(), -1);
    std::vector<Component> &components = spots.Components;
    spots.Spot.resize(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int root = FindRoot(parent, int(i));
        int &k = index[std::size_t(root)];
        const Run &run = runs[i];
        if (k < 0) {
            k = int(components.size());
            components.push_back({0, run.X0, run.Y, run.X1, run.Y});
        }
        spots.Spot[i] = k;
        Component &c = components[std::size_t(k)];
        c.Pixels += run.X1 - run.X0 + 1;
        c.Left = std::min(c.Left, run.X0);
        c.Right = std::max(c.Right, run.X1);
        c.Top = std::min(c.Top, run.Y);
        c.Bottom = std::max(c.Bottom, run.Y);
    }
    return spots;
}

// The scale that fits a drawing of this size into the page inside its margin.
double FitScale(const QRect &bounds)
{
    return std::min(double(PreparedPageSize.width() - 2 * PageMargin) / bounds.width(),
                    double(PreparedPageSize.height() - 2 * PageMargin) / bounds.height());
}

// Whether a spot of this many pixels and this extent is a speck on the page.
bool IsSpeck(double pixels, double width, double height)
{
    return pixels < SmallestBlackSpot && width <= SpeckSide && height <= SpeckSide;
}

// Whether a spot of the picture is a speck once scaled onto the page.
bool IsSpeckAt(const Component &c, double scale)
{
    return IsSpeck(double(c.Pixels) * scale * scale, (c.Right - c.Left + 1) * scale,
                   (c.Bottom - c.Top + 1) * scale);
}

// The box around the spots that stay on the page, specks left out. Which
// spots are specks depends on the scale, and the scale on the box, so the two
// are settled together: a few rounds reach a box that no longer changes.
QRect VisibleBounds(const std::vector<Component> &components)
{
    QRect bounds;
    for (const Component &c : components)
        bounds |= QRect(QPoint(c.Left, c.Top), QPoint(c.Right, c.Bottom));
    for (int round = 0; round < 8 && !bounds.isNull(); ++round) {
        const double scale = FitScale(bounds);
        QRect visible;
        for (const Component &c : components) {
            if (!IsSpeckAt(c, scale))
                visible |= QRect(QPoint(c.Left, c.Top), QPoint(c.Right, c.Bottom));
        }
        if (visible == bounds)
            break;
        bounds = visible;
    }
    return bounds;
}

// Paints the spots that would be specks on the page with the paper's tone.
// Left in, a dot of dust darker than the drawing's own ink would come out
// larger than its share of the page: the shrinking keeps the darkest pixel
// under each page pixel, and the faint pixels around it join it.
void EraseSpecks(GreyPicture &grey, const InkSpots &spots, const Paper &paper, double scale)
{
    std::vector<bool> speck(spots.Components.size());
    for (std::size_t k = 0; k < spots.Components.size(); ++k)
        speck[k] = IsSpeckAt(spots.Components[k], scale);
    for (std::size_t i = 0; i < spots.Runs.size(); ++i) {
        if (!speck[std::size_t(spots.Spot[i])])
            continue;
        const Run &run = spots.Runs[i];
        std::uint8_t *line = grey.Pixels.data() + std::size_t(run.Y) * grey.Width;
        for (int x = run.X0; x <= run.X1; ++x)
            line[x] = std::uint8_t(std::clamp(std::lround(paper.at(float(x) + 0.5f, float(run.Y) + 0.5f)), 0L, 255L));
    }
}

// ------------------------------------------------------------ resampling

// The source pixels and weights that make one page pixel along an axis.
struct Tap
{
    int First = 0;
    std::vector<float> Weights;
};

// Page pixels first .. first + count - 1 along an axis, for a source line of
// length n mapped so that source coordinate origin falls on page coordinate
// pageOrigin and one source pixel is scale page pixels long.
std::vector<Tap> AxisTaps(int first, int count, int n, double origin, double pageOrigin, double scale)
{
    std::vector<Tap> taps(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Tap &tap = taps[std::size_t(i)];
        const double start = origin + (first + i - pageOrigin) / scale;
        if (scale < 1) {
            // Shrinking: each source pixel weighs by how much of it the page
            // pixel covers, so thin lines keep their ink as grey.
            const double end = start + 1 / scale;
            const int a = std::max(0, int(std::floor(start)));
            const int b = std::min(n - 1, int(std::ceil(end)) - 1);
            tap.First = a;
            double total = 0;
            for (int j = a; j <= b; ++j) {
                const double w = std::min(end, double(j + 1)) - std::max(start, double(j));
                tap.Weights.push_back(float(std::max(0.0, w)));
                total += std::max(0.0, w);
            }
            if (total <= 0) {
                tap.First = std::clamp(int(std::floor(start)), 0, n - 1);
                tap.Weights.assign(1, 1.0f);
                continue;
            }
            for (float &w : tap.Weights)
                w = float(w / total);
        } else {
            // Enlarging: a cubic B-spline over the four nearest pixels. It
            // smooths the steps of a small picture's edges into curves and,
            // unlike sharper kernels, never rings.
            const double centre = start + 0.5 / scale - 0.5;
            const int base = int(std::floor(centre));
            const double f = centre - base;
            const double weights[4] = {(1 - f) * (1 - f) * (1 - f) / 6,
                                       (3 * f * f * f - 6 * f * f + 4) / 6,
                                       (-3 * f * f * f + 3 * f * f + 3 * f + 1) / 6, f * f * f / 6};
            // Pixels beyond the edge repeat the edge pixel.
            const int a = std::clamp(base - 1, 0, n - 1);
            const int b = std::clamp(base + 2, 0, n - 1);
            tap.First = a;
            tap.Weights.assign(std::size_t(b - a + 1), 0.0f);
            for (int k = 0; k < 4; ++k)
                tap.Weights[std::size_t(std::clamp(base - 1 + k, 0, n - 1) - a)] += float(weights[k]);
        }
    }
    return taps;
}

// ------------------------------------------------------------ the page

// White and black on the page being made.
constexpr std::uint8_t White = 255;
constexpr std::uint8_t Black = 0;

// Turns black specks white (8-connected spots of fewer than
// SmallestBlackSpot pixels within a SpeckSide square), then white regions of
// fewer than SmallestWhiteRegion pixels (4-connected, as the fill spreads)
// black.
void RemoveSpecks(std::vector<std::uint8_t> &page, int w, int h)
{
    std::vector<std::uint8_t> seen(page.size(), 0);
    std::vector<int> work, region;
    auto sweep = [&](std::uint8_t colour, bool diagonals) {
        std::fill(seen.begin(), seen.end(), 0);
        for (int start = 0; start < int(page.size()); ++start) {
            if (page[std::size_t(start)] != colour || seen[std::size_t(start)])
                continue;
            region.clear();
            work.assign(1, start);
            seen[std::size_t(start)] = 1;
            int left = w, right = -1, top = h, bottom = -1;
            while (!work.empty()) {
                const int i = work.back();
                work.pop_back();
                region.push_back(i);
                const int x = i % w, y = i / w;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if ((dx == 0 && dy == 0) || (!diagonals && dx != 0 && dy != 0))
                            continue;
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                            continue;
                        const int j = ny * w + nx;
                        if (page[std::size_t(j)] == colour && !seen[std::size_t(j)]) {
                            seen[std::size_t(j)] = 1;
                            work.push_back(j);
                        }
                    }
                }
            }
            const bool remove = colour == Black
                ? IsSpeck(double(region.size()), right - left + 1, bottom - top + 1)
                : region.size() < std::size_t(SmallestWhiteRegion);
            if (remove) {
                for (const int i : region)
                    page[std::size_t(i)] = colour == Black ? White : Black;
            }
        }
    };
    sweep(Black, true);
    sweep(White, false);
}

QImage ToImage(const std::vector<std::uint8_t> &page, int w, int h)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        std::copy_n(page.data() + std::size_t(y) * w, w, image.scanLine(y));
    return image;
}

} // namespace

QRect DrawingBounds(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const GreyPicture grey = ToGrey(picture);
    const Paper paper(grey);
    return VisibleBounds(InkComponents(grey, paper).Components);
}

std::optional<QImage> PreparePage(const QImage &picture)
{
    if (picture.isNull())
        return std::nullopt;
    GreyPicture grey = ToGrey(picture);
    const Paper paper(grey);
    const InkSpots spots = InkComponents(grey, paper);
    const QRect bounds = VisibleBounds(spots.Components);
    if (bounds.isNull())
        return std::nullopt;

    // The drawing fits inside the margin, centred; page pixels within two of
    // its edge are worked out too, for the faint edge of an outline that the
    // box left out.
    const double scale = FitScale(bounds);
    EraseSpecks(grey, spots, paper, scale);
    const int pw = PreparedPageSize.width(), ph = PreparedPageSize.height();
    const double width = bounds.width() * scale, height = bounds.height() * scale;
    const double left = (pw - width) / 2, top = (ph - height) / 2;
    const int x0 = std::max(0, int(std::floor(left)) - 2);
    const int x1 = std::min(pw, int(std::ceil(left + width)) + 2);
    const int y0 = std::max(0, int(std::floor(top)) - 2);
    const int y1 = std::min(ph, int(std::ceil(top + height)) + 2);
    const int cw = x1 - x0, ch = y1 - y0;

    const std::vector<Tap> across = AxisTaps(x0, cw, grey.Width, bounds.left(), left, scale);
    const std::vector<Tap> down = AxisTaps(y0, ch, grey.Height, bounds.top(), top, scale);

    // Horizontal pass over the source rows the page needs, then vertical:
    // the footprint's average, and its darkest pixel.
    int firstRow = grey.Height, lastRow = -1;
    for (const Tap &t : down) {
        firstRow = std::min(firstRow, t.First);
        lastRow = std::max(lastRow, t.First + int(t.Weights.size()) - 1);
    }
    const int rows = lastRow - firstRow + 1;
    std::vector<float> narrowed(std::size_t(rows) * cw);
    std::vector<std::uint8_t> darkest(std::size_t(rows) * cw);
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t *line = grey.row(firstRow + r);
        float *out = narrowed.data() + std::size_t(r) * cw;
        std::uint8_t *low = darkest.data() + std::size_t(r) * cw;
        for (int i = 0; i < cw; ++i) {
            const Tap &t = across[std::size_t(i)];
            float sum = 0;
            std::uint8_t least = 255;
            for (std::size_t k = 0; k < t.Weights.size(); ++k) {
                const std::uint8_t v = line[std::size_t(t.First) + k];
                sum += t.Weights[k] * float(v);
                least = std::min(least, v);
            }
            out[i] = sum;
            low[i] = least;
        }
    }

    // How dark each page pixel is against the paper where it came from. When
    // shrinking, a line much thinner than a page pixel would average out to
    // a pale grey, here and there split over two pixels, and break up; so a
    // pixel is also at least ThinLineShare as dark as the darkest source
    // pixel under it, which keeps such a line one pixel wide and unbroken.
    const bool shrinking = scale < 1;
    std::vector<float> dark(std::size_t(pw) * ph, 0.0f);
    for (int j = 0; j < ch; ++j) {
        const Tap &t = down[std::size_t(j)];
        const float sy = float(bounds.top() + (y0 + j + 0.5 - top) / scale);
        float *out = dark.data() + std::size_t(y0 + j) * pw + x0;
        for (int i = 0; i < cw; ++i) {
            float value = 0;
            std::uint8_t least = 255;
            for (std::size_t k = 0; k < t.Weights.size(); ++k) {
                const std::size_t at = std::size_t(t.First - firstRow + int(k)) * cw + i;
                value += t.Weights[k] * narrowed[at];
                least = std::min(least, darkest[at]);
            }
            const float sx = float(bounds.left() + (x0 + i + 0.5 - left) / scale);
            const float tone = paper.at(sx, sy);
            out[i] = paper.darkness(value, tone);
            if (shrinking)
                out[i] = std::max(out[i], ThinLineShare * paper.darkness(float(least), tone));
        }
    }

    // Clearly dark pixels are black, and so are fainter ones joined to them.
    const float weak = shrinking ? WeakInk : WeakInkEnlarging;
    std::vector<std::uint8_t> page(dark.size(), White);
    std::vector<int> work;
    for (std::size_t i = 0; i < dark.size(); ++i) {
        if (dark[i] >= StrongInk) {
            page[i] = Black;
            work.push_back(int(i));
        }
    }
    while (!work.empty()) {
        const int i = work.back();
        work.pop_back();
        const int x = i % pw, y = i / pw;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= pw || ny >= ph)
                    continue;
                const std::size_t j = std::size_t(ny) * pw + nx;
                if (page[j] == White && dark[j] >= weak) {
                    page[j] = Black;
                    work.push_back(int(j));
                }
            }
        }
    }

    RemoveSpecks(page, pw, ph);
    return ToImage(page, pw, ph);
}
