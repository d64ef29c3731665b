#include "colouring/Canvas.h"

#include "common/BarwikiError.h"
#include "common/Files.h"
#include "common/Texts.h"
#include "imaging/BitmapCopy.h"
#include "imaging/ImageLoaders.h"
#include "layout/ArtworkNames.h"
#include "layout/Layout.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

constexpr int AreaWidth = Layout::Canvas::Size.width();
constexpr int AreaHeight = Layout::Canvas::Size.height();
constexpr Colour White = ColourFromRgb(255, 255, 255);
constexpr Colour Black = 0;

Colour PixelAt(const QImage &image, int x, int y)
{
    const uchar *p = image.constScanLine(y) + 3 * x;
    return ColourFromRgb(p[0], p[1], p[2]);
}

// Fills the part of the rectangle that lies on the bitmap.
void FillRect(QImage &image, QRect rect, Colour colour)
{
    if (!image.isNull() && image.format() != QImage::Format_RGB888)
        image.convertTo(QImage::Format_RGB888);
    rect &= image.rect();
    if (rect.isEmpty())
        return;
    const uchar rgb[3] = {uchar(ColourRed(colour)), uchar(ColourGreen(colour)),
                          uchar(ColourBlue(colour))};
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        uchar *p = image.scanLine(y) + 3 * rect.left();
        for (int x = rect.left(); x <= rect.right(); ++x, p += 3)
            std::memcpy(p, rgb, 3);
    }
}

// The canvas is always a 24-bit bitmap of at least the picture area's size. A
// bitmap that is not (only before the first picture) is brought there the way
// a resized bitmap grows: old pixels stay at the top left, new ones are white.
void PrepareCanvas(QImage &canvas)
{
    if (!canvas.isNull() && canvas.format() != QImage::Format_RGB888)
        canvas.convertTo(QImage::Format_RGB888);
    if (canvas.width() >= AreaWidth && canvas.height() >= AreaHeight)
        return;
    QImage grown(std::max(canvas.width(), AreaWidth), std::max(canvas.height(), AreaHeight),
                 QImage::Format_RGB888);
    grown.fill(Qt::white);
    CopyClipped(grown, QPoint(0, 0), canvas);
    canvas = grown;
}

} // namespace

void PictureCanvas::ResetChoice()
{
    State.CurrentPicture = -1;
}

void PictureCanvas::ResetUndoRecord()
{
    State.UndoColour = White;
    State.UndoAvailable = false;
    Filler.ClearRuns();
}

void PictureCanvas::ShowStartPicture()
{
    LoadResourceImage(QString::fromLatin1(ArtworkNames::Startowa), Image);
}

bool PictureCanvas::Press(MouseButton button, int x, int y)
{
    if (!Image.valid(x, y))
        return false;
    if (Image.format() != QImage::Format_RGB888)
        Image.convertTo(QImage::Format_RGB888);

    const Colour pressed = PixelAt(Image, x, y);
    if (pressed == Black)
        return false; // outlines are never filled
    if (State.CurrentPicture == -1)
        return false; // the start picture is not for colouring
    Colour fill;
    switch (button) {
    case MouseButton::Left: fill = State.LeftColour; break;
    case MouseButton::Right: fill = State.RightColour; break;
    default: return false;
    }

    // Every qualifying press replaces the undo record, also when the region
    // already has the fill colour: the run list is then empty and the undo
    // that follows changes nothing.
    Filler.Fill(Image, x, y, fill);
    State.UndoAvailable = true;
    State.UndoPoint = QPoint(x, y);
    State.UndoColour = pressed;
    return true;
}

bool PictureCanvas::Undo()
{
    if (!State.UndoAvailable)
        return false;
    // Only the pixels the fill changed go back. Filling again from the pressed
    // point would also recolour any touching area that already had the fill
    // colour and so wipe out earlier colouring.
    PaintRuns(Image, Filler.Runs(), State.UndoColour);
    Filler.ClearRuns();
    State.UndoAvailable = false; // UndoPoint and UndoColour keep their values
    return true;
}

void PictureCanvas::ForgetLastFill()
{
    State.UndoAvailable = false;
    Filler.ClearRuns();
}

QString PictureCanvas::ShowPicture(const QString &path)
{
    QImage picture;
    LoadPictureFile(path, picture);
    Place(picture);
    return PictureCaption(QFileInfo(path).fileName());
}

QString PictureCanvas::OpenChosenPicture(int n, const QString &path)
{
    const QString caption = ShowPicture(path);
    State.CurrentPicture = n;
    ForgetLastFill();
    return caption;
}

void PictureCanvas::Place(const QImage &picture)
{
    PlacePicture(Image, picture);
}

void PlacePicture(QImage &canvas, const QImage &picture)
{
    const QImage source = picture.format() == QImage::Format_RGB888
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB888);
    const int w = source.width();
    const int h = source.height();
    if (w >= AreaWidth && h >= AreaHeight) {
        canvas = source; // shared until the first fill writes to it
        return;
    }

    PrepareCanvas(canvas);
    ClearPictureArea(canvas);
    // Integer division truncates toward zero: an odd spare pixel goes to the
    // right (bottom), and a picture too large in one direction is shifted by
    // half its excess rounded toward zero (583 wide gives -1, not -2).
    const int left = (AreaWidth - w) / 2;
    const int top = (AreaHeight - h) / 2;
    DrawPictureFrame(canvas, left - 1, top - 1, left + w + 1, top + h + 1);

    CopyClipped(canvas, QPoint(left, top), source);
}

void ClearPictureArea(QImage &canvas)
{
    FillRect(canvas, QRect(0, 0, AreaWidth, AreaHeight), White);
}

void DrawPictureFrame(QImage &canvas, int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    const int w = right - left;
    const int h = bottom - top;
    FillRect(canvas, QRect(left, top, w, 1), Black);
    FillRect(canvas, QRect(left, bottom - 1, w, 1), Black);
    FillRect(canvas, QRect(left, top, 1, h), Black);
    FillRect(canvas, QRect(right - 1, top, 1, h), Black);
}

QString PictureCaption(const QString &fileName)
{
    // A name that is not UTF-8 is shown as well as it can be.
    const QString shown = ShownName(fileName);
    const qsizetype dot = shown.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? shown : shown.left(dot);
}
