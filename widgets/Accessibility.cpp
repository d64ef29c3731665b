/*
 * Answers screen readers through a factory that Qt asks for an interface by class name. A press on
 * a button control becomes a Space key press sent to the widget, so it takes the keyboard's path;
 * the parts of a picture box have no widget of their own and call its PressPart instead. The
 * picture box's interface lists its parts after its child widgets, makes their interfaces on
 * demand and deletes them with itself. Parts and PressPart are read from the box at each request,
 * not copied.
 */
#include "widgets/Accessibility.h"

#include "widgets/Controls.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include <vector>

namespace {

// A control pressed by a screen reader gets the key a keyboard user presses.
void PressWithSpace(QWidget *widget)
{
    // No modifiers and no auto-repeat, so IsPressKey accepts it. A Hotspot queues its clicked
    // signal, so this returns before the click is acted on; a PictureBox emits keyPressed during
    // the call.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(widget, &press);
}

class ControlAccessible : public QAccessibleWidget
{
public:
    ControlAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (role() == QAccessible::Button && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction() && role() == QAccessible::Button)
            PressWithSpace(widget());
        else
            QAccessibleWidget::doAction(action);
    }
};

// One part of a picture box: a button with its own name and place.
class PartAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PartAccessible(PictureBox *box, int index) : Box(box), Index(index) {}

    // False once the box is destroyed, which clears the QPointer, or once Parts has become too
    // short for this index. The methods that read Parts check it first.
    bool isValid() const override { return Box && Index < Box->Parts.size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return Box ? Box->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(Box.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? Box->Parts[Index].Name : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // Rounded outwards to whole pixels: a 5 x 5 area at (3, 3) under zoom 1.5 spans 4.5 to 12
        // and becomes 4 to 12, 8 pixels wide.
        const QRect area = Box->ControlArea(Box->Parts[Index].Area).toAlignedRect();
        return QRect(Box->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !Box || !Box->isVisible();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt reaches the press action through this cast; null means that kind of interface is not
        // offered.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction() && isValid() && Box->PressPart)
            Box->PressPart(Index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<PictureBox> Box;
    int Index;
};

class PictureBoxAccessible : public ControlAccessible
{
public:
    // The role is read here once, so AccessibleRole has to be set before the box's interface is
    // first asked for.
    explicit PictureBoxAccessible(PictureBox *box) : ControlAccessible(box, box->AccessibleRole) {}
    ~PictureBoxAccessible() override
    {
        // Qt's cache keeps registered interfaces until they are deleted by id.
        for (QAccessible::Id id : PartIds)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return QAccessibleWidget::childCount() + int(Box()->Parts.size()); }
    QAccessibleInterface *child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        // Parts follow the child widgets: with 2 widgets, index 4 is part 2. A first request for
        // it makes parts 0, 1 and 2, so that a place in PartIds stays the part's index.
        const int part = index - own;
        if (part >= Box()->Parts.size())
            return nullptr;
        // Made when first asked for and kept, so that a screen reader sees
        // the same part each time.
        while (PartIds.size() <= std::size_t(part)) {
            auto *made = new PartAccessible(Box(), int(PartIds.size()));
            PartIds.push_back(QAccessible::registerAccessibleInterface(made));
        }
        return QAccessible::accessibleInterface(PartIds[std::size_t(part)]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Only parts already handed out by child() have an id; anything else is looked up among
        // the child widgets.
        for (std::size_t i = 0; i < PartIds.size(); ++i) {
            if (QAccessible::accessibleInterface(PartIds[i]) == child)
                return QAccessibleWidget::childCount() + int(i);
        }
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // In screen coordinates. Child widgets come first, so one lying over a part wins.
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *c = child(i);
            if (c && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }

private:
    PictureBox *Box() const { return static_cast<PictureBox *>(widget()); }
    mutable std::vector<QAccessible::Id> PartIds;
};

QAccessibleInterface *ControlsFactory(const QString &key, QObject *object)
{
    if (key == QLatin1String("Hotspot")) {
        auto *hotspot = static_cast<Hotspot *>(object);
        return new ControlAccessible(hotspot, hotspot->AccessibleRole);
    }
    if (key == QLatin1String("PictureBox"))
        return new PictureBoxAccessible(static_cast<PictureBox *>(object));
    if (key == QLatin1String("ColourPatch"))
        return new ControlAccessible(static_cast<QWidget *>(object), QAccessible::Graphic);
    // A borderless window of the program's own (the main window) is a
    // window, not an unnamed part of something; dialogs have their own.
    if (key == QLatin1String("QWidget")) {
        auto *widget = static_cast<QWidget *>(object);
        if (widget->isWindow())
            return new QAccessibleWidget(widget, QAccessible::Window);
    }
    // Qt tries the object's class name and then those of its base classes, so null lets it go on
    // to the next name or to its own interfaces.
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(ControlsFactory);
        return true;
    }();
    (void)installed;
}
