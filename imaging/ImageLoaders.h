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

// Chooses the loader by the file name's upper-cased extension (".BMP", ".GIF",
// ".PNG") and loads the file. Returns false, leaving the bitmap alone, for any
// other extension.
bool LoadPictureFile(const QString &path, QImage &bitmap);
