// The canvas fill and its undo: on any small picture of a few colours, from
// any seed, the fill changes exactly the pixels a plain breadth-first fill
// reaches (same colour as the seed, joined left, right, up and down), its
// runs list exactly those pixels, and painting the runs back with the seed's
// colour (the undo) gives the picture as it was, byte for byte.

#include "fuzz/FuzzCheck.h"

#include "colouring/FloodFill.h"
#include "common/Colour.h"

#include <QImage>

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

namespace {

struct Input
{
    const std::uint8_t *Data;
    std::size_t Size;
    std::size_t Pos = 0;
    std::uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
};

constexpr int MaxSide = 64;

// Black outlines, two region colours, white: the colours of a picture being
// coloured; the fill colour is one of them or a palette-like other.
const Colour Colours[] = {0x000000, 0xFFFFFF, 0xFFCD99, 0x3366CC};

bool SamePixel(const uchar *a, const uchar *b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// The reference: a breadth-first fill over every pixel, one at a time.
std::vector<bool> ReferenceRegion(const QImage &image, int seedX, int seedY)
{
    const int w = image.width(), h = image.height();
    std::vector<bool> inside(std::size_t(w) * h, false);
    const uchar *seed = image.constScanLine(seedY) + seedX * 3;
    std::deque<std::pair<int, int>> queue{{seedX, seedY}};
    inside[std::size_t(seedY) * w + seedX] = true;
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const int nx = x + dx[k], ny = y + dy[k];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || inside[std::size_t(ny) * w + nx])
                continue;
            if (!SamePixel(image.constScanLine(ny) + nx * 3, seed))
                continue;
            inside[std::size_t(ny) * w + nx] = true;
            queue.emplace_back(nx, ny);
        }
    }
    return inside;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input in{data, size};
    const int w = 1 + in.Byte() % MaxSide;
    const int h = 1 + in.Byte() % MaxSide;
    const int seedX = in.Byte() % w;
    const int seedY = in.Byte() % h;
    const Colour fill = Colours[in.Byte() % 4];

    // Two bits a pixel from the input, so that the regions have shapes.
    QImage image(w, h, QImage::Format_RGB888);
    std::uint8_t bits = 0;
    for (int i = 0; i < w * h; ++i) {
        if (i % 4 == 0)
            bits = in.Byte();
        const Colour c = Colours[(bits >> (2 * (i % 4))) & 3];
        uchar *p = image.scanLine(i / w) + (i % w) * 3;
        p[0] = uchar(c & 0xFF);
        p[1] = uchar((c >> 8) & 0xFF);
        p[2] = uchar((c >> 16) & 0xFF);
    }
    const QImage before = image.copy();
    const uchar *seedPixel = before.constScanLine(seedY) + seedX * 3;
    const Colour seedColour = Colour(seedPixel[0]) | Colour(seedPixel[1]) << 8
        | Colour(seedPixel[2]) << 16;

    // One filler for every input, as the canvas keeps one.
    static FloodFiller filler;
    const std::int64_t changed = filler.Fill(image, seedX, seedY, fill);

    const std::vector<bool> region = ReferenceRegion(before, seedX, seedY);
    const bool sameColour = fill == seedColour;
    std::vector<bool> inRuns(region.size(), false);
    std::int64_t runPixels = 0;
    for (const FillRun &run : filler.Runs()) {
        FUZZ_CHECK(run.Row >= 0 && run.Row < h && run.First >= 0 && run.First <= run.Last
                       && run.Last < w,
                   "runs inside the picture");
        for (int x = run.First; x <= run.Last; ++x) {
            FUZZ_CHECK(!inRuns[std::size_t(run.Row) * w + x], "no pixel in two runs");
            inRuns[std::size_t(run.Row) * w + x] = true;
            ++runPixels;
        }
    }
    FUZZ_CHECK(runPixels == changed, "the count is the runs' pixels");
    std::int64_t regionPixels = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const bool filled = region[i] && !sameColour;
            regionPixels += filled;
            FUZZ_CHECK(inRuns[i] == filled, "the runs are the reference region");
            const uchar *now = image.constScanLine(y) + x * 3;
            const uchar *was = before.constScanLine(y) + x * 3;
            if (filled) {
                const uchar want[3] = {uchar(fill & 0xFF), uchar((fill >> 8) & 0xFF),
                                       uchar((fill >> 16) & 0xFF)};
                FUZZ_CHECK(SamePixel(now, want), "a region pixel takes the fill colour");
            } else {
                FUZZ_CHECK(SamePixel(now, was), "other pixels stay");
            }
        }
    }
    FUZZ_CHECK(regionPixels == changed, "the fill changes the region");

    PaintRuns(image, filler.Runs(), seedColour);
    for (int y = 0; y < h; ++y)
        FUZZ_CHECK(std::memcmp(image.constScanLine(y), before.constScanLine(y),
                               std::size_t(w) * 3) == 0,
                   "undo restores the picture");
    return 0;
}
