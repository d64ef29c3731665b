#include "browser/ThumbnailField.h"

#include "browser/ThumbnailPage.h"
#include "common/Texts.h"
#include "imaging/BitmapCopy.h"
#include "imaging/Resampler.h"
#include "layout/Layout.h"
#include "layout/Renditions.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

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
                     int threads, std::shared_ptr<ThumbnailCache> cache)
{
    ThumbnailPage page(field);
    page.SetCache(std::move(cache));
    page.Start(card, state, start, threads);
    page.Wait();
    return page.Drawing();
}
