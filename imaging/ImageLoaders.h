#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

// Loaders of picture files and of the built-in artwork. Each fills the
// caller's bitmap in place with a 24-bit (QImage::Format_RGB888) picture at the
// picture's own size, or throws BarwikiError with a Polish message naming the
// file and the cause. Nothing is cached; each call decodes again.

// Pictures larger than this are refused from their header, before anything
// large is allocated. An A4 page scanned at 600 dpi (4960 x 7016) still loads.
inline constexpr std::int64_t MaxPicturePixels = 64'000'000;

void LoadBmpFile(const QString &path, QImage &bitmap);
void LoadGifFile(const QString &path, QImage &bitmap);
void LoadPngFile(const QString &path, QImage &bitmap);

// The named built-in artwork, looked up ignoring letter case ("Podstawa",
// "PODSTAWA" and "podstawa" are the same image).
void LoadResourceImage(const QString &name, QImage &bitmap);

// Whether the file name's upper-cased extension is one of ".BMP", ".GIF" and
// ".PNG" (only ASCII letters are upper-cased).
[[nodiscard]] bool IsPictureFileName(const QString &path);

// Chooses the loader by the file name's upper-cased extension (".BMP", ".GIF",
// ".PNG") and loads the file. Any other extension throws BarwikiError naming
// the file, like every other failure, and leaves the bitmap alone.
void LoadPictureFile(const QString &path, QImage &bitmap);

// Memory kept from one load to the next. A large picture costs as much in
// fresh memory (the first touch of every page of it) as in decoding, so a run
// of pictures of one size, such as a page of thumbnails, decodes into the
// bitmap the last picture left. One per thread; not to be shared.
struct PictureBuffers
{
    QImage Picture;  // the 24-bit picture the load gives
};

// LoadPictureFile into buffers.Picture, reusing its memory when the new
// picture has its size and it is shared with no other image. Every pixel is
// written and the bitmap keeps nothing of the picture before (no colour space
// or resolution either): the bytes are those LoadPictureFile gives. When the
// load fails, buffers.Picture may hold anything; the buffers stay usable.
void LoadPictureFile(const QString &path, PictureBuffers &buffers);

// About how many bytes of memory loading the file takes at its peak, from its
// size and its header alone: a load planner's figure, not a promise. 0 for a
// file that is refused before anything large is allocated (no such file, an
// unknown extension, a size above the limit).
[[nodiscard]] std::int64_t PictureLoadBytes(const QString &path);
