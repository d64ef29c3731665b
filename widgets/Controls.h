#pragma once

// The few control kinds the skinned windows are made of: transparent
// hotspots laid over pictograms of the artwork, picture boxes that show a
// bitmap unscaled from their top-left corner, and flat colour patches.

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QMouseEvent;

// The top-left corner that centres a window on a screen, never off its top
// or left edge.
QPoint CentredOnScreen(QSize screen, QSize window);

// Tells a click (a left press and a left release inside the control) from
// other presses and releases.
class ClickTracker
{
public:
    void press(const QMouseEvent *event);
    // True when the release completes a click inside `area`.
    bool release(const QMouseEvent *event, const QRect &area);

private:
    bool LeftDown = false;
};

// A transparent area with no text of its own: the artwork under it shows
// through and it only reacts to the mouse. Shows its own hint, if it has one.
class Hotspot : public QWidget
{
    Q_OBJECT
public:
    Hotspot(QWidget *parent, const QRect &geometry, Qt::CursorShape cursor,
            const QString &hint = QString());

signals:
    // A left press and release inside the hotspot.
    void clicked();
    // Every press, move and release, for hotspots that track the mouse. While
    // a button is held after a press here, moves and the release keep coming
    // even when the pointer has left the hotspot.
    void pressed(QMouseEvent *event);
    void moved(QMouseEvent *event);
    void released(QMouseEvent *event);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ClickTracker Clicks;
};

// Shows an image unscaled with its top-left pixel at the control's top-left
// corner; whatever lies beyond the control's size is not visible.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    PictureBox(QWidget *parent, const QRect &geometry);

    void setImage(const QImage &image);
    // Shows a bitmap owned elsewhere, without copying it (the canvas can be a
    // large scanned page); call update() after painting on it.
    void setImageSource(const QImage *source);
    const QImage &image() const { return Source ? *Source : Image; }

signals:
    // Every mouse-button press, with the button, the keyboard modifiers, the
    // point in image pixels and whether it is the second press of a double click.
    void pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint point,
                 bool doubleClick);
    // The same presses with the whole event, for handlers that also need the
    // buttons held (event->buttons()); a second press of a double click comes
    // as a MouseButtonDblClick event.
    void pressedEvent(QMouseEvent *event);
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage Image;
    const QImage *Source = nullptr;
    ClickTracker Clicks;
};

// An opaque patch filled with one colour (the colour indicators).
class ColourPatch : public QWidget
{
    Q_OBJECT
public:
    ColourPatch(QWidget *parent, const QRect &geometry, QRgb colour);

    void setColour(QRgb colour);
    QRgb colour() const { return Colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRgb Colour;
};
