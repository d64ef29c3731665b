#pragma once

// Internal to the loaders: what a picture format needs from the common
// loading steps, given as data. Each format family describes itself in its
// own file (BmpFormat.cpp, GifFormat.cpp, PngFormat.cpp); PictureFile.cpp
// runs the steps in order and knows no format by name. Not for use outside
// imaging/.

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

namespace PictureLoading {

// Width and height as a header declares them; 0 where it does not say.
struct DeclaredSize
{
    std::int64_t Width = 0;
    std::int64_t Height = 0;
};

// Where a direct decoder left things.
enum class DirectOutcome
{
    Done,         // the picture is in the 24-bit bitmap, every pixel written
    NotHandled,   // left to Qt's reader; the bitmap may hold anything
};

struct PictureFormat
{
    const char *QtFormat;        // Qt reader's format key
    const char *Name;            // in messages: "to nie jest obrazek <Name>"
    QByteArrayView Signature;    // first bytes of every file of the format

    // Header size: the dimensions the header declares, judged against the
    // picture-size limit before anything large is allocated.
    DeclaredSize (*DeclaredDimensions)(const QByteArray &data);

    // Structure check before decoding: throws BarwikiError (through
    // FailFile) for a file whose layout cannot be right or whose picture
    // would cost far more than it shows. May be null.
    void (*CheckStructure)(const QString &path, const QByteArray &data);

    // Decodes straight into the 24-bit bitmap (reused when it fits, allocated
    // to be kept when keep is set), writing every pixel. May be null; a
    // NotHandled outcome hands the file to Qt's reader.
    DirectOutcome (*DecodeDirect)(const QString &path, const QByteArray &data, QImage &picture,
                                  bool keep);

    // Decoded-size fix-up: the size Qt's decoder allocates, from the size its
    // reader reports. May be null (the reported size is right).
    QSize (*DecodedSize)(const QByteArray &data, QSize reported);

    // Buffer preparation for Qt's reader: may set up the bitmap the reader is
    // handed (of the decoded size and the format the reader reports), so that
    // pixels the file leaves out have a fixed value. May be null: the reader
    // allocates its own. The bitmap is always fresh: no picture before shows
    // through.
    void (*PrepareDecoded)(const QString &path, const QByteArray &data, QSize size,
                           QImage::Format readerFormat, QImage &decoded);

    // Fix-up of the decoded bitmap before it is flattened to 24 bits. May be
    // null.
    void (*AfterDecode)(const QByteArray &data, QImage &decoded);

    // Bytes a pixel costs at the peak of a load on Qt's path, the 24-bit
    // result included; used to plan memory before a load.
    int PeakBytesPerPixel;
};

extern const PictureFormat BmpFormat;
extern const PictureFormat GifFormat;
extern const PictureFormat PngFormat;

// Every message names the file (not the whole path) and the cause.
[[noreturn]] void FailFile(const QString &path, const QString &cause);

// Into, made a 24-bit bitmap of the given size: kept when it already is one
// that can be written over, else allocated afresh (as memory to be kept, when
// keep is set). False when out of memory.
bool Prepare24Bit(QImage &into, QSize size, bool keep);

// Little- and big-endian fields of a header, read from the given offset; the
// caller checks that they lie inside the data.
std::uint32_t LittleEndian16(const QByteArray &data, qsizetype at);
std::uint32_t LittleEndian32(const QByteArray &data, qsizetype at);
std::uint32_t BigEndian32(const QByteArray &data, qsizetype at);

} // namespace PictureLoading
