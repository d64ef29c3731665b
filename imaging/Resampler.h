#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <vector>

// Filtered resizing of 24-bit pictures: a horizontal pass from the source into
// a work bitmap (destination width x source height), then a vertical pass into
// the destination. Every output channel is an integer dot product of source
// channels with fixed-point weights (filter value x 256, rounded, not
// normalised), divided by 256 with truncation and clamped to 0..255. The
// thumbnails depend on these exact bytes, so the float32 steps, the rounding
// and the edge mirroring below are deliberate and must not be "improved".

// A filter kernel: maps a float32 argument to a float32 value.
using FilterFunction = float (*)(float);

float BoxFilter(float x);       // 1 for -0.5 < x <= 0.5
float TriangleFilter(float x);  // 1 - |x| inside |x| < 1
float HermiteFilter(float x);   // (2a - 3) a^2 + 1 inside a < 1
float BellFilter(float x);      // quadratic pieces inside a < 1.5
float SplineFilter(float x);    // cubic B-spline inside a < 2
float Lanczos3Filter(float x);  // sinc(a) sinc(a / 3) inside a < 3
float MitchellFilter(float x);  // Mitchell-Netravali, B = C = 1/3, inside a < 2

struct FilterEntry
{
    FilterFunction Filter;
    float Support;  // default support width; the kernel is zero at and beyond it
};

// Indexed by the FilterIndex of ResampleTo: Box, Triangle, Hermite, Bell,
// B-spline, Lanczos3, Mitchell.
extern const std::array<FilterEntry, 7> FilterTable;

// One contributor of a destination pixel.
struct TPixelWeight
{
    std::int32_t Weight;  // filter value x 256, rounded to nearest, ties to even
    std::int32_t Pixel;   // source index along the axis, after edge mirroring
};

using TContributors = std::vector<TPixelWeight>;

// Contributor set of one destination pixel. Contributors.size() is the
// capacity; only the first Count items are meaningful.
struct TContributorEntry
{
    std::int32_t Count = 0;
    TContributors Contributors;
};

// One entry per destination column (horizontal) or row (vertical).
using TContributorList = std::vector<TContributorEntry>;

// Scale of an axis of source length N and destination length M, as float32:
// M / N when N = 1, else (M - 1) / (N - 1), so that the end pixels of both
// lines coincide.
[[nodiscard]] float AxisScale(int N, int M);

// Edge mirroring of a source index j on a line of length N: -j below 0,
// 2N - 1 - j at or beyond N (the left edge pixel is not repeated, the right one
// is). An index still outside 0..N-1 after that one reflection (lines shorter
// than the filter's reach) is clamped into the line.
[[nodiscard]] std::int32_t MirrorPixel(std::int64_t j, int N);

// The contributor sets of the M destination pixels of an axis with source
// length N and scale s. Zero weights are left out. A set whose capacity
// Trunc(2 * width + 1) turns out too small (a support below the kernel's
// reach) grows. Throws BarwikiError for a scale or support that cannot give a
// meaningful window.
[[nodiscard]] TContributorList BuildContributors(int N, int M, float s, FilterFunction Filter, float Support);

// 0 below 0, 255 above 255, v otherwise.
[[nodiscard]] inline std::uint8_t ClampByte(std::int32_t v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<std::uint8_t>(v));
}

// One unpacked source line, one int32 buffer per channel (in the bitmap's own
// byte order).
using ChannelBuffers = std::array<std::vector<std::int32_t>, 3>;

// Copies count pixels of 3 bytes, the first at first and each next one
// stepBytes further, into the three channel buffers (resized to count).
void UnpackLine(int count, const std::uint8_t *first, std::ptrdiff_t stepBytes,
                ChannelBuffers &buffers);

// One output pixel (three channels): for each channel the sum of the first
// Count weights times the buffered channel values, divided by 256 with
// truncation toward zero, then ClampByte.
[[nodiscard]] std::array<std::uint8_t, 3> ApplyContributors(const TContributorEntry &entry,
                                                            const ChannelBuffers &buffers);

// How Resample computes. All give the same bytes; Reference follows the
// algorithm step by step with int32 channel buffers and a QImage work bitmap,
// the others run the same arithmetic over precomputed, zero-padded weight
// windows. Automatic picks the fastest one this processor supports.
enum class ResamplePath
{
    Automatic,
    Reference,
    Portable,  // plain C++ over the padded windows
    Sse2,      // x86-64 only
    Avx2,      // x86-64 with AVX2, checked at run time
};

[[nodiscard]] bool ResamplePathAvailable(ResamplePath path);

// Src and Dst are Format_RGB888 and at least 1 x 1; Dst already has its final
// size. Writes every pixel of Dst; Src is only read. Src and Dst must be
// different images.
void Resample(FilterFunction Filter, const QImage &Src, QImage &Dst, float Support,
              ResamplePath path = ResamplePath::Automatic);

// Resizes the 24-bit picture Src into Dst (made 24-bit, NewWidth x NewHeight)
// with filter FilterIndex (0..6) of the filter table; Support 0.0 means the
// filter's default support. Src may be of another format (it is converted
// first) and may be the same object as Dst. Throws BarwikiError for an empty
// source or destination, a FilterIndex above 6, a support that is negative or
// not finite, and for shrinking a line of several pixels to a single pixel.
void ResampleTo(int NewWidth, int NewHeight, std::uint8_t FilterIndex, float Support,
                const QImage &Src, QImage &Dst);
