// PNG: the chunk list checked against the file's length, then every picture
// decoded by libpng straight into the 24-bit bitmap. Qt's reader is left only
// the files libpng will not start on. A file libpng stops on while decoding
// its pixel data is refused as damaged at once: Qt's reader would run the
// same libpng over the same bytes and stop at the same place, only after
// decoding up to 8 bytes a pixel (5.8 s and 504 MB for a 64-megapixel
// 16-bit picture cut short).

#include "imaging/PictureFormat.h"

#include "imaging/ImageLoaders.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace PictureLoading {
namespace {

constexpr qsizetype SignatureSize = 8;

DeclaredSize PngDeclared(const QByteArray &head)
{
    // The first chunk must be IHDR: width and height are its first fields.
    if (head.size() >= 24 && QByteArrayView(head).sliced(12, 4) == "IHDR")
        return {BigEndian32(head, 16), BigEndian32(head, 20)};
    return {};
}

// Walks the chunk list (length, type, data, CRC after the 8-byte signature)
// and refuses a chunk that claims more bytes than the file has left. A
// decoder would otherwise try to allocate and read whatever length a damaged
// chunk declares, up to gigabytes for a file of a few dozen bytes. Only the
// chunks' first eight bytes are read.
void CheckPngChunks(PictureSource &source)
{
    constexpr std::int64_t ChunkOverhead = 12;   // length, type, CRC
    const std::int64_t size = source.Size();
    std::int64_t pos = SignatureSize;
    while (pos < size) {
        const QByteArrayView start = source.Bytes(pos, 8);
        if (size - pos < ChunkOverhead || start.size() < 8)
            FailFile(source.Path(), Cause::Damaged);
        const std::uint32_t length = BigEndian32(start, 0);
        if (length > 0x7fffffffu || std::int64_t(length) > size - pos - ChunkOverhead)
            FailFile(source.Path(), Cause::Damaged);
        const bool isEnd = start.sliced(4, 4) == "IEND";
        pos += ChunkOverhead + std::int64_t(length);
        if (isEnd)
            break;
    }
}

// Every PNG, whatever its colour type and bit depth, interlaced or not, comes
// out of libpng as rows of 8-bit RGB or RGBA:
// - palette indices become their colours, grey of 1, 2 or 4 bits is spread
//   over 0..255, grey becomes RGB;
// - a tRNS chunk (a transparent palette entry, grey or RGB value) becomes an
//   alpha channel, matched against the samples at the file's own depth;
// - 16-bit samples are scaled to 8 bits with rounding (v * 255 / 65535), row
//   by row, so a 16-bit picture never costs more than its 24-bit result.
// RGB rows go straight into the bitmap; RGBA rows are laid over white as they
// come, each pixel as FlattenOverWhite does it. No gamma is applied and bKGD
// is ignored: the file's own samples are what the child colours. These are
// the bytes Qt's reader gives for the same files, followed by the conversion
// to 24 bits over white; libpng writes every pixel, whatever was in the
// bitmap before.
//
// libpng reports errors with longjmp. The functions that call it hold no C++
// objects with destructors between setjmp and the calls, and only hand back
// an outcome; the caller owns everything that has to be released.


struct PngDirectHeader
{
    png_uint_32 Width;
    png_uint_32 Height;
    int Passes;
    int Channels;   // 3: RGB, 4: RGBA
};

// Reads from the file as libpng asks; a short read ends the decode.
void PngReadBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto *file = static_cast<QIODevice *>(png_get_io_ptr(png));
    if (file->read(reinterpret_cast<char *>(out), qint64(length)) != qint64(length))
        png_error(png, "unexpected end of file");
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
    explicit PngDirectReader(QIODevice &file)
    {
        Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngStop, PngIgnoreWarning);
        if (Png)
            Info = png_create_info_struct(Png);
        if (Png && Info) {
            png_set_read_fn(Png, &file, PngReadBytes);
            // Every chunk's CRC is still checked, the pixel data's included;
            // the zlib stream's own checksum over the inflated bytes only
            // repeats that check, at a tenth of a large picture's load.
            png_set_option(Png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
        }
    }
    ~PngDirectReader() { png_destroy_read_struct(&Png, &Info, nullptr); }
    PngDirectReader(const PngDirectReader &) = delete;
    PngDirectReader &operator=(const PngDirectReader &) = delete;

    bool ready() const { return Png && Info; }
    png_structp png() const { return Png; }
    png_infop info() const { return Info; }

private:
    png_structp Png = nullptr;
    png_infop Info = nullptr;
};

// Reads the chunks up to the pixel data and sets libpng to give 8-bit RGB or
// RGBA rows; NotHandled for any error.
DirectOutcome PngReadDirectHeader(png_structp png, png_infop info, PngDirectHeader *header)
{
    if (setjmp(png_jmpbuf(png)))
        return DirectOutcome::NotHandled;
    png_read_info(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    header->Passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header->Width = png_get_image_width(png, info);
    header->Height = png_get_image_height(png, info);
    header->Channels = png_get_channels(png, info);
    if (png_get_bit_depth(png, info) != 8 || (header->Channels != 3 && header->Channels != 4)
        || png_get_rowbytes(png, info) != std::size_t(header->Width) * header->Channels)
        return DirectOutcome::NotHandled;
    return DirectOutcome::Done;
}

// RGB: decodes every row (every pass of an interlaced picture) into the rows
// from first on, stride bytes apart, then reads the chunks after the pixel
// data. Each pass writes only its own pixels; together they write them all.
DirectOutcome PngReadRgbRows(png_structp png, const PngDirectHeader *header, unsigned char *first,
                             std::ptrdiff_t stride)
{
    if (setjmp(png_jmpbuf(png)))
        return DirectOutcome::NotHandled;
    for (int pass = 0; pass < header->Passes; ++pass) {
        for (png_uint_32 y = 0; y < header->Height; ++y)
            png_read_row(png, first + std::ptrdiff_t(y) * stride, nullptr);
    }
    png_read_end(png, nullptr);
    return DirectOutcome::Done;
}

// Lays the pixels of one RGBA row from column `from` on, every `step`th,
// over white into the RGB row.
void RgbaOverWhite(const unsigned char *rgba, unsigned char *rgb, png_uint_32 width,
                   png_uint_32 from, png_uint_32 step)
{
    for (png_uint_32 x = from; x < width; x += step) {
        const unsigned char *s = rgba + std::size_t(x) * 4;
        unsigned char *d = rgb + std::size_t(x) * 3;
        const int a = s[3];
        const int white = 255 * (255 - a) + 127;
        d[0] = static_cast<unsigned char>((s[0] * a + white) / 255);
        d[1] = static_cast<unsigned char>((s[1] * a + white) / 255);
        d[2] = static_cast<unsigned char>((s[2] * a + white) / 255);
    }
}

// RGBA: each row is decoded into the one-row scratch buffer and laid over
// white into the bitmap at once, so no RGBA copy of the picture is ever
// held. In pass p of an interlaced picture libpng fills in only that pass's
// pixels of the row, and only those are laid over white; every pixel belongs
// to exactly one pass.
DirectOutcome PngReadRgbaRows(png_structp png, const PngDirectHeader *header, unsigned char *first,
                              std::ptrdiff_t stride, unsigned char *scratch, int interlaced)
{
    if (setjmp(png_jmpbuf(png)))
        return DirectOutcome::NotHandled;
    for (int pass = 0; pass < header->Passes; ++pass) {
        for (png_uint_32 y = 0; y < header->Height; ++y) {
            png_read_row(png, scratch, nullptr);
            unsigned char *row = first + std::ptrdiff_t(y) * stride;
            if (!interlaced)
                RgbaOverWhite(scratch, row, header->Width, 0, 1);
            else if (PNG_ROW_IN_INTERLACE_PASS(y, pass))
                RgbaOverWhite(scratch, row, header->Width, PNG_PASS_START_COL(pass),
                              png_uint_32(1) << PNG_PASS_COL_SHIFT(pass));
        }
    }
    png_read_end(png, nullptr);
    return DirectOutcome::Done;
}

DirectOutcome DecodePngDirect(PictureSource &source, QImage &picture)
{
    const QString &path = source.Path();
    PngDirectReader reader(source.FromStart());
    if (!reader.ready())
        return DirectOutcome::NotHandled;
    PngDirectHeader header{};
    if (PngReadDirectHeader(reader.png(), reader.info(), &header) != DirectOutcome::Done)
        return DirectOutcome::NotHandled;
    if (header.Width == 0 || header.Height == 0
        || std::int64_t(header.Width) * header.Height > MaxPicturePixels)
        return DirectOutcome::NotHandled;
    const QSize size(int(header.Width), int(header.Height));
    if (!Prepare24Bit(picture, size))
        FailFile(path, Cause::PictureTooLarge);
    DirectOutcome outcome;
    if (header.Channels == 3) {
        outcome = PngReadRgbRows(reader.png(), &header, picture.bits(), picture.bytesPerLine());
    } else {
        std::vector<unsigned char> scratch(std::size_t(header.Width) * 4);
        const int interlaced =
            png_get_interlace_type(reader.png(), reader.info()) != PNG_INTERLACE_NONE;
        outcome = PngReadRgbaRows(reader.png(), &header, picture.bits(), picture.bytesPerLine(),
                                  scratch.data(), interlaced);
    }
    if (outcome != DirectOutcome::Done)
        FailFile(path, Cause::Damaged);
    return outcome;
}

// The files libpng will not start on go to Qt's reader, which decodes into a
// bitmap of the size and format it reports when it is handed one. That bitmap is
// fresh and cleared, so rows a damaged file never reaches hold no earlier
// picture and the same file always gives the same bytes.
void PreparePng(const QString &path, const QByteArray &, QSize size, QImage::Format readerFormat,
                QImage &decoded)
{
    if (readerFormat == QImage::Format_Invalid)
        return;
    decoded = QImage(size, readerFormat);
    if (decoded.isNull())
        FailFile(path, Cause::PictureTooLarge);
    decoded.fill(0);
}

} // namespace

// libpng decodes every PNG it starts on straight into the 24-bit picture, with
// a row or two of its own beside it: 3 bytes a pixel and a little. (Qt's
// reader, left only the files libpng will not start on, runs the same libpng
// and stops on them too.)
const PictureFormat PngFormat{
    "png", Cause::NotPng, "\x89PNG\r\n\x1a\n",
    PngDeclared, CheckPngChunks, DecodePngDirect, nullptr, PreparePng, nullptr,
    4,
};

} // namespace PictureLoading
