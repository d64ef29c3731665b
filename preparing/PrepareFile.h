#pragma once

#include "common/BarwikiError.h"
#include "common/Cause.h"
#include "preparing/PageVerdict.h"

#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// Reading the files parents bring and preparing their colouring pages. The
// kind of file is told by its content, not by its name: a JPEG saved as
// ".png" is still a JPEG.
//
//   pictures  every raster format Qt reads (PNG, JPEG, GIF, BMP, WebP, TIFF,
//             ...); BMP, GIF and PNG through the program's own loaders, the
//             rest with the same care: the size is checked from the header
//             before anything is decoded, and a JPEG must be complete. A
//             JPEG larger than the preparing needs is decoded at a reduced
//             scale by the decoder itself; every page of a TIFF of several
//             becomes a page
//   SVG       drawn by Qt SVG
//   PDF       every page drawn by Poppler; each page becomes one page
//
// Drawings from vectors (SVG, PDF) are drawn twice: small, to find where the
// drawing is, then that part alone, large enough for a sharp page.

// A PDF with more pages than MaxDocumentPages (common/Cause.h) is refused.
// Files larger than these are refused before they are read.
inline constexpr std::int64_t MaxDocumentFileBytes = std::int64_t(512) << 20;
inline constexpr std::int64_t MaxDrawingFileBytes = std::int64_t(32) << 20;

struct PreparedPage
{
    QImage Page;      // PreparedPageSize, Format_Grayscale8, only 0 and 255
    int Number = 0;   // the page's number in a document of several pages, else 0
};

// A page of a document that was left out, and why (PageVerdict.h).
struct SkippedPage
{
    int Number = 0;
    PageSkip Reason = PageSkip::NearlyBlank;
};

// A JPEG with more pixels than this is decoded at a reduced scale, by the
// decoder itself, to at most this many: far more than a page needs, and a
// 64-megapixel photo or a 1200 dpi scan fits the worker's memory.
inline constexpr std::int64_t MostDecodedJpegPixels = 16'000'000;
// Larger JPEGs than this are refused even so: a 1200 dpi A4 scan has 140
// million pixels, a 64-megapixel photo 64.
inline constexpr std::int64_t MostScaledJpegPixels = 256'000'000;

// Whether a file starting with these bytes is one of the library's own
// formats (BMP, GIF, PNG), which the program's own loaders read in the
// program itself; every other file is prepared in the worker.
[[nodiscard]] bool IsOwnPictureFormat(const QByteArray &head);
// Whether a file starting with these bytes is an SVG drawing, the one kind
// that may need the toolkit's fonts.
[[nodiscard]] bool IsSvgDrawing(const QByteArray &head);

// The pages of one file: one for a picture or an SVG drawing, one for each
// page of a PDF or a TIFF that has something to colour on it (the others are
// left out, and told in `skipped` when given). Throws PictureError
// (common/BarwikiError.h) naming the file (not its folder) and the cause when
// the file cannot be read or holds nothing to colour at all.
[[nodiscard]] std::vector<PreparedPage> PrepareFile(const QString &path,
                                                    std::vector<SkippedPage> *skipped = nullptr);

// Called as each page (from 1) of a document, or the one drawing or picture
// (0), starts being drawn: the worker's sign of life for the time limits.
using PageStarted = std::function<void(int page)>;

// What the worker tells the program while it prepares, each optional.
struct PreparingSteps
{
    // The number of pages the file holds (1 for a picture or a drawing), as
    // soon as it is known and before the first page starts.
    std::function<void(int pages)> Counted;
    PageStarted Started;
    // Each page as soon as it is finished, so that the program can show the
    // first while the others are still being made; it is still returned.
    std::function<void(const PreparedPage &page)> Finished;
    // Each page of a document left out, as soon as it is; still told in
    // `skipped` too.
    std::function<void(const SkippedPage &page)> Skipped;
};

// PrepareFile for a file already open for reading, read from its start, of
// any kind (the program's own formats through Qt's readers): the worker's
// part, which has a descriptor and no path. Messages name `path`.
[[nodiscard]] std::vector<PreparedPage> PrepareOpenFile(QFile &file, const QString &path,
                                                        const PreparingSteps &steps = {},
                                                        std::vector<SkippedPage> *skipped = nullptr);

// The page as a PNG file's bytes: one bit a pixel, black and white, with
// the texts given as the PNG's text entries (key, value). Throws
// BarwikiError (Texts::CannotEncodePage) when the PNG writer fails, as for a
// null page, rather than giving no bytes or part of a file.
[[nodiscard]] QByteArray EncodePagePng(const QImage &page,
                                       const QList<std::pair<QString, QString>> &texts = {});
