#include "widgets/Controls.h"

#include "imaging/ArtworkForScreen.h"
#include "widgets/Accessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The place, in pixels from a control's corner, of the centre of device
// pixel `device` on a surface where the control's corner lies at device
// position `origin` and a pixel is `ratio` device pixels wide.
double CentreOfDevicePixel(double device, double origin, double ratio)
{
    return (device + 0.5 - origin) / ratio;
}

// The pixel that place lies in. A centre on the border between two pixels
// counts for the one before it, as Qt counts it both when it scales an image
// without smoothing and when it clips a control whose edge falls there
// (outside at the left and top edges, inside at the right and bottom ones).
int PixelOf(double place)
{
    return int(std::ceil(place - 1e-9)) - 1;
}

} // namespace

QPoint CentredOnScreen(QSize screen, QSize window)
{
    return {std::max(0, (screen.width() - window.width()) / 2),
            std::max(0, (screen.height() - window.height()) / 2)};
}

bool IsPressKey(const QKeyEvent *event)
{
    // A key held down presses once: its repeats would open a folder and then
    // the picture that the focus moves to, or fill one region again and again.
    const int key = event->key();
    return (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        && !event->isAutoRepeat();
}

QRect ScaledRect(const QRect &rect, double scale)
{
    if (scale == 1.0)
        return rect;
    const QPoint topLeft(int(std::lround(rect.x() * scale)), int(std::lround(rect.y() * scale)));
    const QPoint end(int(std::lround((rect.x() + rect.width()) * scale)),
                     int(std::lround((rect.y() + rect.height()) * scale)));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

double FillScale(QSize area, QSize artwork)
{
    if (artwork.isEmpty())
        return 1.0;
    return std::max(1.0, std::min(double(area.width()) / artwork.width(),
                                  double(area.height()) / artwork.height()));
}

void ClickTracker::Press(const QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        LeftDown = true;
}

bool ClickTracker::Release(const QMouseEvent *event, const QRect &area)
{
    if (event->button() != Qt::LeftButton || !LeftDown)
        return false;
    LeftDown = false;
    return area.contains(event->position().toPoint());
}

Hotspot::Hotspot(QWidget *parent, const QRect &geometry, Qt::CursorShape cursor,
                 const QString &hint)
    : QWidget(parent)
{
    InstallAccessibility();
    setGeometry(geometry);
    setCursor(cursor);
    if (!hint.isEmpty())
        setToolTip(hint);
    // Nothing is painted: the artwork of the parent shows through.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

void Hotspot::mousePressEvent(QMouseEvent *event)
{
    Clicks.Press(event);
    emit pressed(event);
}

void Hotspot::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(event);
}

void Hotspot::mouseReleaseEvent(QMouseEvent *event)
{
    emit released(event);
    if (Clicks.Release(event, rect()))
        emit clicked();
}

void Hotspot::keyPressEvent(QKeyEvent *event)
{
    if (IsPressKey(event)) {
        // Acted on once the key's event is over: a click that opens a modal
        // window would otherwise run that window inside the key press, and
        // the window system's release of the key would not end it.
        QMetaObject::invokeMethod(this, &Hotspot::clicked, Qt::QueuedConnection);
        return;
    }
    event->ignore();
}

PictureBox::PictureBox(QWidget *parent, const QRect &geometry) : QWidget(parent)
{
    InstallAccessibility();
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setImage(const QImage &image)
{
    setImage(image, QString());
}

void PictureBox::setImage(const QImage &image, const QString &artworkPath, const QRect &part)
{
    Image = image;
    Source = nullptr;
    ArtworkPath = artworkPath;
    ArtworkPart = part;
    Rendition = QImage();
    RenditionRatio = 0;
    update();
}

void PictureBox::setArtwork(const QString &artworkPath)
{
    setImage(QImage(artworkPath), artworkPath);
}

void PictureBox::setImageSource(const QImage *source)
{
    Source = source;
    ArtworkPath.clear();
    Rendition = QImage();
    update();
}

void PictureBox::setZoom(double zoom)
{
    if (zoom == Zoom)
        return;
    Zoom = zoom;
    Rendition = QImage();
    RenditionRatio = 0;
    update();
}

QRect PictureBox::PixelRect() const
{
    return QRect(0, 0, int(std::ceil(width() / Zoom - 1e-9)), int(std::ceil(height() / Zoom - 1e-9)));
}

QRectF PictureBox::ControlArea(const QRectF &pixels) const
{
    return QRectF(pixels.topLeft() * Zoom, pixels.size() * Zoom);
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Device pixels per image pixel: the screen's, times the zoom.
    const double ratio = painter.device()->devicePixelRatio() * Zoom;
    const bool artwork = !ArtworkPath.isEmpty() && ratio != 1.0;
    // The rendition is chosen when first drawn, and again when the window
    // has moved to a screen of another density or the zoom has changed.
    if (artwork && RenditionRatio != ratio) {
        Rendition = ArtworkForScreen(ArtworkPath, ratio, ArtworkPart);
        RenditionRatio = ratio;
    }
    const QImage &shown = artwork && !Rendition.isNull() ? Rendition : image();
    // Drawn in image pixels: a zoomed control scales the painter.
    if (Zoom != 1.0)
        painter.scale(Zoom, Zoom);
    const QRectF area(0, 0, width() / Zoom, height() / Zoom);
    const QRectF visible = area.intersected(QRectF(QPointF(0, 0), shown.deviceIndependentSize()));
    if (visible.width() < area.width() || visible.height() < area.height())
        painter.fillRect(area, Qt::white);
    // Only the visible part is drawn: the bitmap may be far larger. An image
    // of another density than the screen (the canvas on a dense screen, or
    // zoomed) is scaled without smoothing: Qt's raster engine then gives each
    // device pixel the image pixel its centre lies in, on a border the one
    // before it, which is the rule PixelAt follows (tst_scaling and
    // tst_fillscreen hold them to it).
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const double scale = shown.devicePixelRatio();
    painter.drawImage(visible, shown, QRectF(visible.topLeft() * scale, visible.size() * scale));
}

QPoint PictureBox::PixelAt(const QMouseEvent *event) const
{
    const double device = devicePixelRatioF();
    const double ratio = device * Zoom;
    if (ratio == 1.0)
        return event->position().toPoint();
    // Qt hands a control the press position rounded to whole pixels; the
    // position in the window keeps the device pixel pressed. An event made
    // without one (sent straight to the control) has only its own position.
    const QPointF origin = mapTo(window(), QPointF(0, 0));
    QPointF inWindow = event->scenePosition();
    const QPointF delta = inWindow - origin - event->position();
    if (std::abs(delta.x()) > 0.5 || std::abs(delta.y()) > 0.5)
        inWindow = event->position() + origin;
    const double deviceX = std::floor(inWindow.x() * device + 1e-6);
    const double deviceY = std::floor(inWindow.y() * device + 1e-6);
    return QPoint(PixelOf(CentreOfDevicePixel(deviceX, origin.x() * device, ratio)),
                  PixelOf(CentreOfDevicePixel(deviceY, origin.y() * device, ratio)));
}

void PictureBox::Press(QMouseEvent *event, bool doubleClick)
{
    const QPoint point = PixelAt(event);
    if (devicePixelRatioF() != 1.0 && !PixelRect().contains(point)) {
        // The device pixel pressed shows what lies beside this control.
        event->ignore();
        return;
    }
    if (!doubleClick)
        Clicks.Press(event);
    emit pressed(event->button(), event->modifiers(), point, doubleClick);
    emit pressedEvent(event);
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    Press(event, false);
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press like any other.
    Press(event, true);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (Clicks.Release(event, rect()))
        emit clicked();
}

ColourPatch::ColourPatch(QWidget *parent, const QRect &geometry, QRgb colour)
    : QWidget(parent), Colour(colour)
{
    InstallAccessibility();
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ColourPatch::setColour(QRgb colour)
{
    Colour = colour;
    update();
}

void ColourPatch::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor::fromRgb(Colour));
}

void PictureBox::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
    emit keyPressed(event);
}
