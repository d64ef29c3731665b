#include "library/ThumbnailField.h"

#include "artwork/Layout.h"
#include "artwork/Renditions.h"
#include "colouring/Canvas.h"
#include "common/BarwikiError.h"
#include "common/Texts.h"
#include "imaging/BitmapCopy.h"
#include "imaging/LoadBudget.h"
#include "imaging/Resampler.h"
#include "library/PictureLibrary.h"

#include <QFileInfo>
#include <QFont>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

namespace B = Layout::Browser;

namespace {

constexpr int TextLeft = 30;
constexpr int DotsPerMeterAt96Dpi = 3780;

// Puts a picture on the field with its top-left corner at `at` (in pixels).
// On a field for a dense screen a picture of the field's density is copied
// device pixel for device pixel; one of another density (a thumbnail, 1x) is
// scaled without smoothing, every device pixel of the field showing the
// picture's pixel its centre lies in, so each pixel becomes a block and no
// colour bleeds between pixels.
void PlaceOnField(QImage &field, QPoint at, const QImage &picture)
{
    const double ratio = field.devicePixelRatio();
    if (picture.devicePixelRatio() != ratio) {
        QPainter painter(&field);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(at, picture.deviceIndependentSize()), picture);
        return;
    }
    if (ratio != 1.0)
        at = QPoint(int(std::floor(at.x() * ratio + 0.5)), int(std::floor(at.y() * ratio + 0.5)));
    CopyClipped(field, at, picture);
}

// The message of a failure inside a worker, never letting it escape the
// thread. Loader messages name the file already; anything else is prefixed
// with it.
QString FailureMessage(const QString &fileName, const std::exception_ptr &failure)
{
    const QString prefix = Texts::CannotShowThumbnail.arg(fileName);
    try {
        std::rethrow_exception(failure);
    } catch (const BarwikiError &error) {
        return error.message().contains(fileName) ? error.message() : prefix + error.message();
    } catch (const std::bad_alloc &) {
        return prefix + Texts::CauseOutOfMemory;
    } catch (const std::exception &error) {
        return prefix + QString::fromLocal8Bit(error.what());
    } catch (...) {
        return prefix + Texts::CauseUnknown;
    }
}

} // namespace

QImage NewThumbnailField(double devicePixelRatio)
{
    QImage field(Renditions::RenditionSize(B::PPodMiniatury.size(), devicePixelRatio),
                 QImage::Format_RGB888);
    field.setDevicePixelRatio(devicePixelRatio);
    field.setDotsPerMeterX(DotsPerMeterAt96Dpi);
    field.setDotsPerMeterY(DotsPerMeterAt96Dpi);
    field.fill(Qt::white);
    return field;
}

void ClearThumbnailArea(QImage &field)
{
    field.fill(Qt::white);
}

void DrawClown(QImage &field, const QImage &clown)
{
    PlaceOnField(field, B::ClownPosition, clown);
}

std::vector<FieldLine> FieldTextLines(FieldText text)
{
    // The tops of the lines; the texts themselves are in the table of texts.
    auto lines = [](std::initializer_list<int> tops, const QString *texts) {
        std::vector<FieldLine> result;
        for (const int y : tops)
            result.push_back({y, *texts++});
        return result;
    };
    switch (text) {
    case FieldText::NoFolders:
        return lines({30, 50, 70, 110, 130}, Texts::NoFoldersLines);
    case FieldText::StartScreen:
        return lines({180, 200, 220, 240, 260, 280, 310}, Texts::StartScreenLines);
    case FieldText::EmptyFolder:
        return lines({170, 190}, Texts::EmptyFolderLines);
    }
    return {};
}

QFont FieldFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

void DrawFieldText(QImage &field, FieldText text)
{
    QPainter painter(&field);
    painter.setFont(FieldFont());
    painter.setPen(QColor(0, 128, 0));
    // Each line clears the box it is written in, as over a solid white brush:
    // the start screen's longer lines reach into the clown picture.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    const QSize size = field.deviceIndependentSize().toSize();
    for (const FieldLine &line : FieldTextLines(text)) {
        const QRect box(TextLeft, line.Y, size.width() - TextLeft, size.height() - line.Y);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line.Text);
    }
}

void MakeThumbnail(const QString &path, QImage &thumbnail, PictureBuffers &buffers)
{
    LoadPictureFile(path, buffers);
    ResampleTo(ThumbnailWidth, ThumbnailHeight, ThumbnailFilter, ThumbnailSupport,
               buffers.Picture, thumbnail);
}

void DrawThumbnail(QImage &field, QPoint corner, const QImage &card, const QImage &thumbnail)
{
    if (thumbnail.isNull())
        return;
    PlaceOnField(field, corner, card);
    PlaceOnField(field, corner + B::ThumbnailOffset, thumbnail);
}

QString PageDrawing::ErrorMessage() const
{
    QStringList errors;
    for (const PageCell &cell : Cells) {
        if (!cell.Drawn)
            errors << cell.Error;
    }
    return PageErrorMessage(errors);
}

QString PageErrorMessage(const QStringList &errors)
{
    if (errors.isEmpty())
        return {};
    if (errors.size() == 1)
        return errors.front();
    return Texts::CannotShowThumbnails + u'\n' + errors.join(u'\n');
}

int ThumbnailThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp<unsigned>(cores, 1, CellsPerPage));
}

PageDrawing DrawPage(QImage &field, const QImage &card, const ProgramState &state, int start,
                     int threads)
{
    PageDrawing page;
    const int count = std::clamp<int>(int(state.FileList.size()) - start, 0, CellsPerPage);
    if (start < 0 || count == 0)
        return page;

    const auto cells = std::size_t(count);
    std::vector<QString> paths(cells);
    std::vector<QImage> thumbnails(cells);
    std::vector<std::exception_ptr> failures(cells);
    for (int j = 0; j < count; ++j)
        paths[std::size_t(j)] = PictureFilePath(state, start + j + 1);

    // The cells are handed out one at a time, so a slow picture does not hold
    // up the rest. Each thread keeps its own decode memory for its pictures,
    // and the page's memory budget decides how many decode at once.
    std::atomic<int> next{0};
    LoadBudget budget(PageLoadBudget);
    auto work = [&] {
        PictureBuffers buffers;
        LoadShare share(budget);
        for (int j = next++; j < count; j = next++) {
            const QString &path = paths[std::size_t(j)];
            share.Reserve(PictureLoadBytes(path), [&buffers] { buffers = PictureBuffers(); });
            try {
                MakeThumbnail(path, thumbnails[std::size_t(j)], buffers);
            } catch (...) {
                failures[std::size_t(j)] = std::current_exception();
            }
            share.ShrinkTo(buffers.Picture.sizeInBytes());
        }
    };
    std::vector<std::thread> helpers;
    const int helperCount = std::clamp(threads, 1, count) - 1;
    try {
        for (int t = 0; t < helperCount; ++t)
            helpers.emplace_back(work);
    } catch (const std::system_error &) {
        // No more threads to be had: the ones that started and this one share
        // the work.
    }
    work();
    for (std::thread &helper : helpers)
        helper.join();

    // Drawn here, in cell order, whatever order the pictures were ready in.
    for (int j = 0; j < count; ++j) {
        PageCell cell;
        cell.Index = start + j;
        const QString &name = state.FileList[start + j];
        cell.Hint = PictureCaption(name);
        if (failures[std::size_t(j)]) {
            cell.Error = FailureMessage(name, failures[std::size_t(j)]);
        } else {
            cell.Drawn = true;
            DrawThumbnail(field, B::CellCorner(j + 1), card, thumbnails[std::size_t(j)]);
        }
        page.Cells.push_back(std::move(cell));
    }
    return page;
}
