#include "widgets/Keyboard.h"

#include "common/Texts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

KeyboardUse::KeyboardUse(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

void KeyboardUse::SetAlways(bool always)
{
    IsAlways = always;
    if (always)
        SetShown(true);
}

void KeyboardUse::SetShown(bool shown)
{
    if (shown == IsShown)
        return;
    IsShown = shown;
    emit changed();
}

bool KeyboardUse::eventFilter(QObject *watched, QEvent *event)
{
    // Every key but a lone modifier (Shift held before a click) shows the
    // mark; a press of a mouse button hides it again.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt
            && key != Qt::Key_Meta && key != Qt::Key_AltGr)
            SetShown(true);
    } else if (event->type() == QEvent::MouseButtonPress && !IsAlways) {
        SetShown(false);
    }
    return QObject::eventFilter(watched, event);
}

FocusMark::FocusMark(QWidget *over, KeyboardUse *use) : QWidget(over), Use(use)
{
    setObjectName(QStringLiteral("FocusMark"));
    setAccessibleName(Texts::AccessibleFocusMark);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(over->rect());
    over->installEventFilter(this);
    ShapeOf = [this](QWidget *focused) {
        return FocusShape::Frame(QRect(focused->mapTo(parentWidget(), QPoint(0, 0)), focused->size()));
    };
    connect(qApp, &QApplication::focusChanged, this, &FocusMark::Refresh);
    connect(Use, &KeyboardUse::changed, this, &FocusMark::Refresh);
    hide();
}

QWidget *FocusMark::Focused() const
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused == this || !parentWidget()->isAncestorOf(focused) || !focused->isVisible())
        return nullptr;
    return focused;
}

void FocusMark::Refresh()
{
    const bool shown = Use->Shown() && Focused();
    if (shown) {
        raise();
        update();
    }
    setVisible(shown);
}

bool FocusMark::eventFilter(QObject *watched, QEvent *event)
{
    // The layer always covers the whole widget it lies over.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void FocusMark::paintEvent(QPaintEvent *)
{
    QWidget *focused = Focused();
    if (!focused)
        return;
    const FocusShape shape = ShapeOf(focused);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Yellow edged with black reads on the dark green skin, on white and on
    // any colour of the picture.
    const QColor edge(0, 0, 0);
    const QColor mark(255, 214, 0);
    // A ring of a given thickness just inside a rectangle.
    auto ring = [&](const QRect &r, int t, const QColor &colour) {
        painter.fillRect(QRect(r.left(), r.top(), r.width(), t), colour);
        painter.fillRect(QRect(r.left(), r.bottom() - t + 1, r.width(), t), colour);
        painter.fillRect(QRect(r.left(), r.top(), t, r.height()), colour);
        painter.fillRect(QRect(r.right() - t + 1, r.top(), t, r.height()), colour);
    };
    // A band of `width` yellow pixels between two black lines, just outside
    // the area, so that the control itself stays visible.
    auto frame = [&](const QRect &area, int width) {
        const QRect out = area.adjusted(-width - 2, -width - 2, width + 2, width + 2);
        ring(out, 1, edge);
        ring(out.adjusted(1, 1, -1, -1), width, mark);
        ring(out.adjusted(width + 1, width + 1, -width - 1, -width - 1), 1, edge);
    };
    if (!shape.Crosshair) {
        frame(shape.Area, 3);
        return;
    }
    frame(shape.Area, 1);
    // Four arms around the point, leaving the pixel itself to be seen.
    const QPoint c = shape.Centre;
    const int gap = 4, arm = 14;
    const QRect arms[] = {QRect(c.x() - gap - arm, c.y() - 1, arm, 3), QRect(c.x() + gap + 1, c.y() - 1, arm, 3),
                          QRect(c.x() - 1, c.y() - gap - arm, 3, arm), QRect(c.x() - 1, c.y() + gap + 1, 3, arm)};
    for (const QRect &a : arms)
        painter.fillRect(a.adjusted(-1, -1, 1, 1), edge);
    for (const QRect &a : arms)
        painter.fillRect(a, mark);
}
