// BMP: the header read the way Qt's reader reads it, the pixel rows checked
// to be all there, every picture decoded into a cleared bitmap (run-length
// pictures over palette colour 0), and narrow colour fields widened to the
// full range. Qt's reader decodes, reading the rows from the file as it goes.

#include "imaging/PictureFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>

namespace PictureLoading {
namespace {

// What the loader needs from a BMP header.
struct BmpHeader
{
    std::uint32_t PixelOffset = 0;
    std::uint32_t InfoSize = 0;
    std::int64_t Width = 0;
    std::int64_t Height = 0;   // negative for rows stored top-down
    int BitCount = 0;
    std::uint32_t Compression = 0;
    std::uint32_t ColoursUsed = 0;
    std::uint32_t Masks[4] = {};   // red, green, blue, alpha
    qsizetype MaskBytes = 0;       // masks that follow a short info header
};

// Compression kinds the loader tells apart (1 and 2 are run-length data).
constexpr std::uint32_t BmpUncompressed = 0, BmpBitFields = 3;
constexpr std::uint32_t BmpOs2InfoSize = 12, BmpInfoSize = 40, BmpV4InfoSize = 108;
constexpr qsizetype FileHeaderSize = 14;

std::optional<BmpHeader> ReadBmpHeader(const QByteArray &head)
{
    if (head.size() < FileHeaderSize + 4)
        return std::nullopt;
    BmpHeader h;
    h.PixelOffset = LittleEndian32(head, 10);
    h.InfoSize = LittleEndian32(head, 14);
    if (h.InfoSize == BmpOs2InfoSize) {
        if (head.size() < FileHeaderSize + 12)
            return std::nullopt;
        h.Width = LittleEndian16(head, 18);
        h.Height = LittleEndian16(head, 20);
        h.BitCount = int(LittleEndian16(head, 24));
        return h;
    }
    if (h.InfoSize < BmpInfoSize || head.size() < FileHeaderSize + BmpInfoSize)
        return std::nullopt;
    h.Width = std::int32_t(LittleEndian32(head, 18));
    h.Height = std::int32_t(LittleEndian32(head, 22));
    h.BitCount = int(LittleEndian16(head, 28));
    h.Compression = LittleEndian32(head, 30);
    h.ColoursUsed = LittleEndian32(head, 46);

    // Colour masks: inside a V4/V5 header, or after a plain one for bit fields.
    const bool bitFields =
        h.Compression == BmpBitFields && (h.BitCount == 16 || h.BitCount == 32);
    if (h.InfoSize >= BmpV4InfoSize || bitFields) {
        const qsizetype at = FileHeaderSize + (h.InfoSize >= BmpV4InfoSize ? BmpInfoSize : h.InfoSize);
        const int count = h.InfoSize >= BmpV4InfoSize ? 4 : 3;
        if (head.size() < at + 4 * count)
            return std::nullopt;
        for (int i = 0; i < count; ++i)
            h.Masks[i] = LittleEndian32(head, at + 4 * i);
        if (h.InfoSize < BmpV4InfoSize)
            h.MaskBytes = 12;
    }
    if (h.Compression == BmpUncompressed && h.BitCount == 16) {
        h.Masks[0] = 0x7c00;   // 5-5-5, the meaning of a plain 16-bit BMP
        h.Masks[1] = 0x03e0;
        h.Masks[2] = 0x001f;
        h.Masks[3] = 0;
    } else if (!bitFields) {
        std::fill(std::begin(h.Masks), std::end(h.Masks), 0);
    }
    return h;
}

// Uncompressed pixel rows must all be in the file. Qt's reader stops at the
// end of a short file and hands back the picture with the missing rows left
// as whatever memory held before.
bool PixelDataComplete(const BmpHeader &h, std::int64_t fileSize)
{
    if (h.Compression != BmpUncompressed && h.Compression != BmpBitFields)
        return true;
    if (h.BitCount <= 0 || h.BitCount > 32)
        return true;   // the reader refuses these itself
    std::int64_t paletteBytes = 0;
    if (h.BitCount <= 8) {
        const std::int64_t colours = h.ColoursUsed ? h.ColoursUsed : (1 << h.BitCount);
        paletteBytes = colours * (h.InfoSize == BmpOs2InfoSize ? 3 : 4);
    }
    // The rows start at the stated offset, or right after the header and
    // palette when the offset points into them.
    const std::int64_t headerEnd = FileHeaderSize + std::int64_t(h.InfoSize) + h.MaskBytes + paletteBytes;
    const std::int64_t start = std::max<std::int64_t>(h.PixelOffset, headerEnd);
    const std::int64_t stride = (h.Width * h.BitCount + 31) / 32 * 4;
    const std::int64_t height = h.Height < 0 ? -h.Height : h.Height;
    return start + stride * height <= fileSize;
}

DeclaredSize BmpDeclared(const QByteArray &head)
{
    if (const auto h = ReadBmpHeader(head))
        return {h->Width < 0 ? -h->Width : h->Width, h->Height < 0 ? -h->Height : h->Height};
    return {};
}

void CheckBmp(PictureSource &source)
{
    const auto h = ReadBmpHeader(source.Head());
    if (!h || !PixelDataComplete(*h, source.Size()))
        FailFile(source.Path(), Cause::Damaged);
}

// The bitmap format Qt's reader decodes a BMP to: 32 bits a pixel for 16,
// 24 and 32 bits (with alpha only from colour masks that give one), palette
// indices for 4 and 8 bits, one bit for the rest.
QImage::Format QtDecodedFormat(const BmpHeader &h)
{
    switch (h.BitCount) {
    case 16:
    case 24:
    case 32:
        return h.Compression == BmpBitFields && h.Masks[3] != 0 ? QImage::Format_ARGB32
                                                                 : QImage::Format_RGB32;
    case 4:
    case 8:
        return QImage::Format_Indexed8;
    default:
        return QImage::Format_Mono;
    }
}

// Qt reuses a bitmap of the size and format it decodes to when it is given
// one, so it gets a cleared one: pixels that run-length data skips take
// palette colour 0, and rows a file cut short while it was read never
// reached are black, never leftover memory.
void PrepareBmp(const QString &path, const QByteArray &head, QSize size, QImage::Format,
                QImage &decoded)
{
    const auto h = ReadBmpHeader(head);
    if (!h)
        return;
    decoded = QImage(size, QtDecodedFormat(*h));
    if (decoded.isNull())
        FailFile(path, Cause::PictureTooLarge);
    if (decoded.format() == QImage::Format_Indexed8)
        decoded.setColorCount(256);
    else if (decoded.format() == QImage::Format_Mono)
        decoded.setColorCount(2);
    decoded.fill(0);
}

// Qt widens a colour field of n < 8 bits by shifting it left, so 5-bit white
// (31) becomes 248, not 255, and a 16-bit picture comes out darker than the
// same picture at 24 bits. Rescales each such channel to the full 0..255 range.
void WidenChannels(PictureSource &source, QImage &decoded)
{
    const auto h = ReadBmpHeader(source.Head());
    if (!h || (h->BitCount != 16 && h->BitCount != 32)
        || (decoded.format() != QImage::Format_RGB32 && decoded.format() != QImage::Format_ARGB32))
        return;

    std::array<std::array<uchar, 256>, 4> tables;
    bool anyNarrow = false;
    for (int c = 0; c < 4; ++c) {
        for (int q = 0; q < 256; ++q)
            tables[c][q] = uchar(q);
        const std::uint32_t mask = h->Masks[c];
        if (mask == 0)
            continue;
        const std::uint32_t field = mask >> std::countr_zero(mask);
        const int bits = std::popcount(field);
        if (bits >= 8 || field != (1u << bits) - 1)
            continue;   // not a plain run of bits, or already full width
        anyNarrow = true;
        const int top = (1 << bits) - 1;
        for (int q = 0; q < 256; ++q) {
            const int value = q >> (8 - bits);
            tables[c][q] = uchar((value * 255 + top / 2) / top);
        }
    }
    if (!anyNarrow)
        return;

    for (int y = 0; y < decoded.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(decoded.scanLine(y));
        for (int x = 0; x < decoded.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(tables[0][qRed(p)], tables[1][qGreen(p)], tables[2][qBlue(p)],
                            tables[3][qAlpha(p)]);
        }
    }
}

} // namespace

// Qt decodes BMPs to at most 32 bits a pixel, which become the 24-bit
// picture in the same memory: 4 bytes a pixel.
const PictureFormat BmpFormat{
    "bmp", Cause::NotBmp, "BM",
    BmpDeclared, CheckBmp, nullptr, nullptr, PrepareBmp, WidenChannels,
    4,
};

} // namespace PictureLoading
