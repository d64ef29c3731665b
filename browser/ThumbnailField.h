#pragma once

#include "common/ProgramState.h"
#include "imaging/ImageLoaders.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class ThumbnailCache;

// The browser's thumbnail field, drawn without a window: a 490 x 330 bitmap
// with nine cells of thumbnails, or the clown with a short text. The browser
// window shows the bitmap and lays its hotspots over the cells that were
// drawn.

// The thumbnails: every picture is stretched to exactly this size with the
// three-lobed Lanczos filter (entry 5 of the filter table) over a support of
// 5.0, wider than the filter's own, which softens the line art a little.
inline constexpr int ThumbnailWidth = 146;
inline constexpr int ThumbnailHeight = 97;
inline constexpr std::uint8_t ThumbnailFilter = 5;
inline constexpr float ThumbnailSupport = 5.0f;
inline constexpr int CellsPerPage = 9;

// A white 490 x 330 field, 24-bit, at 96 dots per inch (the dots per inch
// decide how large the 8-point texts are drawn). For a screen with more
// device pixels than pixels the field holds that many device pixels per pixel
// (its devicePixelRatio): texts are then written and the artwork drawn for
// that screen, while a thumbnail keeps its 146 x 97 pixels, each drawn as a
// block of device pixels without smoothing. Positions stay in pixels.
QImage NewThumbnailField(double devicePixelRatio = 1.0);

// Paints the whole field white.
void ClearThumbnailArea(QImage &field);

// Draws the clown picture (210 x 210; of the field's density, or drawn as
// blocks) with its top-left corner at (260, 20).
void DrawClown(QImage &field, const QImage &clown);

// The three texts the field can hold besides thumbnails.
enum class FieldText
{
    NoFolders,    // the library has no folders
    StartScreen,  // help for a child who has not chosen a picture yet
    EmptyFolder,  // the folder opened last has no pictures
};

struct FieldLine
{
    int Y;         // top of the line; every line starts at x = 30
    QString Text;
};

// The lines of a text, top to bottom.
std::vector<FieldLine> FieldTextLines(FieldText text);

// The face the texts are written in: Verdana, else DejaVu Sans, 8 points,
// regular.
QFont FieldFont();

// Writes the lines of a text in green RGB(0, 128, 0), each with its top-left
// corner at (30, y), over white.
void DrawFieldText(QImage &field, FieldText text);

// Loads the picture file and stretches it into a 146 x 97 thumbnail. Throws
// BarwikiError when the picture cannot be loaded (a file of another kind than
// BMP, GIF or PNG included); buffers are the caller's work memory, kept
// between pictures.
void MakeThumbnail(const QString &path, QImage &thumbnail, PictureBuffers &buffers);

// Draws the thumbnail card (156 x 106) with its top-left corner at the cell
// corner, and the thumbnail on it at the corner + (2, 2). A null thumbnail
// draws nothing at all.
void DrawThumbnail(QImage &field, QPoint corner, const QImage &card, const QImage &thumbnail);

// One cell of a drawn page.
struct PageCell
{
    int Index = 0;      // 0-based index in FileList
    bool Drawn = false; // false: the picture could not be loaded; the cell stays white
    QString Hint;       // the file name without its extension
    QString Error;      // why the picture could not be shown
    bool FromCache = false; // the thumbnail was kept from before; the picture was not opened
};

struct PageDrawing
{
    std::vector<PageCell> Cells;  // the filled cells, cell 1 first
    // One message for every picture of the page that failed, or empty.
    QString ErrorMessage() const;
};

// How many threads a page is loaded on: as many as the processor runs at
// once, at most one per cell.
int ThumbnailThreads();

// The memory a page's pictures may take while they decode at once (see
// PictureLoadBytes): a page of the largest pictures stays well under a
// gigabyte on any number of threads, while a page of ordinary ones still
// decodes on every thread. A picture larger than this decodes alone.
inline constexpr std::int64_t PageLoadBudget = std::int64_t(512) << 20;

// Draws the page of FileList that starts at index start (cells 1 to 9,
// column by column) on the field, whose cells must be white, and returns when
// the whole page is drawn. The pictures are loaded and shrunk on up to
// `threads` threads, within PageLoadBudget, or taken from the cache when it
// holds them, and drawn in cell order, so the field is the same whatever the
// number of threads. A picture that cannot be loaded leaves its cell white;
// the others are drawn all the same. The browser draws its pages as they come
// with ThumbnailPage (browser/ThumbnailPage.h), which this waits for.
PageDrawing DrawPage(QImage &field, const QImage &card, const ProgramState &state, int start,
                     int threads = ThumbnailThreads(),
                     std::shared_ptr<ThumbnailCache> cache = nullptr);

// The message of the error box after a page: the one failure's own message,
// or the failures one to a line under a heading.
QString PageErrorMessage(const QStringList &errors);
