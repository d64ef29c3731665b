// The steps every picture file goes through, whatever its format: open the
// file, check its signature, judge the declared size, check its structure,
// decode (straight to 24 bits where the format can, else with Qt's reader),
// flatten over white. The formats describe their own steps in
// PictureFormat.h; nothing here knows a format by name.

#include "imaging/ImageLoaders.h"
#include "imaging/PictureFormat.h"

#include "common/BarwikiError.h"
#include "common/Files.h"
#include "common/Texts.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

namespace PictureLoading {

void FailFile(const QString &path, Cause cause)
{
    throw PictureError(path, cause);
}

std::uint32_t LittleEndian16(QByteArrayView data, qsizetype at)
{
    const auto *u = reinterpret_cast<const unsigned char *>(data.constData() + at);
    return std::uint32_t(u[0]) | (std::uint32_t(u[1]) << 8);
}

std::uint32_t LittleEndian32(QByteArrayView data, qsizetype at)
{
    return LittleEndian16(data, at) | (LittleEndian16(data, at + 2) << 16);
}

std::uint32_t BigEndian32(QByteArrayView data, qsizetype at)
{
    const auto *u = reinterpret_cast<const unsigned char *>(data.constData() + at);
    return (std::uint32_t(u[0]) << 24) | (std::uint32_t(u[1]) << 16) | (std::uint32_t(u[2]) << 8)
        | std::uint32_t(u[3]);
}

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
// PNG, 8 bytes) fit with room for headers and metadata. Checked when the
// file is opened, so no decoder reads through more.
constexpr std::int64_t MaxPictureFileBytes =
    MaxPicturePixels * LargestDecodedBytesPerPixel + (std::int64_t(64) << 20);

// A walk over a file's blocks reads this much at a time.
constexpr qsizetype WindowBytes = 16 * 1024;

void RaiseQtAllocationLimit()
{
    static const bool done = [] {
        QImageReader::setAllocationLimit(QtAllocationLimitMB);
        return true;
    }();
    (void)done;
}

} // namespace

PictureSource::PictureSource(const QString &path) : FilePath(path)
{
    // Directories, pipes and devices are not picture files; reading a pipe or
    // a device could also block or never end, so none is even opened.
    if (const std::optional<Cause> cause =
            OpenFileStart(File, path, HeadBytes, HeadData, FolderInPlace::Unreadable))
        FailFile(path, *cause);
    // The size of the file now open, which the checks judge.
    FileSize = File.size();
    if (FileSize > MaxPictureFileBytes)
        FailFile(path, Cause::PictureTooLarge);
}

QByteArrayView PictureSource::Bytes(std::int64_t at, qsizetype n)
{
    if (at < 0 || n < 0 || at >= FileSize)
        return {};
    if (at < WindowStart || at + n > WindowStart + Window.size()) {
        // A read error leaves the window short, as the end of the file does.
        Window.clear();
        WindowStart = at;
        if (File.seek(at))
            Window = File.read(std::max(n, WindowBytes));
    }
    const qsizetype offset = qsizetype(at - WindowStart);
    return QByteArrayView(Window).sliced(offset, std::min(n, Window.size() - offset));
}

QIODevice &PictureSource::FromStart()
{
    File.seek(0);
    return File;
}

namespace {

void CheckSignature(const QString &path, const QByteArray &data, const PictureFormat &format)
{
    if (data.startsWith(format.Signature))
        return;
    // A file cut off inside the signature is a damaged picture of the format,
    // anything else is some other kind of file.
    if (data.size() < format.Signature.size() && format.Signature.startsWith(data))
        FailFile(path, Cause::Damaged);
    FailFile(path, format.NotOfFormat);
}

bool TooManyPixels(std::int64_t width, std::int64_t height)
{
    return width > MaxPicturePixels || height > MaxPicturePixels
        || width * height > MaxPicturePixels;
}

// Whether a bitmap can be written over as it is: the right size and format,
// and its pixels shared with no other image (writing would copy them first).
bool Reusable(const QImage &image, QSize size, QImage::Format format)
{
    return !image.isNull() && image.size() == size && image.format() == format
        && image.isDetached();
}

// A bitmap for a large picture. The first touch of fresh memory costs a page
// fault for every 4 KB; for a 30 MB picture that is as slow as decoding it,
// and for a 192 MB one (64 megapixels) it was a third of a second of every
// load. Asked for in 2 MB steps with the hint that the system may back them
// with large pages, the same memory is ready in a few milliseconds. Falls
// back to a plain bitmap where that is not to be had.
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

} // namespace

bool Prepare24Bit(QImage &into, QSize size)
{
    if (Reusable(into, size, QImage::Format_RGB888))
        return true;
    into = QImage();
    into = LargeBitmap(size, QImage::Format_RGB888);
    return !into.isNull();
}

namespace {

// The decoded picture made the 24-bit picture; transparent and partly
// transparent pixels are blended over white, as if the picture were drawn on
// a new sheet. A 32-bit picture (what Qt's BMP and GIF readers give) becomes
// 24 bits in its own memory, which Qt then shrinks, so that the largest
// pictures are never held twice; other formats are converted. Decoded must
// be the only holder of its pixels for that. False when out of memory.
bool FlattenOverWhite(QImage &decoded, QImage &picture)
{
    if (decoded.hasAlphaChannel()) {
        if (decoded.format() != QImage::Format_ARGB32)
            decoded = decoded.convertToFormat(QImage::Format_ARGB32);
        if (decoded.isNull())
            return false;
        // Each pixel is laid over white where it lies; the alpha that is left
        // is opaque, so the pixels read the same as 32-bit RGB.
        const int width = decoded.width();
        for (int y = 0; y < decoded.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(decoded.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb p = line[x];
                const int a = qAlpha(p);
                const int white = 255 * (255 - a) + 127;
                line[x] = qRgb((qRed(p) * a + white) / 255, (qGreen(p) * a + white) / 255,
                               (qBlue(p) * a + white) / 255);
            }
        }
        decoded.reinterpretAsFormat(QImage::Format_RGB32);
    }
    decoded.convertTo(QImage::Format_RGB888);
    if (decoded.isNull())
        return false;
    picture = std::move(decoded);
    return true;
}

// Qt's reader, for the formats and files no direct decoder takes. It reads
// one format only: the format is forced and Qt may not try any other reader.
// The reader always decodes into fresh memory (prepared by the format, or its
// own), so nothing of an earlier picture can show through pixels a reader
// leaves alone, and that memory becomes the picture. A bitmap kept from the
// picture before is let go first: it is no use here.
void DecodeWithQt(PictureSource &source, const PictureFormat &format, QImage &picture)
{
    RaiseQtAllocationLimit();
    picture = QImage();
    const QString &path = source.Path();

    QImage decoded;
    {
        QImageReader reader(&source.FromStart(), format.QtFormat);
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);

        QSize size = reader.size();
        if (size == QSize())   // the reader could not make sense of the header
            FailFile(path, Cause::Damaged);
        if (format.DecodedSize)
            size = format.DecodedSize(source.Head(), size);
        size.setHeight(std::abs(size.height()));   // a BMP stored top-down gives a negative height
        if (size.width() <= 0 || size.height() <= 0)
            FailFile(path, Cause::Damaged);
        if (std::int64_t(size.width()) * size.height() > MaxPicturePixels)
            FailFile(path, Cause::PictureTooLarge);

        if (format.PrepareDecoded)
            format.PrepareDecoded(path, source.Head(), size, reader.imageFormat(), decoded);
        if (!reader.read(&decoded) || decoded.isNull())
            FailFile(path, Cause::Damaged);
        // A reader may keep a share of the picture it gave (Qt's GIF reader
        // keeps it for the next frame); once the reader is gone, nothing else
        // holds the pixels.
    }
    if (std::int64_t(decoded.width()) * decoded.height() > MaxPicturePixels)
        FailFile(path, Cause::PictureTooLarge);
    if (format.AfterDecode)
        format.AfterDecode(source, decoded);

    if (!FlattenOverWhite(decoded, picture))
        FailFile(path, Cause::PictureTooLarge);   // out of memory for the 24-bit copy
}

// The one way a file becomes a picture. Picture receives it, its memory
// reused when it fits.
void DecodeFile(const QString &path, const PictureFormat &format, QImage &picture)
{
    PictureSource source(path);
    const QByteArray &head = source.Head();
    CheckSignature(path, head, format);
    // The header's own figures first: Qt's readers fail on some large sizes
    // without saying why (a BMP above 16384 x 16384, for one).
    const DeclaredSize declared = format.DeclaredDimensions(head);
    if (TooManyPixels(declared.Width, declared.Height))
        FailFile(path, Cause::PictureTooLarge);
    if (format.CheckStructure)
        format.CheckStructure(source);
    if (!format.DecodeDirect
        || format.DecodeDirect(source, picture) != DirectOutcome::Done)
        DecodeWithQt(source, format, picture);
    // What the bitmap says about itself is this picture's alone: a reused
    // one keeps no colour space or resolution of the one before. The bytes
    // are the file's own samples; nothing here manages colour.
    if (picture.colorSpace().isValid())
        picture.setColorSpace(QColorSpace());
    const QImage blank(1, 1, QImage::Format_RGB888);
    if (picture.dotsPerMeterX() != blank.dotsPerMeterX())
        picture.setDotsPerMeterX(blank.dotsPerMeterX());
    if (picture.dotsPerMeterY() != blank.dotsPerMeterY())
        picture.setDotsPerMeterY(blank.dotsPerMeterY());
}

// Upper-cases the ASCII letters only, so that no other letter can turn into
// one of the extensions compared against.
QString AsciiUpper(QString text)
{
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return text;
}

const std::array<std::pair<const char *, const PictureFormat *>, 3> Extensions{{
    {".BMP", &BmpFormat},
    {".GIF", &GifFormat},
    {".PNG", &PngFormat},
}};

const PictureFormat *FormatOfName(const QString &path)
{
    // The extension is everything from the last dot of the file name on.
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return nullptr;
    const QString extension = AsciiUpper(fileName.mid(dot));
    for (const auto &[name, format] : Extensions) {
        if (extension == QLatin1String(name))
            return format;
    }
    return nullptr;
}

const PictureFormat &FormatOfNameOrFail(const QString &path)
{
    const PictureFormat *format = FormatOfName(path);
    if (!format)
        FailFile(path, Cause::NotAPicture);
    return *format;
}

void LoadFile(const QString &path, QImage &bitmap, const PictureFormat &format)
{
    // The caller's bitmap is touched only once the picture is ready, so a
    // failed load leaves it as it was.
    QImage picture;
    DecodeFile(path, format, picture);
    bitmap = std::move(picture);
}

} // namespace
} // namespace PictureLoading

using namespace PictureLoading;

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

bool IsPictureFileName(const QString &path)
{
    return FormatOfName(path) != nullptr;
}

void LoadPictureFile(const QString &path, QImage &bitmap)
{
    LoadFile(path, bitmap, FormatOfNameOrFail(path));
}

void LoadPictureFile(const QString &path, PictureBuffers &buffers)
{
    DecodeFile(path, FormatOfNameOrFail(path), buffers.Picture);
}

std::int64_t PictureLoadBytes(const QString &path)
{
    const PictureFormat *format = FormatOfName(path);
    QFile file;
    if (!format || OpenToRead(file, path) != OpenedFile::Opened)
        return 0;
    const DeclaredSize declared = format->DeclaredDimensions(file.read(PictureSource::HeadBytes));
    if (TooManyPixels(declared.Width, declared.Height))
        return 0;   // refused from its header
    return declared.Width * declared.Height * format->PeakBytesPerPixel;
}

void LoadResourceImage(const QString &name, QImage &bitmap)
{
    RaiseQtAllocationLimit();

    // Built-in artwork lives under :/named/ with upper-case names and no
    // extension. A name with a path separator would reach outside that
    // folder, and one with "@" would name a rendition for dense screens
    // instead of the picture's own pixels, so neither is found.
    const bool plainName = !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\')
                           && !name.contains(u'@');
    const QString resourcePath = QStringLiteral(":/named/") + name.toUpper();
    QFile resource(resourcePath);
    if (!plainName || !QFileInfo(resourcePath).isFile() || !resource.open(QIODevice::ReadOnly))
        throw BarwikiError(Texts::NoBuiltInPicture.arg(name));

    QImageReader reader(&resource, "jpeg");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QImage decoded;
    QImage picture;
    if (reader.read(&decoded))
        picture = decoded.convertToFormat(QImage::Format_RGB888);
    if (picture.isNull())
        throw BarwikiError(Texts::CannotLoadBuiltInPicture.arg(name, Texts::CauseBuiltInDamaged));
    bitmap = std::move(picture);
}
