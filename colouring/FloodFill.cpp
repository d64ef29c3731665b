#include "colouring/FloodFill.h"

#include <algorithm>

namespace {

// A colour as the three bytes of one Format_RGB888 pixel (red first), so that
// the hot loops compare and write bytes without converting.
struct Pixel
{
    uchar R, G, B;

    static Pixel From(TColor c)
    {
        return {uchar(ColourRed(c)), uchar(ColourGreen(c)), uchar(ColourBlue(c))};
    }
    bool IsAt(const uchar *p) const { return p[0] == R && p[1] == G && p[2] == B; }
    void PutAt(uchar *p) const
    {
        p[0] = R;
        p[1] = G;
        p[2] = B;
    }
};

} // namespace

std::int64_t FloodFiller::Fill(QImage &image, int x, int y, TColor fill)
{
    RunList.clear();
    Stack.clear();
    if (image.isNull() || x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0;
    if (image.format() != QImage::Format_RGB888)
        image.convertTo(QImage::Format_RGB888);

    const int w = image.width();
    const int h = image.height();
    const qsizetype stride = image.bytesPerLine();
    uchar *const bits = image.bits(); // detaches a shared image before writing
    auto rowAt = [bits, stride](int row) { return bits + stride * row; };

    uchar *row = rowAt(y);
    const Pixel old{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    const Pixel brush = Pixel::From(fill);
    if (old.R == brush.R && old.G == brush.G && old.B == brush.B)
        return 0; // nothing would change; an empty run list says so

    // The seed's own run. It has no parent, so both neighbouring rows are
    // scanned across all of it: an empty parent span (PL > PR) does that.
    int l = x;
    int r = x;
    brush.PutAt(row + 3 * x);
    while (r + 1 < w && old.IsAt(row + 3 * (r + 1)))
        brush.PutAt(row + 3 * ++r);
    while (l > 0 && old.IsAt(row + 3 * (l - 1)))
        brush.PutAt(row + 3 * --l);
    RunList.push_back({y, l, r});
    Stack.push_back({y, l, r, r + 1, r, 1});
    std::int64_t changed = r - l + 1;

    while (!Stack.empty()) {
        const Segment s = Stack.back();
        Stack.pop_back();

        // The row away from the parent across the whole segment; the parent's
        // row only where it reaches past the parent's span.
        struct Scan
        {
            int Dir, From, To;
        };
        const Scan scans[3] = {
            {s.Dir, s.L, s.R},
            {-s.Dir, s.L, std::min(s.R, s.PL - 1)},
            {-s.Dir, std::max(s.L, s.PR + 1), s.R},
        };
        for (const Scan &scan : scans) {
            const int ny = s.Y + scan.Dir;
            if (ny < 0 || ny >= h || scan.From > scan.To)
                continue;
            uchar *const line = rowAt(ny);
            for (int i = scan.From; i <= scan.To; ++i) {
                uchar *p = line + 3 * i;
                if (!old.IsAt(p))
                    continue;
                // A new run: fill it whole, then remember it as a segment
                // grown from this one.
                int j = i;
                brush.PutAt(p);
                while (j > 0 && old.IsAt(p - 3)) {
                    p -= 3;
                    brush.PutAt(p);
                    --j;
                }
                p = line + 3 * i;
                while (i + 1 < w && old.IsAt(p + 3)) {
                    p += 3;
                    brush.PutAt(p);
                    ++i;
                }
                RunList.push_back({ny, j, i});
                Stack.push_back({ny, j, i, s.L, s.R, scan.Dir});
                changed += i - j + 1;
                // Pixel i + 1 is not of the old colour (or past the edge), so
                // the scan goes on after it.
            }
        }
    }
    return changed;
}

void PaintRuns(QImage &image, const std::vector<FillRun> &runs, TColor colour)
{
    if (image.isNull() || runs.empty())
        return;
    if (image.format() != QImage::Format_RGB888)
        image.convertTo(QImage::Format_RGB888);
    const int w = image.width();
    const int h = image.height();
    const Pixel brush = Pixel::From(colour);
    for (const FillRun &run : runs) {
        if (run.Row < 0 || run.Row >= h)
            continue;
        const int first = std::max(run.First, 0);
        const int last = std::min(run.Last, w - 1);
        uchar *p = image.scanLine(run.Row) + 3 * first;
        for (int i = first; i <= last; ++i, p += 3)
            brush.PutAt(p);
    }
}
