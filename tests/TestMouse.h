#pragma once

// Mouse presses at an exact point. QTest's own functions take the point
// (0, 0) to mean "the centre of the widget", which hides the edge cases of
// hit grids; these send the events as given.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

inline void PressAt(QWidget *widget, Qt::MouseButton button, QPoint point,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local(point), global(widget->mapToGlobal(point));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, modifiers);
    QApplication::sendEvent(widget, &press);
}

inline void ReleaseAt(QWidget *widget, Qt::MouseButton button, QPoint point,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local(point), global(widget->mapToGlobal(point));
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton,
                        modifiers);
    QApplication::sendEvent(widget, &release);
}

inline void ClickAt(QWidget *widget, Qt::MouseButton button, QPoint point,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    PressAt(widget, button, point, modifiers);
    ReleaseAt(widget, button, point, modifiers);
}
