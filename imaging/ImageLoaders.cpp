#include "imaging/ImageLoaders.h"

#include "common/BarwikiError.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <png.h>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace {

// Qt's readers decode into formats of up to 8 bytes a pixel (16-bit PNGs
// become RGBA64). Qt refuses any image above its allocation limit (128 MB by
// default), which would turn down pictures well inside our own limit, so the
// limit is raised to what the largest picture we accept needs, plus a little
// for row padding.
constexpr std::int64_t LargestDecodedBytesPerPixel = 8;
constexpr int QtAllocationLimitMB =
    int((MaxPicturePixels * LargestDecodedBytesPerPixel + (1 << 20) - 1) >> 20) + 16;

// A file larger than this cannot hold a picture we accept: even stored
// without compression, MaxPicturePixels of the widest pixels (16-bit RGBA
// PNG, 8 bytes) fit with room for headers and metadata. Checked before the
// file is read into memory.
constexpr std::int64_t MaxPictureFileBytes =
    MaxPicturePixels * LargestDecodedBytesPerPixel + (std::int64_t(64) << 20);

void RaiseQtAllocationLimit()
{
    static const bool done = [] {
        QImageReader::setAllocationLimit(QtAllocationLimitMB);
        return true;
    }();
    (void)done;
}

struct PictureFormat
{
    const char *qtFormat;   // Qt reader's format key
    const char *name;       // for messages
    QByteArray signature;   // first bytes of every file of the format
};

const PictureFormat BmpFormat{"bmp", "BMP", QByteArrayLiteral("BM")};
// Only "GIF": Qt's decoder ignores the version that follows it.
const PictureFormat GifFormat{"gif", "GIF", QByteArrayLiteral("GIF")};
const PictureFormat PngFormat{"png", "PNG", QByteArrayLiteral("\x89PNG\r\n\x1a\n")};

// Every message names the file (not the whole path) and the cause, in words a
// parent understands.
[[noreturn]] void FailFile(const QString &path, const QString &cause)
{
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        name = path;
    throw BarwikiError(QStringLiteral("Nie można wczytać obrazka „%1”: %2.").arg(name, cause));
}

const QString NoSuchFile = QStringLiteral("plik nie istnieje");
const QString CannotRead = QStringLiteral("nie można odczytać pliku");
const QString EmptyFile = QStringLiteral("plik jest pusty");
const QString Damaged = QStringLiteral("plik jest uszkodzony");
const QString TooLarge = QStringLiteral("obrazek jest za duży");

QString NotOfFormat(const PictureFormat &format)
{
    return QStringLiteral("to nie jest obrazek %1").arg(QLatin1String(format.name));
}

// The whole file in memory: it is checked and then decoded from there, so the
// disk is read once.
QByteArray ReadWholeFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        FailFile(path, NoSuchFile);
    // Directories, pipes and devices are not picture files; reading a pipe or
    // a device could also block or never end.
    if (!info.isFile())
        FailFile(path, CannotRead);
    if (info.size() > MaxPictureFileBytes)
        FailFile(path, TooLarge);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        FailFile(path, CannotRead);
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        FailFile(path, CannotRead);
    if (data.isEmpty())
        FailFile(path, EmptyFile);
    return data;
}

void CheckSignature(const QString &path, const QByteArray &data, const PictureFormat &format)
{
    if (data.startsWith(format.signature))
        return;
    // A file cut off inside the signature is a damaged picture of the format,
    // anything else is some other kind of file.
    if (data.size() < format.signature.size() && format.signature.startsWith(data))
        FailFile(path, Damaged);
    FailFile(path, NotOfFormat(format));
}

std::uint32_t BigEndian32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (std::uint32_t(u[0]) << 24) | (std::uint32_t(u[1]) << 16) | (std::uint32_t(u[2]) << 8)
        | std::uint32_t(u[3]);
}

// Walks the chunk list (length, type, data, CRC after the 8-byte signature)
// and refuses a chunk that claims more bytes than the file has left. Qt's
// reader would otherwise try to allocate and read whatever length a damaged
// chunk declares, up to gigabytes for a file of a few dozen bytes.
void CheckPngChunks(const QString &path, const QByteArray &data)
{
    constexpr qsizetype ChunkOverhead = 12;   // length, type, CRC
    const qsizetype size = data.size();
    qsizetype pos = PngFormat.signature.size();
    while (pos < size) {
        if (size - pos < ChunkOverhead)
            FailFile(path, Damaged);
        const std::uint32_t length = BigEndian32(data.constData() + pos);
        if (length > 0x7fffffffu || qsizetype(length) > size - pos - ChunkOverhead)
            FailFile(path, Damaged);
        const bool isEnd = data.mid(pos + 4, 4) == "IEND";
        pos += ChunkOverhead + qsizetype(length);
        if (isEnd)
            break;
    }
}

std::uint32_t LittleEndian16(const QByteArray &data, qsizetype at)
{
    const auto *u = reinterpret_cast<const unsigned char *>(data.constData() + at);
    return std::uint32_t(u[0]) | (std::uint32_t(u[1]) << 8);
}

std::uint32_t LittleEndian32(const QByteArray &data, qsizetype at)
{
    return LittleEndian16(data, at) | (LittleEndian16(data, at + 2) << 16);
}

// What the loader needs from a BMP header, read the way Qt's reader reads it.
struct BmpHeader
{
    std::uint32_t pixelOffset = 0;
    std::uint32_t infoSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;   // negative for rows stored top-down
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t masks[4] = {};   // red, green, blue, alpha
    qsizetype maskBytes = 0;       // masks that follow a short info header
};

constexpr std::uint32_t BmpUncompressed = 0, BmpRle8 = 1, BmpRle4 = 2, BmpBitFields = 3;
constexpr std::uint32_t BmpOs2InfoSize = 12, BmpInfoSize = 40, BmpV4InfoSize = 108;

std::optional<BmpHeader> ReadBmpHeader(const QByteArray &data)
{
    constexpr qsizetype FileHeaderSize = 14;
    if (data.size() < FileHeaderSize + 4)
        return std::nullopt;
    BmpHeader h;
    h.pixelOffset = LittleEndian32(data, 10);
    h.infoSize = LittleEndian32(data, 14);
    if (h.infoSize == BmpOs2InfoSize) {
        if (data.size() < FileHeaderSize + 12)
            return std::nullopt;
        h.width = LittleEndian16(data, 18);
        h.height = LittleEndian16(data, 20);
        h.bitCount = int(LittleEndian16(data, 24));
        return h;
    }
    if (h.infoSize < BmpInfoSize || data.size() < FileHeaderSize + BmpInfoSize)
        return std::nullopt;
    h.width = std::int32_t(LittleEndian32(data, 18));
    h.height = std::int32_t(LittleEndian32(data, 22));
    h.bitCount = int(LittleEndian16(data, 28));
    h.compression = LittleEndian32(data, 30);
    h.coloursUsed = LittleEndian32(data, 46);

    // Colour masks: inside a V4/V5 header, or after a plain one for bit fields.
    const bool bitFields =
        h.compression == BmpBitFields && (h.bitCount == 16 || h.bitCount == 32);
    if (h.infoSize >= BmpV4InfoSize || bitFields) {
        const qsizetype at = FileHeaderSize + (h.infoSize >= BmpV4InfoSize ? BmpInfoSize : h.infoSize);
        const int count = h.infoSize >= BmpV4InfoSize ? 4 : 3;
        if (data.size() < at + 4 * count)
            return std::nullopt;
        for (int i = 0; i < count; ++i)
            h.masks[i] = LittleEndian32(data, at + 4 * i);
        if (h.infoSize < BmpV4InfoSize)
            h.maskBytes = 12;
    }
    if (h.compression == BmpUncompressed && h.bitCount == 16) {
        h.masks[0] = 0x7c00;   // 5-5-5, the meaning of a plain 16-bit BMP
        h.masks[1] = 0x03e0;
        h.masks[2] = 0x001f;
        h.masks[3] = 0;
    } else if (!bitFields) {
        std::fill(std::begin(h.masks), std::end(h.masks), 0);
    }
    return h;
}

// Uncompressed pixel rows must all be in the file. Qt's reader stops at the
// end of a short file and hands back the picture with the missing rows left
// as whatever memory held before.
bool BmpPixelDataComplete(const BmpHeader &h, const QByteArray &data)
{
    if (h.compression != BmpUncompressed && h.compression != BmpBitFields)
        return true;
    if (h.bitCount <= 0 || h.bitCount > 32)
        return true;   // the reader refuses these itself
    std::int64_t paletteBytes = 0;
    if (h.bitCount <= 8) {
        const std::int64_t colours = h.coloursUsed ? h.coloursUsed : (1 << h.bitCount);
        paletteBytes = colours * (h.infoSize == BmpOs2InfoSize ? 3 : 4);
    }
    // The rows start at the stated offset, or right after the header and
    // palette when the offset points into them.
    const std::int64_t headerEnd = 14 + std::int64_t(h.infoSize) + h.maskBytes + paletteBytes;
    const std::int64_t start = std::max<std::int64_t>(h.pixelOffset, headerEnd);
    const std::int64_t stride = (h.width * h.bitCount + 31) / 32 * 4;
    const std::int64_t height = h.height < 0 ? -h.height : h.height;
    return start + stride * height <= data.size();
}

// Qt widens a colour field of n < 8 bits by shifting it left, so 5-bit white
// (31) becomes 248, not 255, and a 16-bit picture comes out darker than the
// same picture at 24 bits. Rescales each such channel to the full 0..255 range.
void WidenBmpChannels(const BmpHeader &h, QImage &decoded)
{
    if ((h.bitCount != 16 && h.bitCount != 32)
        || (decoded.format() != QImage::Format_RGB32 && decoded.format() != QImage::Format_ARGB32))
        return;

    std::array<std::array<uchar, 256>, 4> tables;
    bool anyNarrow = false;
    for (int c = 0; c < 4; ++c) {
        for (int q = 0; q < 256; ++q)
            tables[c][q] = uchar(q);
        const std::uint32_t mask = h.masks[c];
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

// Qt's GIF reader reports the first frame's extent as the size when the
// logical screen is much larger, but its decoder then allocates the whole
// screen. The limit has to judge what gets allocated: the screen, or the
// frame's extent where the screen gives no size.
QSize GifDecodedSize(const QByteArray &data, QSize reported)
{
    if (data.size() < 10)
        return reported;
    const int screenWidth = int(LittleEndian16(data, 6));
    const int screenHeight = int(LittleEndian16(data, 8));
    return QSize(screenWidth > 0 ? screenWidth : reported.width(),
                 screenHeight > 0 ? screenHeight : reported.height());
}

// Width and height as the file's header declares them, or 0 where the
// header does not say or cannot be read (Qt's reader judges those).
std::pair<std::int64_t, std::int64_t> DeclaredDimensions(const QByteArray &data,
                                                         const PictureFormat &format)
{
    if (&format == &PngFormat) {
        // The first chunk must be IHDR: width and height are its first fields.
        if (data.size() >= 24 && data.mid(12, 4) == "IHDR")
            return {BigEndian32(data.constData() + 16), BigEndian32(data.constData() + 20)};
    } else if (&format == &BmpFormat) {
        if (const auto h = ReadBmpHeader(data))
            return {std::abs(h->width), std::abs(h->height)};
    } else if (data.size() >= 10) {   // GIF: the logical screen
        return {LittleEndian16(data, 6), LittleEndian16(data, 8)};
    }
    return {0, 0};
}

// Whether a bitmap can be written over as it is: the right size and format,
// and its pixels shared with no other image (writing would copy them first).
bool Reusable(const QImage &image, QSize size, QImage::Format format)
{
    return !image.isNull() && image.size() == size && image.format() == format
        && image.isDetached();
}

// A bitmap for memory that is kept from picture to picture. The first touch
// of fresh memory costs a page fault for every 4 KB; for a 30 MB picture that
// is as slow as decoding it. Asked for in 2 MB steps with the hint that the
// system may back them with large pages, the same memory is ready in a few
// milliseconds. Falls back to a plain bitmap where that is not to be had.
QImage LargeBitmap(QSize size, QImage::Format format)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t LargePage = std::size_t(2) << 20;
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const std::int64_t bytesPerLine = (std::int64_t(size.width()) * depth + 31) / 32 * 4;
    const std::int64_t bytes = bytesPerLine * size.height();
    if (depth > 0 && !size.isEmpty() && bytes >= std::int64_t(LargePage)
        && bytesPerLine <= std::numeric_limits<qsizetype>::max()) {
        const std::size_t rounded = (std::size_t(bytes) + LargePage - 1) / LargePage * LargePage;
        if (void *memory = std::aligned_alloc(LargePage, rounded)) {
            madvise(memory, rounded, MADV_HUGEPAGE);
            QImage image(static_cast<uchar *>(memory), size.width(), size.height(),
                         qsizetype(bytesPerLine), format, [](void *p) { std::free(p); }, memory);
            if (!image.isNull())
                return image;
            std::free(memory);
        }
    }
#endif
    return QImage(size, format);
}

// Into, made a 24-bit bitmap of the given size: kept when it already is one
// that can be written over, else allocated afresh (as memory to be kept, when
// keep is set). False when out of memory.
bool Prepare24Bit(QImage &into, QSize size, bool keep)
{
    if (Reusable(into, size, QImage::Format_RGB888))
        return true;
    into = QImage();
    into = keep ? LargeBitmap(size, QImage::Format_RGB888) : QImage(size, QImage::Format_RGB888);
    return !into.isNull();
}

// The decoded picture as a 24-bit bitmap; transparent and partly transparent
// pixels are blended over white, as if the picture were drawn on a new sheet.
// Into receives it; its memory is reused when it fits, and allocated to be
// kept when keep is set. False when out of memory, with into unset.
bool FlattenOverWhite(const QImage &decoded, QImage &into, bool keep)
{
    if (!decoded.hasAlphaChannel()) {
        // The common large case, a 24-bit PNG that Qt decodes to 32 bits, is
        // copied by hand so that the bitmap kept from the last picture can
        // take it; the result is the bytes convertToFormat gives.
        if (decoded.format() == QImage::Format_RGB32) {
            if (!Prepare24Bit(into, decoded.size(), keep))
                return false;
            const int width = decoded.width();
            for (int y = 0; y < decoded.height(); ++y) {
                const auto *src = reinterpret_cast<const QRgb *>(decoded.constScanLine(y));
                uchar *dst = into.scanLine(y);
                for (int x = 0; x < width; ++x) {
                    const QRgb p = src[x];
                    dst[0] = uchar(qRed(p));
                    dst[1] = uchar(qGreen(p));
                    dst[2] = uchar(qBlue(p));
                    dst += 3;
                }
            }
            return true;
        }
        into = decoded.convertToFormat(QImage::Format_RGB888);
        return !into.isNull();
    }

    const QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull() || !Prepare24Bit(into, argb.size(), keep))
        return false;
    const int width = argb.width();
    for (int y = 0; y < argb.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *dst = into.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb p = src[x];
            const int a = qAlpha(p);
            const int white = 255 * (255 - a) + 127;
            dst[0] = uchar((qRed(p) * a + white) / 255);
            dst[1] = uchar((qGreen(p) * a + white) / 255);
            dst[2] = uchar((qBlue(p) * a + white) / 255);
            dst += 3;
        }
    }
    return true;
}

// Opaque PNGs of up to 8 bits a sample (grey, RGB or palette, interlaced or
// not), the usual scanned or drawn page, are decoded by libpng straight into
// the 24-bit bitmap: Qt's reader would decode them to 32 bits first, and the
// copy to 24 bits costs a quarter of the load. Qt's reader applies no gamma
// and uses the same libpng expansions (grey 0..2^n-1 to 0..255, palette
// indices to their colours), so the bytes are the same. Anything else (16-bit
// samples, alpha, tRNS) goes through Qt's reader, and so does any file libpng
// stops on here: whether a damaged file is refused is decided exactly as
// before.
//
// libpng reports errors with longjmp. The functions that call it hold no C++
// objects with destructors between setjmp and the calls, and only hand back
// an outcome; the caller owns everything that has to be released.

enum PngDirectOutcome { PngDirectDone, PngDirectNotHandled };

struct PngSource
{
    const unsigned char *bytes;
    std::size_t size;
    std::size_t position;
};

struct PngDirectHeader
{
    png_uint_32 width;
    png_uint_32 height;
    int passes;
};

void PngReadBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto *source = static_cast<PngSource *>(png_get_io_ptr(png));
    if (source->size - source->position < length)
        png_error(png, "unexpected end of file");
    std::memcpy(out, source->bytes + source->position, length);
    source->position += length;
}

// Errors end the decode here; libpng's own handlers would print them first.
[[noreturn]] void PngStop(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngIgnoreWarning(png_structp, png_const_charp)
{
}

// libpng's state for one decode, released whichever way the decode ends.
class PngDirectReader
{
public:
    explicit PngDirectReader(const QByteArray &data)
        : Source{reinterpret_cast<const unsigned char *>(data.constData()),
                 std::size_t(data.size()), 0}
    {
        Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngStop, PngIgnoreWarning);
        if (Png)
            Info = png_create_info_struct(Png);
        if (Png && Info)
            png_set_read_fn(Png, &Source, PngReadBytes);
    }
    ~PngDirectReader() { png_destroy_read_struct(&Png, &Info, nullptr); }
    PngDirectReader(const PngDirectReader &) = delete;
    PngDirectReader &operator=(const PngDirectReader &) = delete;

    bool ready() const { return Png && Info; }
    png_structp png() const { return Png; }
    png_infop info() const { return Info; }

private:
    PngSource Source;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
};

// Reads the chunks up to the pixel data and sets libpng to give 8-bit RGB
// rows; NotHandled for the pictures left to Qt's reader and for any error.
PngDirectOutcome PngReadDirectHeader(png_structp png, png_infop info, PngDirectHeader *header)
{
    if (setjmp(png_jmpbuf(png)))
        return PngDirectNotHandled;
    png_read_info(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    if (depth > 8 || (colourType & PNG_COLOR_MASK_ALPHA) != 0
        || png_get_valid(png, info, PNG_INFO_tRNS) != 0)
        return PngDirectNotHandled;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    } else if (colourType == PNG_COLOR_TYPE_GRAY) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    header->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 3
        || png_get_rowbytes(png, info) != std::size_t(header->width) * 3)
        return PngDirectNotHandled;
    return PngDirectDone;
}

// Decodes every row (every pass of an interlaced picture) into the rows from
// first on, stride bytes apart, then reads the chunks after the pixel data.
PngDirectOutcome PngReadDirectRows(png_structp png, const PngDirectHeader *header,
                                   unsigned char *first, std::ptrdiff_t stride)
{
    if (setjmp(png_jmpbuf(png)))
        return PngDirectNotHandled;
    for (int pass = 0; pass < header->passes; ++pass) {
        for (png_uint_32 y = 0; y < header->height; ++y)
            png_read_row(png, first + std::ptrdiff_t(y) * stride, nullptr);
    }
    png_read_end(png, nullptr);
    return PngDirectDone;
}

// The picture decoded by libpng into picture (reused when it fits, allocated
// to be kept when keep is set). False, with picture holding anything, when the
// file is left to Qt's reader. The caller has checked the header's size.
bool DecodePngDirect(const QString &path, const QByteArray &data, QImage &picture, bool keep)
{
    PngDirectReader reader(data);
    if (!reader.ready())
        return false;
    PngDirectHeader header{};
    if (PngReadDirectHeader(reader.png(), reader.info(), &header) != PngDirectDone)
        return false;
    if (header.width == 0 || header.height == 0
        || std::int64_t(header.width) * header.height > MaxPicturePixels)
        return false;
    const QSize size(int(header.width), int(header.height));
    if (!Prepare24Bit(picture, size, keep))
        FailFile(path, TooLarge);
    return PngReadDirectRows(reader.png(), &header, picture.bits(), picture.bytesPerLine())
        == PngDirectDone;
}

// Decodes data of one format only: the format is forced and Qt may not try
// any other reader. The size comes from the header, so an oversized picture
// is refused before its pixels are allocated. Decoded is the reader's
// bitmap, picture the 24-bit result; both are reused when they fit (Qt's
// readers decode into a given image of the right size and format), and
// allocated as memory to be kept when keep is set.
void DecodePicture(const QString &path, const QByteArray &data, const PictureFormat &format,
                   QImage &decoded, QImage &picture, bool keep)
{
    RaiseQtAllocationLimit();

    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format.qtFormat);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);

    // The header's own figures first: Qt's readers fail on some large sizes
    // without saying why (a BMP above 16384 x 16384, for one).
    const auto [declaredWidth, declaredHeight] = DeclaredDimensions(data, format);
    if (declaredWidth > MaxPicturePixels || declaredHeight > MaxPicturePixels
        || declaredWidth * declaredHeight > MaxPicturePixels)
        FailFile(path, TooLarge);
    // Opaque PNGs of up to 8 bits a sample go straight to 24 bits; the rest,
    // and any file libpng stops on, through Qt's reader below.
    if (&format == &PngFormat && DecodePngDirect(path, data, picture, keep))
        return;

    QSize size = reader.size();
    if (size == QSize())   // the reader could not make sense of the header
        FailFile(path, Damaged);
    if (&format == &GifFormat)
        size = GifDecodedSize(data, size);
    size.setHeight(std::abs(size.height()));   // a BMP stored top-down gives a negative height
    if (size.width() <= 0 || size.height() <= 0)
        FailFile(path, Damaged);
    if (std::int64_t(size.width()) * size.height() > MaxPicturePixels)
        FailFile(path, TooLarge);

    std::optional<BmpHeader> bmp;
    if (&format == &BmpFormat) {
        bmp = ReadBmpHeader(data);
        if (!bmp || !BmpPixelDataComplete(*bmp, data))
            FailFile(path, Damaged);
        // Run-length data may skip pixels. Qt reuses a bitmap of the right size
        // and format that it is given, so skipped pixels take palette colour 0
        // instead of leftover memory.
        if ((bmp->compression == BmpRle8 || bmp->compression == BmpRle4)
            && (bmp->bitCount == 8 || bmp->bitCount == 4)) {
            decoded = QImage(size, QImage::Format_Indexed8);
            if (decoded.isNull())
                FailFile(path, TooLarge);
            decoded.setColorCount(256);
            decoded.fill(0);
        }
    }

    if (keep && &format == &PngFormat) {
        // The PNG reader decodes into a bitmap of the size and format it
        // reports, and writes every pixel of it.
        const QImage::Format decodedFormat = reader.imageFormat();
        if (decodedFormat != QImage::Format_Invalid && !Reusable(decoded, size, decodedFormat))
            decoded = LargeBitmap(size, decodedFormat);
    }
    if (!reader.read(&decoded) || decoded.isNull())
        FailFile(path, Damaged);
    if (std::int64_t(decoded.width()) * decoded.height() > MaxPicturePixels)
        FailFile(path, TooLarge);
    if (bmp)
        WidenBmpChannels(*bmp, decoded);

    if (!FlattenOverWhite(decoded, picture, keep))
        FailFile(path, TooLarge);   // out of memory for the 24-bit copy
}

void LoadFile(const QString &path, QImage &bitmap, const PictureFormat &format,
              PictureBuffers *buffers = nullptr)
{
    const QByteArray data = ReadWholeFile(path);
    CheckSignature(path, data, format);
    if (&format == &PngFormat)
        CheckPngChunks(path, data);
    if (buffers) {
        // Only the PNG reader writes every pixel of a bitmap it is given. The
        // GIF reader clears only a bitmap it allocates itself, so a reused one
        // would keep the last picture where a frame leaves gaps; BMPs and
        // GIFs therefore decode into fresh memory.
        QImage fresh;
        QImage &decoded = &format == &PngFormat ? buffers->Decoded : fresh;
        DecodePicture(path, data, format, decoded, bitmap, true);
        return;
    }
    // The caller's bitmap is touched only once the picture is ready, so a
    // failed load leaves it as it was.
    QImage decoded, picture;
    DecodePicture(path, data, format, decoded, picture, false);
    bitmap = std::move(picture);
}

QString AsciiUpper(QString text)
{
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return text;
}

} // namespace

void LoadBmpFile(const QString &path, QImage &bitmap)
{
    LoadFile(path, bitmap, BmpFormat);
}

void LoadGifFile(const QString &path, QImage &bitmap)
{
    // For an animation the first frame serves: the first read gives it.
    LoadFile(path, bitmap, GifFormat);
}

void LoadPngFile(const QString &path, QImage &bitmap)
{
    LoadFile(path, bitmap, PngFormat);
}

void LoadResourceImage(const QString &name, QImage &bitmap)
{
    RaiseQtAllocationLimit();

    // Built-in artwork lives under :/named/ with upper-case names and no
    // extension. A name with a path separator would reach outside that
    // folder, so it is simply not found.
    const bool plainName = !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\');
    const QString resourcePath = QStringLiteral(":/named/") + name.toUpper();
    QFile resource(resourcePath);
    if (!plainName || !QFileInfo(resourcePath).isFile() || !resource.open(QIODevice::ReadOnly))
        throw BarwikiError(QStringLiteral("Brak wbudowanego obrazka „%1”.").arg(name));

    QImageReader reader(&resource, "jpeg");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QImage decoded;
    QImage picture;
    if (reader.read(&decoded))
        picture = decoded.convertToFormat(QImage::Format_RGB888);
    if (picture.isNull())
        throw BarwikiError(
            QStringLiteral("Nie można wczytać wbudowanego obrazka „%1”: obrazek jest uszkodzony.")
                .arg(name));
    bitmap = std::move(picture);
}

namespace {

const PictureFormat *FormatOfName(const QString &path)
{
    // The extension is everything from the last dot of the file name on.
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return nullptr;
    const QString extension = AsciiUpper(fileName.mid(dot));
    if (extension == QLatin1String(".BMP"))
        return &BmpFormat;
    if (extension == QLatin1String(".GIF"))
        return &GifFormat;
    if (extension == QLatin1String(".PNG"))
        return &PngFormat;
    return nullptr;
}

} // namespace

bool LoadPictureFile(const QString &path, QImage &bitmap)
{
    const PictureFormat *format = FormatOfName(path);
    if (!format)
        return false;
    LoadFile(path, bitmap, *format);
    return true;
}

bool LoadPictureFile(const QString &path, PictureBuffers &buffers)
{
    const PictureFormat *format = FormatOfName(path);
    if (!format)
        return false;
    LoadFile(path, buffers.Picture, *format, &buffers);
    return true;
}
