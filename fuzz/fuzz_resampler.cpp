// The resampler: every way it can compute (the step-by-step reference, the
// plain padded-window path, SSE2, AVX2 where the processor has it) must give
// the same bytes as ResampleTo for any picture, size, filter and support,
// and write every pixel of the destination.

#include "fuzz/FuzzCheck.h"

#include "common/BarwikiError.h"
#include "imaging/Resampler.h"

#include <QImage>

#include <cstdint>
#include <cstring>

namespace {

// Reads the input front to back; zeros once it runs out.
struct Input
{
    const std::uint8_t *Data;
    std::size_t Size;
    std::size_t Pos = 0;
    std::uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
};

constexpr int MaxSide = 32;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input in{data, size};
    const int srcWidth = 1 + in.Byte() % MaxSide;
    const int srcHeight = 1 + in.Byte() % MaxSide;
    const int dstWidth = 1 + in.Byte() % MaxSide;
    const int dstHeight = 1 + in.Byte() % MaxSide;
    const std::uint8_t filter = in.Byte() % 8;   // 7 is no filter: refused
    const std::uint8_t supportByte = in.Byte();
    // 0 is the filter's own support; others from 1/16 up to about 16.
    const float support = supportByte == 0 ? 0.0f : float(supportByte) / 16.0f;

    QImage source(srcWidth, srcHeight, QImage::Format_RGB888);
    for (int y = 0; y < srcHeight; ++y) {
        uchar *row = source.scanLine(y);
        for (int x = 0; x < srcWidth * 3; ++x)
            row[x] = in.Pos < in.Size ? in.Byte() : uchar(x * 37 + y * 11);
    }

    QImage expected;
    try {
        ResampleTo(dstWidth, dstHeight, filter, support, source, expected);
    } catch (const BarwikiError &) {
        return 0;   // a size, filter or support it refuses
    }
    FUZZ_CHECK(expected.size() == QSize(dstWidth, dstHeight), "destination size");

    const FilterEntry &entry = FilterTable[filter];
    const float used = support == 0.0f ? entry.Support : support;
    const ResamplePath paths[] = {ResamplePath::Reference, ResamplePath::Portable,
                                   ResamplePath::Sse2, ResamplePath::Avx2};
    int fill = 1;
    for (const ResamplePath path : paths) {
        if (!ResamplePathAvailable(path))
            continue;
        // A different fill for every path: a pixel a path leaves alone shows.
        QImage out(dstWidth, dstHeight, QImage::Format_RGB888);
        out.fill(QColor(fill * 53 % 256, fill * 101 % 256, fill * 29 % 256));
        ++fill;
        Resample(entry.Filter, source, out, used, path);
        for (int y = 0; y < dstHeight; ++y)
            FUZZ_CHECK(std::memcmp(out.constScanLine(y), expected.constScanLine(y),
                                   std::size_t(dstWidth) * 3) == 0,
                       "every path gives the same bytes");
    }
    return 0;
}
