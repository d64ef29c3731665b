#include "preparing/PaperTone.h"

#include <array>
#include <cmath>
#include <numeric>

namespace {

// The paper may be this much of the ink's contrast darker than the paper's
// usual tone in some part of a picture (an unevenly lit scan); darker than
// that, it is ink.
constexpr float PaperTolerance = 0.3f;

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

} // namespace

PaperTone::PaperTone(const GreyPicture &grey)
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

void PaperTone::rowThresholds(int y, float share, std::vector<std::uint8_t> &out) const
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
        column[std::size_t(c)] = LevelOf(share, column[std::size_t(c)]);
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
