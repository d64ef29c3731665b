/*
 * Runs the two filter passes of a resize over prebuilt weight tables, in plain C++ and, on x86,
 * also with SSE2 and AVX2 instructions. The horizontal pass spreads each source row into three
 * 16-bit channel lines, padded at both ends so that a filter window can run past an edge without a
 * bounds test, and writes clamped pixels to the work buffer. The vertical pass then blends whole
 * work rows two at a time, treating them as plain bytes. The work buffer is all that links the
 * passes, so the horizontal one must have filled it first.
 */
#include "imaging/ResamplerPasses.h"

#include "imaging/Resampler.h"

#include <cstring>

#if defined(BARWIKI_RESAMPLER_X86)
#include <immintrin.h>
#endif

// The passes of the fast paths. They compute exactly what the contributor
// lists describe: the same integer weights (zeros put back, which add
// nothing) times the same channel values, summed in int32. Two facts keep the
// bytes identical to the plain algorithm:
//  - weights are within +-256 and channel values within 0..255, so both fit
//    16-bit lanes and each 16-bit multiply-add is exact in 32 bits;
//  - "divide by 256 truncating, then clamp" equals "shift right by 8, then
//    clamp": for sums >= 0 both are the floor; for negative sums truncation
//    gives a value <= 0 and the shift a value < 0, and both clamp to 0.
// Saturating packs (int32 -> int16 -> uint8) are that same clamp.

namespace ResamplerPasses {

// Fills the three channel lines in three stretches: left padding, the row itself, right padding.
// With PadLeft 2, srcW 5 and PaddedLength 9, entries 2..6 are the row in order, while 0, 1, 7 and
// 8 are fetched through SourceOf. Each output needs room for PaddedLength values, and each padding
// entry of SourceOf must be a pixel index inside the row, because it is used unchecked.
void UnpackPaddedRow(const HorizontalTable &table, const std::uint8_t *row, int srcW,
                     std::int16_t *r, std::int16_t *g, std::int16_t *b)
{
    const int padLeft = table.PadLeft;
    const int middleEnd = padLeft + srcW;
    for (int k = 0; k < padLeft; ++k) {
        const std::uint8_t *p = row + 3 * static_cast<std::ptrdiff_t>(table.SourceOf[static_cast<std::size_t>(k)]);
        r[k] = p[0];
        g[k] = p[1];
        b[k] = p[2];
    }
    // The middle stretch needs no table lookup, since padded entry padLeft + x is simply source
    // pixel x.
    const std::uint8_t *p = row;
    for (int k = padLeft; k < middleEnd; ++k, p += 3) {
        r[k] = p[0];
        g[k] = p[1];
        b[k] = p[2];
    }
    for (int k = middleEnd; k < table.PaddedLength; ++k) {
        const std::uint8_t *q = row + 3 * static_cast<std::ptrdiff_t>(table.SourceOf[static_cast<std::size_t>(k)]);
        r[k] = q[0];
        g[k] = q[1];
        b[k] = q[2];
    }
}

namespace {

// The three padded channel lines of one source row, kept in a single allocation that a pass reuses
// for each row. R, G and B point into Storage, so a copy of this object would still point into the
// buffer of the original.
struct Planes
{
    explicit Planes(int length)
        : Storage(3 * static_cast<std::size_t>(length)),
          R(Storage.data()),
          G(R + length),
          B(G + length)
    {
    }
    // Must stay declared before the pointers: members are initialised in declaration order, and R
    // is taken from Storage.data().
    std::vector<std::int16_t> Storage;
    std::int16_t *R;
    std::int16_t *G;
    std::int16_t *B;
};

// The row offset is computed as ptrdiff_t so that a large bitmap can't overflow int. Stride counts
// bytes and may exceed 3 * Width, which leaves the padding that the vector code reads and writes.
std::uint8_t *WorkRow(WorkBuffer &work, int y)
{
    return work.Bytes.data() + static_cast<std::ptrdiff_t>(y) * work.Stride;
}

const std::uint8_t *WorkRow(const WorkBuffer &work, int y)
{
    return work.Bytes.data() + static_cast<std::ptrdiff_t>(y) * work.Stride;
}

// A pair holds two signed 16-bit weights in one int32. Weights 200 and -8 are stored as
// 0xFFF800C8: the low half gives 200 for the first row of the pair, the high half 0xFFF8 gives -8
// for the second.
std::int16_t LowWeight(std::int32_t pair)
{
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(pair) & 0xFFFFu);
}

// The shift is done on the unsigned value, and the narrowing to int16 then restores the sign of
// the weight.
std::int16_t HighWeight(std::int32_t pair)
{
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(pair) >> 16);
}

}  // namespace

// For each destination pixel, takes the dot product of its Taps weights with a window of the
// padded lines. Weights 64, 128, 64 over values 10, 20, 30 give 640 + 2560 + 1920 = 5120, and 5120
// >> 8 = 20. Any window length works here, unlike in the vector versions.
void HorizontalPortable(const HorizontalTable &table, const std::uint8_t *src,
                        std::ptrdiff_t srcStride, int srcW, int srcH, WorkBuffer &work)
{
    Planes planes(table.PaddedLength);
    const int taps = table.Taps;
    for (int y = 0; y < srcH; ++y) {
        UnpackPaddedRow(table, src + y * srcStride, srcW, planes.R, planes.G, planes.B);
        std::uint8_t *out = WorkRow(work, y);
        for (int x = 0; x < work.Width; ++x) {
            const std::int16_t *w = table.Weights.data() + static_cast<std::ptrdiff_t>(x) * taps;
            // Start counts in padded entries, not source pixels, so Start + Taps must not exceed
            // PaddedLength.
            const std::int32_t start = table.Start[static_cast<std::size_t>(x)];
            const std::int16_t *r = planes.R + start;
            const std::int16_t *g = planes.G + start;
            const std::int16_t *b = planes.B + start;
            std::int32_t sr = 0, sg = 0, sb = 0;
            for (int t = 0; t < taps; ++t) {
                sr += w[t] * r[t];
                sg += w[t] * g[t];
                sb += w[t] * b[t];
            }
            out[3 * x + 0] = ClampByte(sr >> 8);
            out[3 * x + 1] = ClampByte(sg >> 8);
            out[3 * x + 2] = ClampByte(sb >> 8);
        }
    }
}

// Adds up one destination row by running over complete work rows, one pair of contributors at a
// time, instead of gathering a column per pixel. This keeps memory access sequential. Channels
// need no separate handling because byte i of the output depends only on byte i of the work rows.
void VerticalPortable(const VerticalTable &table, const WorkBuffer &work, std::uint8_t *dst,
                      std::ptrdiff_t dstStride, int dstH)
{
    const int rowBytes = 3 * work.Width;
    std::vector<std::int32_t> sums(static_cast<std::size_t>(rowBytes));
    for (int y = 0; y < dstH; ++y) {
        // The sums are reused between rows and must restart at zero. A row with an empty
        // contributor range therefore comes out as all zeros.
        std::fill(sums.begin(), sums.end(), 0);
        // First holds dstH + 1 offsets into Rows, and they must be even because p / 2 picks the
        // weight pair. With First = 0, 4, 6, row 0 uses Rows 0..3 with pairs 0 and 1, and row 1
        // uses Rows 4 and 5 with pair 2. Both rows of a pair are read even if one weight is zero,
        // so both indices must be valid.
        for (std::int32_t p = table.First[static_cast<std::size_t>(y)];
             p < table.First[static_cast<std::size_t>(y) + 1]; p += 2) {
            const std::int32_t pair = table.WeightPairs[static_cast<std::size_t>(p / 2)];
            const std::int32_t wa = LowWeight(pair);
            const std::int32_t wb = HighWeight(pair);
            const std::uint8_t *a = WorkRow(work, table.Rows[static_cast<std::size_t>(p)]);
            const std::uint8_t *b = WorkRow(work, table.Rows[static_cast<std::size_t>(p) + 1]);
            for (int i = 0; i < rowBytes; ++i)
                sums[static_cast<std::size_t>(i)] += wa * a[i] + wb * b[i];
        }
        std::uint8_t *out = dst + y * dstStride;
        for (int i = 0; i < rowBytes; ++i)
            out[i] = ClampByte(sums[static_cast<std::size_t>(i)] >> 8);
    }
}

#if defined(BARWIKI_RESAMPLER_X86)

namespace {

// (r0+r1+r2+r3, g.., b.., 0) from three vectors of four partial sums.
inline __m128i SumChannels(__m128i r, __m128i g, __m128i b)
{
    // Transposes and adds at once, to avoid three separate horizontal sums. The order of the
    // partial sums within a vector doesn't matter, only that each is counted once.
    const __m128i zero = _mm_setzero_si128();
    // Gives r0+r2, g0+g2, r1+r3, g1+g3.
    const __m128i rg = _mm_add_epi32(_mm_unpacklo_epi32(r, g), _mm_unpackhi_epi32(r, g));
    // Gives b0+b2, 0, b1+b3, 0, so the fourth lane of the result stays zero.
    const __m128i b0 = _mm_add_epi32(_mm_unpacklo_epi32(b, zero), _mm_unpackhi_epi32(b, zero));
    return _mm_add_epi32(_mm_unpacklo_epi64(rg, b0), _mm_unpackhi_epi64(rg, b0));
}

// Shift by 8 and clamp the three sums to bytes; writes 4 bytes, the 4th of
// which the next pixel (or the row padding) takes.
inline void StorePixel(std::uint8_t *out, __m128i sums)
{
    // The shift must be arithmetic, so that negative sums stay negative and end up as 0. A sum of
    // 70000 becomes 273 and is packed to 255; a sum of -300 becomes -2 and is packed to 0.
    const __m128i shifted = _mm_srai_epi32(sums, 8);
    const __m128i words = _mm_packs_epi32(shifted, shifted);
    const __m128i bytes = _mm_packus_epi16(words, words);
    const int packed = _mm_cvtsi128_si32(bytes);
    // Pixels must be stored from left to right: the fourth byte is a zero that lands on the first
    // byte of the next pixel, which would be destroyed if it had been written already. The last
    // pixel of a row needs one spare byte after it.
    std::memcpy(out, &packed, 4);
}

// Turns sixteen sums into sixteen bytes in the order s0, s1, s2, s3, with the same shift and clamp
// as StorePixel.
inline __m128i ClampSums(__m128i s0, __m128i s1, __m128i s2, __m128i s3)
{
    const __m128i w01 = _mm_packs_epi32(_mm_srai_epi32(s0, 8), _mm_srai_epi32(s1, 8));
    const __m128i w23 = _mm_packs_epi32(_mm_srai_epi32(s2, 8), _mm_srai_epi32(s3, 8));
    return _mm_packus_epi16(w01, w23);
}

}  // namespace

// Same result as HorizontalPortable, with eight weights per step. Taps must be a multiple of 8;
// otherwise the last step would take in weights of the next pixel and channel values beyond the
// window.
void HorizontalSse2(const HorizontalTable &table, const std::uint8_t *src,
                    std::ptrdiff_t srcStride, int srcW, int srcH, WorkBuffer &work)
{
    Planes planes(table.PaddedLength);
    const int taps = table.Taps;
    for (int y = 0; y < srcH; ++y) {
        UnpackPaddedRow(table, src + y * srcStride, srcW, planes.R, planes.G, planes.B);
        std::uint8_t *out = WorkRow(work, y);
        const std::int16_t *w = table.Weights.data();
        for (int x = 0; x < work.Width; ++x, w += taps) {
            const std::int32_t start = table.Start[static_cast<std::size_t>(x)];
            const std::int16_t *r = planes.R + start;
            const std::int16_t *g = planes.G + start;
            const std::int16_t *b = planes.B + start;
            __m128i sr = _mm_setzero_si128(), sg = sr, sb = sr;
            for (int t = 0; t < taps; t += 8) {
                const __m128i wv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w + t));
                // The multiply-add leaves four sums of two neighbouring products each. They are
                // kept apart during the loop and joined once per pixel by SumChannels.
                sr = _mm_add_epi32(sr, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(r + t)), wv));
                sg = _mm_add_epi32(sg, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(g + t)), wv));
                sb = _mm_add_epi32(sb, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + t)), wv));
            }
            StorePixel(out + 3 * x, SumChannels(sr, sg, sb));
        }
    }
}

// Works in blocks of 16 bytes across the row and runs through all contributors of a block before
// moving on, so the sums stay in registers and no sum buffer is needed.
void VerticalSse2(const VerticalTable &table, const WorkBuffer &work, std::uint8_t *dst,
                  std::ptrdiff_t dstStride, int dstH)
{
    const int rowBytes = 3 * work.Width;
    // Whole blocks overshoot the end of the row: at Width 7 a row has 21 bytes, but 32 are read
    // and written. The overshoot goes into this scratch line, so bytes after the row in dst are
    // not touched. Stride must cover the row length rounded up to a full block.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(work.Stride));
    const __m128i zero = _mm_setzero_si128();
    for (int y = 0; y < dstH; ++y) {
        const std::int32_t first = table.First[static_cast<std::size_t>(y)];
        const std::int32_t last = table.First[static_cast<std::size_t>(y) + 1];
        for (int c = 0; c < rowBytes; c += 16) {
            __m128i s0 = _mm_setzero_si128(), s1 = s0, s2 = s0, s3 = s0;
            for (std::int32_t p = first; p < last; p += 2) {
                const __m128i wp = _mm_set1_epi32(table.WeightPairs[static_cast<std::size_t>(p / 2)]);
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(
                    WorkRow(work, table.Rows[static_cast<std::size_t>(p)]) + c));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(
                    WorkRow(work, table.Rows[static_cast<std::size_t>(p) + 1]) + c));
                const __m128i alo = _mm_unpacklo_epi8(a, zero), ahi = _mm_unpackhi_epi8(a, zero);
                const __m128i blo = _mm_unpacklo_epi8(b, zero), bhi = _mm_unpackhi_epi8(b, zero);
                // Interleaving gives a0, b0, a1, b1 and so on, which the multiply-add turns into
                // wa*a0 + wb*b0 per lane. The first row must come first in the unpack, since its
                // weight is the low half of the pair. s0 to s3 cover bytes 0-3, 4-7, 8-11 and
                // 12-15.
                s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(alo, blo), wp));
                s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(alo, blo), wp));
                s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi16(ahi, bhi), wp));
                s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi16(ahi, bhi), wp));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(line.data() + c), ClampSums(s0, s1, s2, s3));
        }
        std::memcpy(dst + y * dstStride, line.data(), static_cast<std::size_t>(rowBytes));
    }
}

// UnpackPaddedRow with the middle part (the row itself, no mirroring) split
// into channels 16 pixels at a time: three byte shuffles gather each channel
// of 48 bytes, and the 16 bytes widen to 16 int16 values. Reads only the row's
// own 3 * srcW bytes.
__attribute__((target("avx2"))) static void UnpackPaddedRowAvx2(const HorizontalTable &table,
                                                                const std::uint8_t *row, int srcW,
                                                                std::int16_t *r, std::int16_t *g,
                                                                std::int16_t *b)
{
    const int padLeft = table.PadLeft;
    for (int k = 0; k < padLeft; ++k) {
        const std::uint8_t *p = row + 3 * static_cast<std::ptrdiff_t>(table.SourceOf[static_cast<std::size_t>(k)]);
        r[k] = p[0];
        g[k] = p[1];
        b[k] = p[2];
    }
    // Byte k of a block of 16 pixels is channel k % 3 of pixel k / 3; -1 gives 0.
    const __m128i r0 = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    // The second load starts at block byte 16, so its byte 2 is block byte 18, channel 0 of pixel
    // 6, and goes to slot 6. The other masks follow the same rule, with the third load starting at
    // byte 32.
    const __m128i r1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
    const __m128i r2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
    const __m128i g0 = _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i g1 = _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
    const __m128i g2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
    const __m128i b0 = _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i b1 = _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1);
    const __m128i b2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15);
    int x = 0;
    // Each round reads exactly 48 bytes, so a full block never passes the row end. For srcW 37 two
    // rounds cover 32 pixels and the loop below handles the other 5.
    for (; x + 16 <= srcW; x += 16) {
        const std::uint8_t *p = row + 3 * static_cast<std::ptrdiff_t>(x);
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
        const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32));
        // For each channel the three masks fill separate slots and zero the rest, so OR merges
        // them without mixing values.
        const __m128i rv = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a0, r0), _mm_shuffle_epi8(a1, r1)),
                                        _mm_shuffle_epi8(a2, r2));
        const __m128i gv = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a0, g0), _mm_shuffle_epi8(a1, g1)),
                                        _mm_shuffle_epi8(a2, g2));
        const __m128i bv = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a0, b0), _mm_shuffle_epi8(a1, b1)),
                                        _mm_shuffle_epi8(a2, b2));
        const int k = padLeft + x;
        // Zero extension keeps 255 as 255 instead of -1. The 16 values end at or before padLeft +
        // srcW, so the right padding is not overwritten.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(r + k), _mm256_cvtepu8_epi16(rv));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(g + k), _mm256_cvtepu8_epi16(gv));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(b + k), _mm256_cvtepu8_epi16(bv));
    }
    for (; x < srcW; ++x) {
        const std::uint8_t *p = row + 3 * static_cast<std::ptrdiff_t>(x);
        r[padLeft + x] = p[0];
        g[padLeft + x] = p[1];
        b[padLeft + x] = p[2];
    }
    for (int k = padLeft + srcW; k < table.PaddedLength; ++k) {
        const std::uint8_t *p = row + 3 * static_cast<std::ptrdiff_t>(table.SourceOf[static_cast<std::size_t>(k)]);
        r[k] = p[0];
        g[k] = p[1];
        b[k] = p[2];
    }
}

// The sixteen-weight version of HorizontalSse2, so Taps must be a multiple of 16. The target
// attribute enables AVX2 for this function whatever the build's baseline, so it may be called only
// on a processor known to support it.
__attribute__((target("avx2"))) void HorizontalAvx2(const HorizontalTable &table,
                                                    const std::uint8_t *src,
                                                    std::ptrdiff_t srcStride, int srcW, int srcH,
                                                    WorkBuffer &work)
{
    Planes planes(table.PaddedLength);
    const int taps = table.Taps;
    for (int y = 0; y < srcH; ++y) {
        UnpackPaddedRowAvx2(table, src + y * srcStride, srcW, planes.R, planes.G, planes.B);
        std::uint8_t *out = WorkRow(work, y);
        const std::int16_t *w = table.Weights.data();
        for (int x = 0; x < work.Width; ++x, w += taps) {
            const std::int32_t start = table.Start[static_cast<std::size_t>(x)];
            const std::int16_t *r = planes.R + start;
            const std::int16_t *g = planes.G + start;
            const std::int16_t *b = planes.B + start;
            __m256i sr = _mm256_setzero_si256(), sg = sr, sb = sr;
            for (int t = 0; t < taps; t += 16) {
                const __m256i wv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w + t));
                sr = _mm256_add_epi32(sr, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(r + t)), wv));
                sg = _mm256_add_epi32(sg, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(g + t)), wv));
                sb = _mm256_add_epi32(sb, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + t)), wv));
            }
            // Adding the upper half to the lower one leaves four partial sums per channel, the
            // form SumChannels expects.
            const __m128i r4 = _mm_add_epi32(_mm256_castsi256_si128(sr), _mm256_extracti128_si256(sr, 1));
            const __m128i g4 = _mm_add_epi32(_mm256_castsi256_si128(sg), _mm256_extracti128_si256(sg, 1));
            const __m128i b4 = _mm_add_epi32(_mm256_castsi256_si128(sb), _mm256_extracti128_si256(sb, 1));
            StorePixel(out + 3 * x, SumChannels(r4, g4, b4));
        }
    }
}

// VerticalSse2 with 32-byte blocks, under the same processor condition as HorizontalAvx2. At Width
// 11 the 33 row bytes take two blocks, so 64 bytes pass through the scratch line and 33 are copied
// out.
__attribute__((target("avx2"))) void VerticalAvx2(const VerticalTable &table,
                                                  const WorkBuffer &work, std::uint8_t *dst,
                                                  std::ptrdiff_t dstStride, int dstH)
{
    const int rowBytes = 3 * work.Width;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(work.Stride));
    const __m256i zero = _mm256_setzero_si256();
    for (int y = 0; y < dstH; ++y) {
        const std::int32_t first = table.First[static_cast<std::size_t>(y)];
        const std::int32_t last = table.First[static_cast<std::size_t>(y) + 1];
        // The row stride is a multiple of 32, so whole 32-byte steps stay in
        // the row. Unpacks and packs work per 128-bit half, so the byte order
        // comes out as it went in.
        for (int c = 0; c < rowBytes; c += 32) {
            __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0;
            for (std::int32_t p = first; p < last; p += 2) {
                const __m256i wp = _mm256_set1_epi32(table.WeightPairs[static_cast<std::size_t>(p / 2)]);
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(
                    WorkRow(work, table.Rows[static_cast<std::size_t>(p)]) + c));
                const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(
                    WorkRow(work, table.Rows[static_cast<std::size_t>(p) + 1]) + c));
                const __m256i alo = _mm256_unpacklo_epi8(a, zero), ahi = _mm256_unpackhi_epi8(a, zero);
                const __m256i blo = _mm256_unpacklo_epi8(b, zero), bhi = _mm256_unpackhi_epi8(b, zero);
                // Because unpacking works per half, s0 holds the sums of bytes 0-3 and 16-19, s1
                // 4-7 and 20-23, s2 8-11 and 24-27, s3 12-15 and 28-31.
                s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi16(alo, blo), wp));
                s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi16(alo, blo), wp));
                s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi16(ahi, bhi), wp));
                s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi16(ahi, bhi), wp));
            }
            // Packing s0 with s1 and s2 with s3 yields bytes 0-7 with 16-23 and 8-15 with 24-31.
            // The final pack joins them to 0-15 and 16-31, so no permute is needed; another
            // pairing would scramble the row.
            const __m256i w01 = _mm256_packs_epi32(_mm256_srai_epi32(s0, 8), _mm256_srai_epi32(s1, 8));
            const __m256i w23 = _mm256_packs_epi32(_mm256_srai_epi32(s2, 8), _mm256_srai_epi32(s3, 8));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(line.data() + c), _mm256_packus_epi16(w01, w23));
        }
        std::memcpy(dst + y * dstStride, line.data(), static_cast<std::size_t>(rowBytes));
    }
}

#endif  // BARWIKI_RESAMPLER_X86

}  // namespace ResamplerPasses
