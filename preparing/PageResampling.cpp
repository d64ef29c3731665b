#include "preparing/PageResampling.h"

#include <algorithm>
#include <cmath>

namespace {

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

} // namespace

PageWindow ResampleOntoPage(const GreyPicture &grey, const QRect &bounds, double scale, double left,
                            double top, int x0, int y0, int width, int height)
{
    const int cw = width, ch = height;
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

    PageWindow window;
    window.X0 = x0;
    window.Y0 = y0;
    window.Width = cw;
    window.Height = ch;
    window.Average.resize(std::size_t(cw) * ch);
    window.Darkest.resize(std::size_t(cw) * ch);
    for (int j = 0; j < ch; ++j) {
        const Tap &t = down[std::size_t(j)];
        float *average = window.Average.data() + std::size_t(j) * cw;
        std::uint8_t *low = window.Darkest.data() + std::size_t(j) * cw;
        for (int i = 0; i < cw; ++i) {
            float value = 0;
            std::uint8_t least = 255;
            for (std::size_t k = 0; k < t.Weights.size(); ++k) {
                const std::size_t at = std::size_t(t.First - firstRow + int(k)) * cw + i;
                value += t.Weights[k] * narrowed[at];
                least = std::min(least, darkest[at]);
            }
            average[i] = value;
            low[i] = least;
        }
    }
    return window;
}
