#include "widgets/Controls.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

QPoint CentredOnScreen(QSize screen, QSize window)
{
    return {std::max(0, (screen.width() - window.width()) / 2),
            std::max(0, (screen.height() - window.height()) / 2)};
}

void ClickTracker::press(const QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        LeftDown = true;
}

bool ClickTracker::release(const QMouseEvent *event, const QRect &area)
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
    Clicks.press(event);
    emit pressed(event);
}

void Hotspot::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(event);
}

void Hotspot::mouseReleaseEvent(QMouseEvent *event)
{
    emit released(event);
    if (Clicks.release(event, rect()))
        emit clicked();
}

PictureBox::PictureBox(QWidget *parent, const QRect &geometry) : QWidget(parent)
{
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setImage(const QImage &image)
{
    Image = image;
    Source = nullptr;
    update();
}

void PictureBox::setImageSource(const QImage *source)
{
    Source = source;
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QImage &shown = image();
    if (shown.width() < width() || shown.height() < height())
        painter.fillRect(rect(), Qt::white);
    // Only the visible part is drawn: the bitmap may be far larger.
    painter.drawImage(QPoint(0, 0), shown, rect());
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    Clicks.press(event);
    emit pressed(event->button(), event->modifiers(), event->position().toPoint(), false);
    emit pressedEvent(event);
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press like any other.
    emit pressed(event->button(), event->modifiers(), event->position().toPoint(), true);
    emit pressedEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (Clicks.release(event, rect()))
        emit clicked();
}

ColourPatch::ColourPatch(QWidget *parent, const QRect &geometry, QRgb colour)
    : QWidget(parent), Colour(colour)
{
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
