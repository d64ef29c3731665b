#pragma once

// Internal to the resampler: the precomputed weight tables of the fast paths
// and the passes that run over them. Not for use outside imaging/.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ResamplerPasses {

// Window lengths are padded to a multiple of this many taps, so every vector
// loop runs whole steps (16 int16 lanes is one AVX2 register, two SSE2 ones).
inline constexpr int TapStep = 16;

// Horizontal axis. Every destination column reads Taps consecutive values of a
// mirror-padded copy of the source row, starting at Start[x]; weights that the
// contributor list leaves out are zero here, and every window has the same
// length, so the inner loop has no edge cases.
struct HorizontalTable
{
    int Taps = 0;                        // window length, a multiple of TapStep
    int PaddedLength = 0;                // length of the padded row
    int PadLeft = 0;                     // padded index of source pixel 0
    std::vector<std::int32_t> Start;     // per destination column
    std::vector<std::int16_t> Weights;   // destination columns x Taps
    std::vector<std::int32_t> SourceOf;  // padded index -> source pixel
};

// Vertical axis: per destination row, pairs of (work row, weight), an even
// number of them (a lone last one is paired with a zero weight), so that the
// 16-bit multiply-add instructions take two rows at a time.
struct VerticalTable
{
    std::vector<std::int32_t> First;       // destination rows + 1 offsets into Rows
    std::vector<std::int32_t> Rows;        // work row of each contributor
    std::vector<std::int32_t> WeightPairs; // (weight of row 2k+1) << 16 | (weight of row 2k & 0xFFFF)
};

// The work bitmap of the fast paths: destination width x source height, 3
// bytes a pixel, rows padded so that whole vector steps can be read and a
// 4-byte store at the last pixel stays inside the row.
struct WorkBuffer
{
    int Width = 0;
    int Height = 0;
    std::ptrdiff_t Stride = 0;
    std::vector<std::uint8_t> Bytes;
};

inline constexpr int RowStep = 32;  // row padding of the work buffer, in bytes

// Horizontal pass of one source row range: fills work rows [0, srcH).
using HorizontalPass = void (*)(const HorizontalTable &table, const std::uint8_t *src,
                                 std::ptrdiff_t srcStride, int srcW, int srcH,
                                 WorkBuffer &work);
// Vertical pass: fills destination rows [0, dstH) of width work.Width.
using VerticalPass = void (*)(const VerticalTable &table, const WorkBuffer &work,
                               std::uint8_t *dst, std::ptrdiff_t dstStride, int dstH);

void HorizontalPortable(const HorizontalTable &, const std::uint8_t *, std::ptrdiff_t, int, int,
                        WorkBuffer &);
void VerticalPortable(const VerticalTable &, const WorkBuffer &, std::uint8_t *, std::ptrdiff_t,
                      int);

#if defined(__x86_64__)
#define BARWIKI_RESAMPLER_X86 1
void HorizontalSse2(const HorizontalTable &, const std::uint8_t *, std::ptrdiff_t, int, int,
                    WorkBuffer &);
void VerticalSse2(const VerticalTable &, const WorkBuffer &, std::uint8_t *, std::ptrdiff_t, int);
void HorizontalAvx2(const HorizontalTable &, const std::uint8_t *, std::ptrdiff_t, int, int,
                    WorkBuffer &);
void VerticalAvx2(const VerticalTable &, const WorkBuffer &, std::uint8_t *, std::ptrdiff_t, int);
#endif

// Copies one source row into three int16 channel planes of table.PaddedLength
// values each, mirroring it into the padding.
void UnpackPaddedRow(const HorizontalTable &table, const std::uint8_t *row, int srcW,
                     std::int16_t *r, std::int16_t *g, std::int16_t *b);

}  // namespace ResamplerPasses
