#pragma once

// The few control kinds the skinned windows are made of: transparent
// hotspots laid over pictograms of the artwork, picture boxes that show a
// bitmap unscaled from their top-left corner, and flat colour patches.

#include <QAccessible>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QMouseEvent;

// Whether a key press is the one that presses a focused control: Enter,
// Return or Space, with Shift or without, and not a repeat of a key held.
bool IsPressKey(const QKeyEvent *event);

// The top-left corner that centres a window on a screen, never off its top
// or left edge.
QPoint CentredOnScreen(QSize screen, QSize window);

// A rectangle of the 800 x 572 panel's design pixels on the panel drawn at
// `scale`: each edge rounded to the nearest pixel, so that two controls that
// meet at 1x still meet.
QRect ScaledRect(const QRect &rect, double scale);

// The largest scale at which `artwork` fits into `area`, never below 1.
double FillScale(QSize area, QSize artwork);

// Tells a click (a left press and a left release inside the control) from
// other presses and releases.
class ClickTracker
{
public:
    void Press(const QMouseEvent *event);
    // True when the release completes a click inside `area`.
    bool Release(const QMouseEvent *event, const QRect &area);

private:
    bool LeftDown = false;
};

// A part of a picture that a screen reader names and presses on its own (a
// swatch of the swatch image), in image pixels.
struct PicturePart
{
    QRect Area;
    QString Name;
};

// A transparent area with no text of its own: the artwork under it shows
// through and it only reacts to the mouse. Shows its own hint, if it has one.
class Hotspot : public QWidget
{
    Q_OBJECT
public:
    Hotspot(QWidget *parent, const QRect &geometry, Qt::CursorShape cursor,
            const QString &hint = QString());

    // What a screen reader calls it: a button unless set otherwise. Its name
    // is the accessible name its window gives it.
    QAccessible::Role AccessibleRole = QAccessible::Button;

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
    // With the keyboard's focus, Enter or Space is a click.
    void keyPressEvent(QKeyEvent *event) override;

private:
    ClickTracker Clicks;
};

// Shows an image unscaled with its top-left pixel at the control's top-left
// corner; whatever lies beyond the control's size is not visible.
//
// On a screen with more device pixels than pixels (a device pixel ratio above
// 1) the control keeps its size in pixels. A picture of the built-in artwork
// is drawn from its rendition for that screen; any other image (the canvas)
// is scaled without smoothing, each device pixel showing the image pixel its
// centre lies in, so no colour bleeds between pixels. Presses name the image
// pixel drawn under the device pixel pressed.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    PictureBox(QWidget *parent, const QRect &geometry);

    void setImage(const QImage &image);
    // Shows `image`, the 1x pixels of the picture of the built-in artwork at
    // artworkPath (or of its part `part`, in 1x pixels); on a denser screen
    // the rendition for that screen is drawn instead.
    void setImage(const QImage &image, const QString &artworkPath, const QRect &part = QRect());
    // The same with the 1x picture read from artworkPath.
    void setArtwork(const QString &artworkPath);
    // Shows a bitmap owned elsewhere, without copying it (the canvas can be a
    // large scanned page); call update() after painting on it.
    void setImageSource(const QImage *source);
    const QImage &image() const { return Source ? *Source : Image; }

    // The image pixel (in pixels of the control) under the device pixel a
    // mouse event points at; outside the control's rectangle when the device
    // pixel shows something else.
    QPoint PixelAt(const QMouseEvent *event) const;

    // Image pixels drawn as zoom x zoom pixels of the control (the panel
    // drawn larger to fill a screen); 1 shows them at their size. Presses
    // still name image pixels. The control's geometry is its owner's to set.
    void setZoom(double zoom);
    double zoom() const { return Zoom; }
    // The image pixels the control shows, from its top-left corner.
    QRect PixelRect() const;
    // Where an area of image pixels lies on the control, in its own pixels.
    QRectF ControlArea(const QRectF &pixels) const;

    // For a screen reader: the part the picture plays (a graphic unless set;
    // a button is pressed with Space), and its parts, each a button that
    // PressPart presses.
    QAccessible::Role AccessibleRole = QAccessible::Graphic;
    QList<PicturePart> Parts;
    std::function<void(int part)> PressPart;

signals:
    // Every mouse-button press, with the button, the keyboard modifiers, the
    // point in image pixels and whether it is the second press of a double
    // click. A press Qt hands to the control although the device pixel
    // pressed shows a neighbour is passed on to the parent instead.
    void pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint point,
                 bool doubleClick);
    // The same presses with the whole event, for handlers that also need the
    // buttons held (event->buttons()); a second press of a double click comes
    // as a MouseButtonDblClick event.
    void pressedEvent(QMouseEvent *event);
    void clicked();
    // A key pressed while the control has the keyboard's focus; the event
    // comes ignored, and a receiver that acts on it accepts it (the others
    // go on to the window).
    void keyPressed(QKeyEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Press(QMouseEvent *event, bool doubleClick);

    QImage Image;
    const QImage *Source = nullptr;
    ClickTracker Clicks;
    // The artwork picture shown, and its rendition for the ratio drawn last.
    QString ArtworkPath;
    QRect ArtworkPart;
    QImage Rendition;
    double RenditionRatio = 0;
    double Zoom = 1.0;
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
