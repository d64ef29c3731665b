#pragma once

// Internal to the loaders: what a picture format needs from the common
// loading steps, given as data. Each format family describes itself in its
// own file (BmpFormat.cpp, GifFormat.cpp, PngFormat.cpp); PictureFile.cpp
// runs the steps in order and knows no format by name. Not for use outside
// imaging/.

#include "common/Cause.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

namespace PictureLoading {

// The picture file being loaded, open from the first check to the end of the
// decode. The header checks see its first bytes; the structure checks and
// the decoders read the rest from the file as they go. A file is never held
// whole in memory beside the picture it becomes: an uncompressed BMP or PNG
// is as large as its bitmap.
class PictureSource
{
public:
    // Bytes of the file's start that Head holds: enough for every format's
    // header.
    static constexpr qsizetype HeadBytes = 256;

    // Opens the file and reads its first bytes. Throws BarwikiError (through
    // FailFile) when it is missing, not a regular file, larger than any
    // picture we accept, empty or unreadable.
    explicit PictureSource(const QString &path);
    PictureSource(const PictureSource &) = delete;
    PictureSource &operator=(const PictureSource &) = delete;

    const QString &Path() const { return FilePath; }
    // The file's size when it was opened.
    std::int64_t Size() const { return FileSize; }
    // The first HeadBytes bytes, or the whole of a shorter file.
    const QByteArray &Head() const { return HeadData; }

    // Up to n bytes from offset at, fewer where the file ends: for walking
    // the blocks of a file. The file is read a window at a time, so a walk
    // over many small blocks costs few reads. The view lasts until the next
    // call.
    QByteArrayView Bytes(std::int64_t at, qsizetype n);

    // The file from its start, for a decoder to read.
    QIODevice &FromStart();

private:
    QString FilePath;
    QFile File;
    std::int64_t FileSize = 0;
    QByteArray HeadData;
    std::int64_t WindowStart = 0;
    QByteArray Window;
};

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
    Cause NotOfFormat;           // a file with another format's content
    QByteArrayView Signature;    // first bytes of every file of the format

    // Header size: the dimensions the header (the file's first bytes)
    // declares, judged against the picture-size limit before anything large
    // is allocated.
    DeclaredSize (*DeclaredDimensions)(const QByteArray &head);

    // Structure check before decoding: throws BarwikiError (through
    // FailFile) for a file whose layout cannot be right or whose picture
    // would cost far more than it shows. May be null.
    void (*CheckStructure)(PictureSource &source);

    // Decodes straight into the 24-bit bitmap (reused when it fits), writing
    // every pixel. May be null; a NotHandled outcome hands the file to Qt's
    // reader.
    DirectOutcome (*DecodeDirect)(PictureSource &source, QImage &picture);

    // Decoded-size fix-up: the size Qt's decoder allocates, from the size its
    // reader reports. May be null (the reported size is right).
    QSize (*DecodedSize)(const QByteArray &head, QSize reported);

    // Buffer preparation for Qt's reader: may set up the bitmap the reader is
    // handed (of the decoded size and the format the reader reports), so that
    // pixels the file leaves out have a fixed value. May be null: the reader
    // allocates its own. The bitmap is always fresh: no picture before shows
    // through.
    void (*PrepareDecoded)(const QString &path, const QByteArray &head, QSize size,
                           QImage::Format readerFormat, QImage &decoded);

    // Fix-up of the decoded bitmap before it is flattened to 24 bits. May be
    // null.
    void (*AfterDecode)(PictureSource &source, QImage &decoded);

    // Bytes a pixel costs at the peak of a load, the 24-bit result included;
    // used to plan memory before a load. The file itself is not held.
    int PeakBytesPerPixel;
};

extern const PictureFormat BmpFormat;
extern const PictureFormat GifFormat;
extern const PictureFormat PngFormat;

// Throws PictureError, which names the file (not the whole path) and the cause.
[[noreturn]] void FailFile(const QString &path, Cause cause);

// Into, made a 24-bit bitmap of the given size: kept when it already is one
// that can be written over, else allocated afresh. False when out of memory.
[[nodiscard]] bool Prepare24Bit(QImage &into, QSize size);

// Little- and big-endian fields of a header, read from the given offset; the
// caller checks that they lie inside the data.
[[nodiscard]] std::uint32_t LittleEndian16(QByteArrayView data, qsizetype at);
[[nodiscard]] std::uint32_t LittleEndian32(QByteArrayView data, qsizetype at);
[[nodiscard]] std::uint32_t BigEndian32(QByteArrayView data, qsizetype at);

} // namespace PictureLoading
