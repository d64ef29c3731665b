#include "colouring/FloodFill.h"

#include <algorithm>
#include <cstring>

namespace {

// A colour as the bytes of Format_RGB888 pixels (red first), so that the hot
// loops compare and write bytes without converting. Long runs are handled
// eight pixels (24 bytes, three 64-bit words) at a time.
class PixelPattern
{
public:
    static constexpr int Block = 8; // pixels per block

    explicit PixelPattern(const uchar rgb[3])
    {
        for (int i = 0; i < 3 * Block; ++i)
            Bytes[i] = rgb[i % 3];
        std::memcpy(Words, Bytes, sizeof Words);
        std::memcpy(&Head, Bytes, 2);
    }
    static PixelPattern From(Colour c)
    {
        const uchar rgb[3] = {uchar(ColourRed(c)), uchar(ColourGreen(c)), uchar(ColourBlue(c))};
        return PixelPattern(rgb);
    }

    bool IsAt(const uchar *p) const
    {
        std::uint16_t head;
        std::memcpy(&head, p, 2);
        return head == Head && p[2] == Bytes[2];
    }
    void PutAt(uchar *p) const { std::memcpy(p, Bytes, 3); }

    // The Block pixels from p on.
    bool BlockIsAt(const uchar *p) const
    {
        std::uint64_t w[3];
        std::memcpy(w, p, sizeof w);
        return ((w[0] ^ Words[0]) | (w[1] ^ Words[1]) | (w[2] ^ Words[2])) == 0;
    }
    void PutBlockAt(uchar *p) const { std::memcpy(p, Bytes, sizeof Bytes); }

    bool operator==(const PixelPattern &other) const { return std::memcmp(Bytes, other.Bytes, 3) == 0; }

private:
    uchar Bytes[3 * Block];
    std::uint64_t Words[3];
    std::uint16_t Head;
};

// Repaints the pixels of the old colour to the right of column x (which is
// already painted) in row `line`; returns the last column painted.
int ExtendRight(uchar *line, int x, int w, const PixelPattern &old, const PixelPattern &brush)
{
    int next = x + 1;
    uchar *p = line + 3 * next;
    while (next + PixelPattern::Block <= w && old.BlockIsAt(p)) {
        brush.PutBlockAt(p);
        p += 3 * PixelPattern::Block;
        next += PixelPattern::Block;
    }
    while (next < w && old.IsAt(p)) {
        brush.PutAt(p);
        p += 3;
        ++next;
    }
    return next - 1;
}

// The same to the left of column x; returns the first column painted.
int ExtendLeft(uchar *line, int x, const PixelPattern &old, const PixelPattern &brush)
{
    int prev = x - 1;
    while (prev + 1 >= PixelPattern::Block) {
        uchar *block = line + 3 * (prev + 1 - PixelPattern::Block);
        if (!old.BlockIsAt(block))
            break;
        brush.PutBlockAt(block);
        prev -= PixelPattern::Block;
    }
    while (prev >= 0 && old.IsAt(line + 3 * prev)) {
        brush.PutAt(line + 3 * prev);
        --prev;
    }
    return prev + 1;
}

} // namespace

std::int64_t FloodFiller::Fill(QImage &image, int x, int y, Colour fill)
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
    const PixelPattern old(row + 3 * x);
    const PixelPattern brush = PixelPattern::From(fill);
    if (old == brush)
        return 0; // nothing would change; an empty run list says so

    // The seed's own run. It has no parent, so both neighbouring rows are
    // scanned across all of it: an empty parent span (PL > PR) does that.
    brush.PutAt(row + 3 * x);
    const int r = ExtendRight(row, x, w, old, brush);
    const int l = ExtendLeft(row, x, old, brush);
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
                brush.PutAt(p);
                const int first = ExtendLeft(line, i, old, brush);
                i = ExtendRight(line, i, w, old, brush);
                RunList.push_back({ny, first, i});
                Stack.push_back({ny, first, i, s.L, s.R, scan.Dir});
                changed += i - first + 1;
                // Pixel i + 1 is not of the old colour (or past the edge), so
                // the scan goes on after it.
            }
        }
    }
    return changed;
}

void PaintRuns(QImage &image, const std::vector<FillRun> &runs, Colour colour)
{
    if (image.isNull() || runs.empty())
        return;
    if (image.format() != QImage::Format_RGB888)
        image.convertTo(QImage::Format_RGB888);
    const int w = image.width();
    const int h = image.height();
    const PixelPattern brush = PixelPattern::From(colour);
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const FillRun &run : runs) {
        if (run.Row < 0 || run.Row >= h)
            continue;
        const int first = std::max(run.First, 0);
        const int last = std::min(run.Last, w - 1);
        uchar *p = bits + stride * run.Row + 3 * first;
        int i = first;
        for (; i + PixelPattern::Block - 1 <= last; i += PixelPattern::Block, p += 3 * PixelPattern::Block)
            brush.PutBlockAt(p);
        for (; i <= last; ++i, p += 3)
            brush.PutAt(p);
    }
}
