/*
 * Resizes 24-bit RGB pictures in two separable passes, columns first into an intermediate picture
 * of target width and source height, then rows. ResampleTo checks the request, allocates the
 * target and hands over to Resample, which picks an implementation. WeightAt supplies the weights
 * for both implementations as integers in which 256 stands for 1.0. The table route packs them
 * into 16-bit tables for the portable or SIMD passes; when a table cannot be built it reports
 * false before touching the target, and the slower reference route draws the picture from
 * contributor lists instead.
 */
#include "imaging/Resampler.h"

#include "common/BarwikiError.h"
#include "common/Texts.h"
#include "imaging/ResamplerPasses.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <numbers>

// This file is compiled with -ffp-contract=off: a fused multiply-add in the
// kernels or in the weight arithmetic would change some weights by one and so
// some thumbnail bytes. Every float32 below is deliberate (see Resampler.h).

namespace {

float F32(double v)
{
    return static_cast<float>(v);
}

// sin(y) / y with y = pi * x rounded to float32; the quotient stays in double
// until the kernel rounds its result.
double Sinc(float x)
{
    // The limit at zero has to be given by hand, since the quotient would be 0 / 0 and the NaN
    // would spread into the weight.
    if (x == 0.0f)
        return 1.0;
    const float y = F32(std::numbers::pi * static_cast<double>(x));
    return std::sin(static_cast<double>(y)) / static_cast<double>(y);
}

QString ResizeRefusal(const QString &reason)
{
    return Texts::CannotResize.arg(reason);
}

[[noreturn]] void ThrowOutOfMemory()
{
    throw BarwikiError(ResizeRefusal(Texts::ResizeOutOfMemory));
}

// A window wider than this many source pixels on each side only arises from an
// absurd support; it is refused instead of spending minutes on zero weights.
constexpr double MaxWindowWidth = 16.0 * 1024 * 1024;
// A contributor set starts with at most this many places and grows past it.
// The real number of non-zero weights is small: every kernel is zero beyond 3
// and all weights round to 0 once the scale drops below 1/512, so at most about
// 3 * 2 * 512 of them; the cap only matters for absurd supports.
constexpr double MaxInitialCapacity = 8192.0;

// Geometry of one axis. AxisGeometry fills it after checking its inputs, so the builders below
// rely on N and M being at least 1 and on Scale and Width being finite.
struct AxisSpan
{
    int N = 0;           // source length
    int M = 0;           // destination length
    float Scale = 0.0f;  // s
    bool Reduce = false; // s < 1: widened window, weights scaled by s
    float Width = 0.0f;  // half-width of the window in source pixels
    // Initial places per destination pixel in BuildList, not a limit.
    std::size_t Capacity = 0;
};

// Turns lengths, scale and support into a window. Example: N = 100, M = 50 gives s = 49/99, about
// 0.495; support 3 widens to about 6.06 source pixels on each side, and the capacity is
// trunc(13.12) = 13.
AxisSpan AxisGeometry(int N, int M, float s, float Support)
{
    if (N < 1 || M < 1)
        throw BarwikiError(ResizeRefusal(Texts::ResizeEmptyPicture));
    // Written as a negated comparison so that NaN is refused too. A scale of 0 arrives here when
    // several pixels are to shrink to one, because AxisScale then computes 0 / (N - 1).
    if (!(s > 0.0f) || !std::isfinite(s))
        throw BarwikiError(ResizeRefusal(Texts::ResizeLineToOnePixel.arg(N)));
    if (!(Support >= 0.0f) || !std::isfinite(Support))
        throw BarwikiError(ResizeRefusal(Texts::ResizeBadSupport));

    AxisSpan g;
    g.N = N;
    g.M = M;
    g.Scale = s;
    g.Reduce = s < 1.0f;
    g.Width = g.Reduce ? F32(static_cast<double>(Support) / static_cast<double>(s)) : Support;
    // Dividing by a tiny scale can overflow float32 to infinity, so the width is checked again
    // after the division.
    if (!std::isfinite(g.Width) || g.Width > MaxWindowWidth)
        throw BarwikiError(ResizeRefusal(Texts::ResizeBadSupport));
    const double capacity = std::trunc(2.0 * static_cast<double>(g.Width) + 1.0);
    // The cap is applied while the value is still a double, before the conversion to an integer.
    g.Capacity = static_cast<std::size_t>(std::min(capacity, MaxInitialCapacity));
    return g;
}

// Position of destination pixel i on the source axis. With N = 5 and M = 9 the scale is 2, so
// pixel 3 lies at 1.5, halfway between source pixels 1 and 2, and pixel 8 lies at 4, the last
// source pixel.
float Centre(const AxisSpan &g, int i)
{
    return F32(static_cast<double>(i) / static_cast<double>(g.Scale));
}

// Weight of source index j in 1/256 units. When reducing, the distance is multiplied by the scale
// to stretch the kernel, and the result is multiplied by it again to keep the total near 256.
// Example: triangle kernel, s = 0.5, centre 2: j = 1 has argument 0.5 and weight 0.5 * 0.5 * 256 =
// 64, j = 2 gets 128 and j = 3 gets 64, which add up to 256.
std::int32_t WeightAt(const AxisSpan &g, FilterFunction Filter, float centre, std::int64_t j)
{
    double value;
    if (g.Reduce) {
        const float argument = F32((static_cast<double>(centre) - static_cast<double>(j))
                                   * static_cast<double>(g.Scale));
        value = static_cast<double>(Filter(argument)) * static_cast<double>(g.Scale) * 256.0;
    } else {
        const float argument = F32(static_cast<double>(centre) - static_cast<double>(j));
        value = static_cast<double>(Filter(argument)) * 256.0;
    }
    // Ties to even: the default rounding mode, which nothing here changes.
    const double rounded = std::nearbyint(value);
    // The table's kernels stay within [-1, 1]; anything far outside (or NaN)
    // is a broken kernel, not a picture problem.
    if (!(std::fabs(rounded) <= 1.0e6))
        throw BarwikiError(ResizeRefusal(Texts::ResizeBadFilter));
    // The bound above keeps this conversion within int32.
    return static_cast<std::int32_t>(rounded);
}

// Calls visit(j, weight) for every source index j of the window of
// destination pixel i, in increasing order, zero weights included.
template <typename Visit>
void VisitWindow(const AxisSpan &g, FilterFunction Filter, int i, Visit &&visit)
{
    const float centre = Centre(g, i);
    // Both ends are rounded outwards, so the window may include places where the kernel is already
    // zero. Indices can be negative or beyond the last source pixel; the visitors deal with that.
    const auto left = static_cast<std::int64_t>(
        std::floor(static_cast<double>(centre) - static_cast<double>(g.Width)));
    const auto right = static_cast<std::int64_t>(
        std::ceil(static_cast<double>(centre) + static_cast<double>(g.Width)));
    for (std::int64_t j = left; j <= right; ++j)
        visit(j, WeightAt(g, Filter, centre, j));
}

// Builds one contributor set per destination pixel. Only the first Count places of a set are
// valid, as the vector is sized ahead and usually longer. Zero weights are dropped, and two
// indices that mirror onto the same source pixel stay separate items.
TContributorList BuildList(const AxisSpan &g, FilterFunction Filter)
{
    TContributorList list(static_cast<std::size_t>(g.M));
    for (int i = 0; i < g.M; ++i) {
        TContributorEntry &entry = list[static_cast<std::size_t>(i)];
        entry.Count = 0;
        entry.Contributors.resize(g.Capacity);
        VisitWindow(g, Filter, i, [&](std::int64_t j, std::int32_t w) {
            if (w == 0)
                return;
            auto &items = entry.Contributors;
            if (static_cast<std::size_t>(entry.Count) == items.size())
                items.resize(std::max<std::size_t>(2 * items.size(), 4));
            // The index is mirrored before it is stored, so users of the list can read the source
            // line with it directly.
            items[static_cast<std::size_t>(entry.Count)] = {w, MirrorPixel(j, g.N)};
            ++entry.Count;
        });
    }
    return list;
}

// The most an int32 sum may reach: the sum of |weights| times 255.
bool SumsFitInt32(std::int64_t absoluteWeightSum)
{
    // 255 is the largest channel value. The biggest total that passes is 8421504, since 8421504 *
    // 255 = 2147483520 still fits.
    return absoluteWeightSum * 255 <= std::numeric_limits<std::int32_t>::max();
}

bool FitsInt16(std::int32_t w)
{
    return w >= std::numeric_limits<std::int16_t>::min()
           && w <= std::numeric_limits<std::int16_t>::max();
}

using namespace ResamplerPasses;

// The padded windows of the horizontal axis; false when a weight does not fit
// the 16-bit lanes (never for the table's kernels, whose weights stay within
// +-256).
bool BuildHorizontalTable(const AxisSpan &g, FilterFunction Filter, HorizontalTable &table)
{
    // One trimmed window per destination pixel. A first loop collects them all, because the common
    // row length and the padding depend on the longest and the outermost window; only then can the
    // table be laid out.
    struct KernelWindow
    {
        // Unmirrored source index, which may be negative. Mirroring happens once, through
        // SourceOf.
        std::int64_t First = 0;
        std::vector<std::int32_t> Weights;  // from First to the last non-zero weight
    };
    std::vector<KernelWindow> windows(static_cast<std::size_t>(g.M));
    std::int64_t longest = 1;
    std::int64_t minFirst = 0;
    std::int64_t maxFirst = 0;
    bool anyWindow = false;
    for (int i = 0; i < g.M; ++i) {
        KernelWindow &window = windows[static_cast<std::size_t>(i)];
        std::int64_t absoluteSum = 0;
        bool started = false;
        std::size_t pendingZeros = 0;  // zeros kept only when a non-zero weight follows
        VisitWindow(g, Filter, i, [&](std::int64_t j, std::int32_t w) {
            if (w == 0) {
                // Zeros before the first real weight are skipped, but zeros between weights must
                // be kept because a weight's place in the row determines its source pixel.
                // Example: 0, -5, 0, 130, 0 is stored as -5, 0, 130 with First at the -5; the last
                // zero stays pending and is never written.
                pendingZeros += started ? 1 : 0;
                return;
            }
            if (!started) {
                started = true;
                window.First = j;
            }
            window.Weights.insert(window.Weights.end(), pendingZeros, 0);
            pendingZeros = 0;
            window.Weights.push_back(w);
            absoluteSum += std::abs(w);
        });
        // Bounding the sum of absolute weights also covers every partial sum, in whatever order
        // the products are added.
        if (!SumsFitInt32(absoluteSum))
            return false;
        for (std::int32_t w : window.Weights)
            if (!FitsInt16(w))
                return false;
        if (!started)
            continue;  // no contributor at all: a window of zeros anywhere
        longest = std::max<std::int64_t>(longest, static_cast<std::int64_t>(window.Weights.size()));
        // The first window found replaces the initial 0, so that 0 does not count as a window
        // start.
        minFirst = anyWindow ? std::min(minFirst, window.First) : window.First;
        maxFirst = anyWindow ? std::max(maxFirst, window.First) : window.First;
        anyWindow = true;
    }
    // All rows get the same length, the longest window rounded up to a multiple of TapStep.
    const std::int64_t taps = (longest + TapStep - 1) / TapStep * TapStep;
    // Shifts all window starts to 0 or above: with a leftmost start of -3, three places are added
    // in front.
    const std::int64_t padLeft = std::max<std::int64_t>(0, -minFirst);
    // The padded line must hold the whole source and also a full row of taps from the rightmost
    // start, including the zero taps, so that no read runs past its end. Starts count as at least
    // 0 because empty windows keep Start 0.
    const std::int64_t paddedLength =
        padLeft + std::max<std::int64_t>(g.N, std::max<std::int64_t>(maxFirst, 0) + taps);
    // Returning false sends Resample to the reference route; passing this test keeps the
    // conversions to int below in range.
    if (paddedLength > std::numeric_limits<std::int32_t>::max() / 4)
        return false;

    table.Taps = static_cast<int>(taps);
    table.PadLeft = static_cast<int>(padLeft);
    table.PaddedLength = static_cast<int>(paddedLength);
    table.Start.assign(static_cast<std::size_t>(g.M), 0);
    // Zero-filled, so taps beyond a window's own weights add nothing to the sum.
    table.Weights.assign(static_cast<std::size_t>(g.M) * static_cast<std::size_t>(taps), 0);
    for (int i = 0; i < g.M; ++i) {
        const KernelWindow &window = windows[static_cast<std::size_t>(i)];
        if (window.Weights.empty())
            continue;
        table.Start[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(window.First + padLeft);
        std::int16_t *row = &table.Weights[static_cast<std::size_t>(i) * static_cast<std::size_t>(taps)];
        for (std::size_t t = 0; t < window.Weights.size(); ++t)
            row[t] = static_cast<std::int16_t>(window.Weights[t]);
    }
    table.SourceOf.resize(static_cast<std::size_t>(paddedLength));
    // Resolves both picture edges in advance. With N = 10 and padLeft = 3, place 0 stands for
    // index -3 and takes pixel 3, while place 13 stands for index 10 and takes pixel 9.
    for (std::int64_t k = 0; k < paddedLength; ++k)
        table.SourceOf[static_cast<std::size_t>(k)] = MirrorPixel(k - padLeft, g.N);
    return true;
}

// Flattens the list into pairs of rows with one packed weight word per pair. Destination row i
// owns Rows from First[i] up to First[i + 1], and its weight words start at half that index. Rows
// and WeightPairs are appended to, so the table must come in empty.
bool BuildVerticalTable(const TContributorList &list, VerticalTable &table)
{
    table.First.assign(1, 0);
    for (const TContributorEntry &entry : list) {
        std::int64_t absoluteSum = 0;
        for (std::int32_t k = 0; k < entry.Count; ++k) {
            const TPixelWeight &item = entry.Contributors[static_cast<std::size_t>(k)];
            if (!FitsInt16(item.Weight))
                return false;
            absoluteSum += std::abs(item.Weight);
        }
        if (!SumsFitInt32(absoluteSum))
            return false;
        for (std::int32_t k = 0; k < entry.Count; k += 2) {
            const TPixelWeight &a = entry.Contributors[static_cast<std::size_t>(k)];
            const bool paired = k + 1 < entry.Count;
            // An odd last item is paired with its own row at weight 0, so the second index is
            // valid and adds nothing.
            const TPixelWeight b = paired ? entry.Contributors[static_cast<std::size_t>(k + 1)]
                                          : TPixelWeight{0, a.Pixel};
            table.Rows.push_back(a.Pixel);
            table.Rows.push_back(b.Pixel);
            // The first weight goes into the low half, the second into the high half. Going
            // through uint16 stops the sign bits of a negative first weight from overwriting the
            // second: -5 and 130 become 0x0082FFFB.
            const auto packed = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(b.Weight)) << 16)
                                | static_cast<std::uint16_t>(a.Weight);
            table.WeightPairs.push_back(static_cast<std::int32_t>(packed));
        }
        table.First.push_back(static_cast<std::int32_t>(table.Rows.size()));
    }
    return true;
}

// Plain route that works pixel by pixel from contributor lists, with no 16-bit limit on the
// weights. The result of the horizontal pass is cut to bytes before the vertical pass reads it, so
// swapping the passes could change the output.
void ResampleReference(FilterFunction Filter, const QImage &Src, QImage &Dst, float Support)
{
    const int SrcW = Src.width();
    const int SrcH = Src.height();
    const int DstW = Dst.width();
    const int DstH = Dst.height();

    QImage work(DstW, SrcH, QImage::Format_RGB888);
    if (work.isNull())
        ThrowOutOfMemory();
    const float xs = AxisScale(SrcW, DstW);
    const float ys = AxisScale(SrcH, DstH);

    ChannelBuffers buffers;
    {
        // The inner scope frees the horizontal list before the vertical one is built.
        const TContributorList list = BuildContributors(SrcW, DstW, xs, Filter, Support);
        for (int y = 0; y < SrcH; ++y) {
            UnpackLine(SrcW, Src.constScanLine(y), 3, buffers);
            std::uint8_t *out = work.scanLine(y);
            for (int x = 0; x < DstW; ++x) {
                const auto pixel = ApplyContributors(list[static_cast<std::size_t>(x)], buffers);
                std::memcpy(out + 3 * static_cast<std::ptrdiff_t>(x), pixel.data(), 3);
            }
        }
    }

    const TContributorList list = BuildContributors(SrcH, DstH, ys, Filter, Support);
    const std::uint8_t *workBits = work.constBits();
    // QImage pads its lines to 4-byte boundaries, so moving down one row takes the stride, not 3 *
    // width.
    const std::ptrdiff_t workStride = work.bytesPerLine();
    std::uint8_t *dstBits = Dst.bits();
    const std::ptrdiff_t dstStride = Dst.bytesPerLine();
    for (int x = 0; x < DstW; ++x) {
        // Reads a column with the same function as a line, by stepping a whole stride per pixel.
        UnpackLine(SrcH, workBits + 3 * static_cast<std::ptrdiff_t>(x), workStride, buffers);
        for (int y = 0; y < DstH; ++y) {
            const auto pixel = ApplyContributors(list[static_cast<std::size_t>(y)], buffers);
            std::memcpy(dstBits + y * dstStride + 3 * static_cast<std::ptrdiff_t>(x), pixel.data(), 3);
        }
    }
}

// Table route, shared by the portable and SIMD passes given as function pointers. It returns false
// only before either pass has run, so Dst is still untouched when the caller falls back.
bool ResampleTables(FilterFunction Filter, const QImage &Src, QImage &Dst, float Support,
                    HorizontalPass horizontal, VerticalPass vertical)
{
    const int SrcW = Src.width();
    const int SrcH = Src.height();
    const int DstW = Dst.width();
    const int DstH = Dst.height();

    HorizontalTable htable;
    VerticalTable vtable;
    const AxisSpan hg = AxisGeometry(SrcW, DstW, AxisScale(SrcW, DstW), Support);
    if (!BuildHorizontalTable(hg, Filter, htable))
        return false;
    const TContributorList vlist =
        BuildContributors(SrcH, DstH, AxisScale(SrcH, DstH), Filter, Support);
    if (!BuildVerticalTable(vlist, vtable))
        return false;

    WorkBuffer work;
    work.Width = DstW;
    work.Height = SrcH;
    // The extra byte means that every row keeps at least one byte after its last pixel, even when
    // 3 * DstW is already a multiple of RowStep.
    const std::ptrdiff_t rowBytes = 3 * static_cast<std::ptrdiff_t>(DstW) + 1;
    work.Stride = (rowBytes + RowStep - 1) / RowStep * RowStep;
    work.Bytes.resize(static_cast<std::size_t>(work.Stride) * static_cast<std::size_t>(SrcH));

    // Fills the work buffer that the vertical pass reads, so this call has to come first.
    horizontal(htable, Src.constBits(), Src.bytesPerLine(), SrcW, SrcH, work);
    vertical(vtable, work, Dst.bits(), Dst.bytesPerLine(), DstH);
    return true;
}

ResamplePath FastestPath()
{
#ifdef BARWIKI_RESAMPLER_X86
    return ResamplePathAvailable(ResamplePath::Avx2) ? ResamplePath::Avx2 : ResamplePath::Sse2;
#else
    return ResamplePath::Portable;
#endif
}

}  // namespace

// Open on one side, so a centre exactly between two pixels picks one of them: at 1.5, pixel 1 has
// argument 0.5 and counts, pixel 2 has -0.5 and does not. Closing both ends would double the
// brightness there.
float BoxFilter(float x)
{
    return (x > -0.5f && x <= 0.5f) ? 1.0f : 0.0f;
}

float TriangleFilter(float x)
{
    const float a = std::fabs(x);
    return a < 1.0f ? F32(1.0 - static_cast<double>(a)) : 0.0f;
}

// Cubic that falls smoothly from 1 at the centre to 0 at distance 1, passing 0.5 at distance 0.5.
float HermiteFilter(float x)
{
    const double a = std::fabs(x);
    return a < 1.0 ? F32((2.0 * a - 3.0) * (a * a) + 1.0) : 0.0f;
}

// Quadratic B-spline. Its two pieces meet at distance 0.5 with the value 0.5. The peak is only
// 0.75, so it softens a picture even at unchanged size.
float BellFilter(float x)
{
    const float a = std::fabs(x);
    const double ad = a;
    if (a < 0.5f)
        return F32(0.75 - ad * ad);
    if (a < 1.5f) {
        const double t = F32(ad - 1.5);
        return F32(0.5 * (t * t));
    }
    return 0.0f;
}

// Cubic B-spline with a peak of 2/3; both pieces give 1/6 at distance 1.
float SplineFilter(float x)
{
    const float a = std::fabs(x);
    const double ad = a;
    const double a2 = F32(ad * ad);
    if (a < 1.0f)
        return F32(0.5 * (a2 * ad) - a2 + 2.0 / 3.0);
    if (a < 2.0f) {
        const double t = F32(2.0 - ad);
        return F32(t * t * t / 6.0);
    }
    return 0.0f;
}

// Sinc windowed by a sinc three times as wide. It is negative between 1 and 2, so sums can leave
// the byte range and need the clamping in ApplyContributors.
float Lanczos3Filter(float x)
{
    const float a = std::fabs(x);
    if (a < 3.0f)
        return F32(Sinc(a) * Sinc(F32(static_cast<double>(a) / 3.0)));
    return 0.0f;
}

// Mitchell-Netravali cubic with B = C = 1/3. Both pieces give 1/18 at distance 1, and the outer
// one dips below zero, to about -0.035 at 1.5.
float MitchellFilter(float x)
{
    const float a = std::fabs(x);
    const double ad = a;
    const double a2 = F32(ad * ad);
    if (a < 1.0f) {
        const double p = F32(7.0 * (a2 * ad) - 12.0 * a2 + 16.0 / 3.0);
        return F32(p / 6.0);
    }
    if (a < 2.0f) {
        const double p = F32(-(7.0 / 3.0) * (a2 * ad) + 12.0 * a2 - 20.0 * ad + 32.0 / 3.0);
        return F32(p / 6.0);
    }
    return 0.0f;
}

// ResampleTo uses the caller's filter number as an index here, so reordering entries changes what
// existing numbers select. The second value is the distance beyond which the kernel is zero, used
// as the default support.
const std::array<FilterEntry, 7> FilterTable = {{
    {BoxFilter, 0.5f},
    {TriangleFilter, 1.0f},
    {HermiteFilter, 1.0f},
    {BellFilter, 1.5f},
    {SplineFilter, 2.0f},
    {Lanczos3Filter, 3.0f},
    {MitchellFilter, 2.0f},
}};

// Scale that puts the first and last pixels of both lengths on top of each other: 5 to 9 pixels
// gives 8 / 4 = 2. A single source pixel has no such spacing and would divide by zero, so the
// target length is used instead.
float AxisScale(int N, int M)
{
    if (N == 1)
        return F32(static_cast<double>(M));
    return F32(static_cast<double>(M - 1) / static_cast<double>(N - 1));
}

// Reflects an index outside the line back into it. The two edges differ: on the left pixel 0 is
// not repeated (-1 gives 1), on the right the last pixel is (with N = 10, 10 gives 9 and 11 gives
// 8).
std::int32_t MirrorPixel(std::int64_t j, int N)
{
    if (j < 0)
        j = -j;
    else if (j >= N)
        j = 2 * static_cast<std::int64_t>(N) - 1 - j;
    // One reflection is not enough when the window is wider than the line: with N = 3, index -5
    // becomes 5 and is held at 2.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(j, 0, N - 1));
}

TContributorList BuildContributors(int N, int M, float s, FilterFunction Filter, float Support)
{
    return BuildList(AxisGeometry(N, M, s, Support), Filter);
}

// Splits count pixels into three channel buffers. A step of 3 bytes reads along a line, a step of
// one stride reads down a column.
void UnpackLine(int count, const std::uint8_t *first, std::ptrdiff_t stepBytes,
                ChannelBuffers &buffers)
{
    for (auto &buffer : buffers)
        buffer.resize(static_cast<std::size_t>(count));
    const std::uint8_t *p = first;
    for (int k = 0; k < count; ++k, p += stepBytes) {
        buffers[0][static_cast<std::size_t>(k)] = p[0];
        buffers[1][static_cast<std::size_t>(k)] = p[1];
        buffers[2][static_cast<std::size_t>(k)] = p[2];
    }
}

// Weighted sum per channel, divided by the fixed 256 and not by the actual weight total, so
// rounded weights that miss 256 shift the brightness slightly. Example: weights 64, 128, 64 on 10,
// 20, 40 give 5760 / 256 = 22.
std::array<std::uint8_t, 3> ApplyContributors(const TContributorEntry &entry,
                                              const ChannelBuffers &buffers)
{
    std::array<std::uint8_t, 3> pixel{};
    for (std::size_t c = 0; c < 3; ++c) {
        // The table's kernels keep every sum far inside int32 (|weight| <= 256
        // and few of them); 64 bits only make a broken kernel harmless.
        std::int64_t sum = 0;
        for (std::int32_t k = 0; k < entry.Count; ++k) {
            const TPixelWeight &item = entry.Contributors[static_cast<std::size_t>(k)];
            sum += static_cast<std::int64_t>(item.Weight)
                   * buffers[c][static_cast<std::size_t>(item.Pixel)];
        }
        // Integer division truncates toward zero (-10 / 256 = 0).
        const std::int64_t value = sum / 256;
        // Limiting to -1..256 first makes the narrowing to int32 lossless while still marking
        // values as too low or too high for ClampByte.
        pixel[c] = ClampByte(static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -1, 256)));
    }
    return pixel;
}

bool ResamplePathAvailable(ResamplePath path)
{
    switch (path) {
    case ResamplePath::Automatic:
    case ResamplePath::Reference:
    case ResamplePath::Portable:
        return true;
    case ResamplePath::Sse2:
#ifdef BARWIKI_RESAMPLER_X86
        // Depends on the build alone, whereas AVX2 is also looked up on the running processor.
        return true;
#else
        return false;
#endif
    case ResamplePath::Avx2:
#ifdef BARWIKI_RESAMPLER_X86
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
    return false;
}

// Dst must already be allocated at the target size, because its width and height determine the
// scales. An explicitly requested path that this build or processor lacks is replaced by the
// portable one.
void Resample(FilterFunction Filter, const QImage &Src, QImage &Dst, float Support,
              ResamplePath path)
{
    if (Src.isNull() || Dst.isNull())
        throw BarwikiError(ResizeRefusal(Texts::ResizeEmptyPicture));
    if (Src.format() != QImage::Format_RGB888 || Dst.format() != QImage::Format_RGB888)
        throw BarwikiError(ResizeRefusal(Texts::ResizeNot24Bit));
    if (path == ResamplePath::Automatic)
        path = FastestPath();
    if (!ResamplePathAvailable(path))
        path = ResamplePath::Portable;

    try {
        bool done = false;
        switch (path) {
        case ResamplePath::Automatic:
        // Leaves done false, which leads to the reference route below.
        case ResamplePath::Reference:
            break;
        case ResamplePath::Portable:
            done = ResampleTables(Filter, Src, Dst, Support, HorizontalPortable, VerticalPortable);
            break;
#ifdef BARWIKI_RESAMPLER_X86
        case ResamplePath::Sse2:
            done = ResampleTables(Filter, Src, Dst, Support, HorizontalSse2, VerticalSse2);
            break;
        case ResamplePath::Avx2:
            done = ResampleTables(Filter, Src, Dst, Support, HorizontalAvx2, VerticalAvx2);
            break;
#else
        case ResamplePath::Sse2:
        case ResamplePath::Avx2:
            break;
#endif
        }
        if (!done)
            ResampleReference(Filter, Src, Dst, Support);
    } catch (const std::bad_alloc &) {
        // Vectors in the builders report exhausted memory as bad_alloc; callers get the same
        // BarwikiError as for a failed QImage allocation.
        ThrowOutOfMemory();
    }
}

// Entry point that selects the kernel by number. A Support of 0 means the kernel's own default;
// other values replace it.
void ResampleTo(int NewWidth, int NewHeight, std::uint8_t FilterIndex, float Support,
                const QImage &Src, QImage &Dst)
{
    if (FilterIndex >= FilterTable.size())
        throw BarwikiError(ResizeRefusal(Texts::ResizeUnknownFilter.arg(FilterIndex)));
    if (Src.isNull() || Src.width() < 1 || Src.height() < 1)
        throw BarwikiError(ResizeRefusal(Texts::ResizeEmptySource));
    if (NewWidth < 1 || NewHeight < 1)
        throw BarwikiError(ResizeRefusal(Texts::ResizeEmptyTarget.arg(NewWidth).arg(NewHeight)));
    // Several pixels cannot shrink to one, as the scale would be 0, but an axis that is already
    // one pixel long may stay so.
    if ((Src.width() > 1 && NewWidth == 1) || (Src.height() > 1 && NewHeight == 1))
        throw BarwikiError(ResizeRefusal(
            Texts::ResizeToOnePixel.arg(Src.width()).arg(Src.height()).arg(NewWidth).arg(NewHeight)));
    const FilterEntry &entry = FilterTable[FilterIndex];
    if (Support == 0.0f)
        Support = entry.Support;
    // Everything that can be refused is refused before Dst is touched.
    AxisGeometry(Src.width(), NewWidth, AxisScale(Src.width(), NewWidth), Support);
    // Called only for the exceptions it throws; the geometry is computed again when the weights
    // are built.
    AxisGeometry(Src.height(), NewHeight, AxisScale(Src.height(), NewHeight), Support);

    // A copy (shared, not duplicated) keeps the source alive when Src and Dst
    // are the same object.
    const QImage source =
        Src.format() == QImage::Format_RGB888 ? Src : Src.convertToFormat(QImage::Format_RGB888);
    if (source.isNull())
        ThrowOutOfMemory();

    // Drops Dst's hold on its old pixels before the new ones are allocated. If Src is the same
    // object it is now null as well, so only source may be read from here on.
    Dst = QImage();
    Dst = QImage(NewWidth, NewHeight, QImage::Format_RGB888);
    if (Dst.isNull())
        ThrowOutOfMemory();
    Dst.fill(Qt::white);
    Resample(entry.Filter, source, Dst, Support);
}
