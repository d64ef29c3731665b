#pragma once

// The keyboard's focus mark: a frame drawn over the skin around the control
// that has the keyboard's focus (or a part of it: a swatch, the crosshair on
// the canvas). It appears only once a key has been used, so that a child who
// uses the mouse sees the windows exactly as they are drawn.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

// Whether the focus mark is shown, for all the program's windows at once:
// from the first key pressed until the next mouse press, or always.
class KeyboardUse : public QObject
{
    Q_OBJECT
public:
    explicit KeyboardUse(QObject *parent = nullptr);

    bool Shown() const { return IsShown; }
    // The parent's option: shown from the start, and a mouse press keeps it.
    void SetAlways(bool always);
    bool Always() const { return IsAlways; }

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetShown(bool shown);

    bool IsShown = false;
    bool IsAlways = false;
};

// What the mark shows for the control that has the focus: a frame around an
// area, or a crosshair at a point (with a thinner frame around the area).
// Both in the coordinates of the widget the mark lies over.
struct FocusShape
{
    QRect Area;
    bool Crosshair = false;
    QPoint Centre;

    static FocusShape Frame(const QRect &area) { return {area, false, QPoint()}; }
    static FocusShape Cross(const QRect &area, QPoint centre) { return {area, true, centre}; }
};

// The mark itself: a transparent layer over a widget (a window's panel),
// above all its controls and never in the way of the mouse. It draws the
// shape of the focused control when that control lies on this widget.
class FocusMark : public QWidget
{
    Q_OBJECT
public:
    FocusMark(QWidget *over, KeyboardUse *use);

    // The shape for a focused control; by default a frame around the control.
    std::function<FocusShape(QWidget *focused)> ShapeOf;

    // Draws the mark again (the focused control's part moved).
    void Refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *Focused() const;

    KeyboardUse *Use;
};
