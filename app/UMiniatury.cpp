/*
 * Runs the picture browser, a dialog with a column of folder buttons, a field of thumbnails and a
 * small chooser for a folder's icon. Pressing a folder button sets State.CurrentFolder, OpenFolder
 * reads that folder's files, and TurnPage clears the field and starts the page. Page then reports
 * its cells through CellDrawn, and each cell that was drawn uncovers its hotspot; a click there
 * sends PictureChosen. Thumbnails, clown and texts are all painted into one image, ThumbnailField,
 * which ImMiniatury shows. State.PageStart must be set before a page is started, because arriving
 * cells are placed by it.
 */
#include "app/UMiniatury.h"

#include "common/Texts.h"
#include "imaging/ArtworkForScreen.h"
#include "imaging/ImageLoaders.h"
#include "layout/ArtworkNames.h"
#include "layout/Layout.h"
#include "library/FolderIconChoice.h"
#include "library/PictureLibrary.h"
#include "widgets/Controls.h"
#include "widgets/ErrorBox.h"
#include "widgets/Keyboard.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <algorithm>
#include <memory>
#include <utility>

namespace B = Layout::Browser;
namespace Sheet = Layout::IconSheet;

// The modifiers must be Alt alone, so Alt+Shift does not count, and no other mouse button may be
// held down. The second press of a double click is refused as well and is treated as an ordinary
// press.
bool OpensIconChooser(Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers, bool doubleClick)
{
    return modifiers == Qt::AltModifier && button == Qt::LeftButton
        && buttons == Qt::MouseButtons(Qt::LeftButton) && !doubleClick;
}

// Numbers the icons row by row from 1, so the first cell of the second row is Columns + 1. The
// point is clamped to the sheet first: a press reported just outside it counts for the nearest
// edge cell instead of giving a number out of range.
int IconAt(QPoint point)
{
    const int column = std::clamp(point.x(), 0, Sheet::SheetSize.width() - 1) / Sheet::Cell;
    const int row = std::clamp(point.y(), 0, Sheet::SheetSize.height() - 1) / Sheet::Cell;
    return row * Sheet::Columns + column + 1;
}

namespace {

// A named picture for the thumbnail field: its own 1x pixels, or on a field
// for a dense screen its rendition at the field's density.
QImage FieldPicture(const QImage &field, const char *name)
{
    // The 1x picture is loaded first and kept as the fallback, so a dense screen for which no
    // rendition comes back still gets a picture.
    QImage picture;
    LoadResourceImage(QString::fromLatin1(name), picture);
    if (field.devicePixelRatio() != 1.0) {
        const QImage dense = ArtworkForScreen(ArtworkNames::NamedPath(QString::fromLatin1(name)),
                                              field.devicePixelRatio());
        if (!dense.isNull())
            picture = dense;
    }
    return picture;
}

} // namespace

// Each button is 56 pixels below the one before, the first at 39: button 2 gives 95 and button 5
// gives 4 * 56 + 39 = 263. From button 6 on the top stays at 263, where button 6 would otherwise
// give 319.
int IconChooserTop(int button)
{
    return button >= 6 ? 263 : (button - 1) * 56 + 39;
}

// ThumbnailField is made for the screen density found here, and it must exist before
// CreateControls, which hands its address to ImMiniatury. The page's signals are connected before
// any page can be started, so no cell is missed.
TFMiniatury::TFMiniatury(ProgramState &state, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), State(state),
      ThumbnailField(NewThumbnailField(devicePixelRatioF()))
{
    setObjectName(QStringLiteral("FMiniatury"));
    setFixedSize(B::ClientSize);
    CreateControls();
    Page.SetCache(std::make_shared<ThumbnailCache>(ThumbnailCache::DefaultFolder()));
    connect(&Page, &ThumbnailPage::CellDrawn, this, &TFMiniatury::PageCellDrawn);
    connect(&Page, &ThumbnailPage::Finished, this, &TFMiniatury::PageFinished);
}

// Replaces the cache in the default folder that the constructor has set.
void TFMiniatury::SetThumbnailCache(std::shared_ptr<ThumbnailCache> cache)
{
    Page.SetCache(std::move(cache));
}

void TFMiniatury::CreateControls()
{
    // Created in the order of the layout: of two overlapping siblings the
    // later one lies on top, so the chooser covers the thumbnail field and
    // the close button, and PBut4 comes last of all.
    PPodTlo = new QWidget(this);
    PPodTlo->setObjectName(QStringLiteral("PPodTlo"));
    PPodTlo->setGeometry(QRect(QPoint(0, 0), B::ClientSize));

    ImTlo = new PictureBox(PPodTlo, QRect(QPoint(0, 0), B::ClientSize));
    ImTlo->setObjectName(QStringLiteral("ImTlo"));
    ImTlo->setArtwork(QString::fromLatin1(ArtworkNames::MiniaturyTlo));
    connect(ImTlo, &PictureBox::clicked, this, [this] { Guarded(this, [&] { ImTloClick(); }); });

    PPodMiniatury = new QWidget(PPodTlo);
    PPodMiniatury->setObjectName(QStringLiteral("PPodMiniatury"));
    PPodMiniatury->setGeometry(B::PPodMiniatury);
    // A child widget does not paint its palette's window colour unless this is set; without it the
    // background artwork would show through instead of white.
    PPodMiniatury->setAutoFillBackground(true);
    QPalette white = PPodMiniatury->palette();
    white.setColor(QPalette::Window, Qt::white);
    PPodMiniatury->setPalette(white);

    ImMiniatury = new PictureBox(PPodMiniatury, QRect(QPoint(0, 0), B::PPodMiniatury.size()));
    ImMiniatury->setObjectName(QStringLiteral("ImMiniatury"));
    // The box is given the address of the field, not a picture of its own. Painting into the field
    // therefore needs FieldChanged, or an update of the cell's rectangle, to reach the screen.
    ImMiniatury->setImageSource(&ThumbnailField);
    connect(ImMiniatury, &PictureBox::clicked, this,
            [this] { Guarded(this, [&] { ImMiniaturyClick(); }); });

    // Cells are numbered from 1 in names and handlers and from 0 in LMini. Each hotspot stays
    // hidden until PageCellDrawn reports its thumbnail, so an empty cell cannot be clicked.
    for (int k = 1; k <= CellsPerPage; ++k) {
        Hotspot *hotspot = new Hotspot(PPodMiniatury, QRect(B::CellCorner(k), B::ThumbnailHotspotSize),
                                       Qt::PointingHandCursor);
        hotspot->setObjectName(QStringLiteral("LMini%1").arg(k));
        hotspot->hide();
        connect(hotspot, &Hotspot::clicked, this, [this, k] { Guarded(this, [&] { LMiniClick(k); }); });
        LMini[std::size_t(k - 1)] = hotspot;
    }

    for (int n : {1, 2, 3, 5, 6, 7})
        CreateFolderButton(n);

    // Builds one arrow: a panel, the picture in it, and the same handler for a click and for a
    // press key. The panel and image are references to the members, which are filled in here, so a
    // member may not be used before its call below.
    auto arrow = [this](QWidget *&panel, PictureBox *&image, const QRect &place, const char *name,
                        const char *picture, const QString &hint, void (TFMiniatury::*handler)()) {
        panel = new QWidget(PPodTlo);
        // The first two letters are replaced, so "ImButDalej" names the panel "PButDalej".
        panel->setObjectName(QString::fromLatin1(name).replace(0, 2, QStringLiteral("P")));
        panel->setGeometry(place);
        image = new PictureBox(panel, QRect(QPoint(0, 0), place.size()));
        image->setObjectName(QString::fromLatin1(name));
        image->setArtwork(QString::fromLatin1(picture));
        image->setCursor(Qt::PointingHandCursor);
        image->setToolTip(hint);
        connect(image, &PictureBox::clicked, this,
                [this, handler] { Guarded(this, [&] { (this->*handler)(); }); });
        connect(image, &PictureBox::keyPressed, this, [this, handler](QKeyEvent *event) {
            // Other keys are left unaccepted, so that the arrow and page keys can still be handled
            // by keyPressEvent.
            if (!IsPressKey(event))
                return;
            event->accept();
            Guarded(this, [&] { (this->*handler)(); });
        });
    };
    arrow(PButWstecz, ImButWstecz, B::PButWstecz, "ImButWstecz", ArtworkNames::Wstecz,
          Texts::HintPreviousPage, &TFMiniatury::ImButWsteczClick);
    arrow(PButDalej, ImButDalej, B::PButDalej, "ImButDalej", ArtworkNames::Dalej,
          Texts::HintNextPage, &TFMiniatury::ImButDalejClick);
    arrow(PPodClose, ImClose, B::PPodClose, "ImClose", ArtworkNames::Wstecz,
          Texts::HintCloseBrowser, &TFMiniatury::ImCloseClick);
    // The naming rule above would leave this panel called "PClose", so its name is set again.
    PPodClose->setObjectName(QStringLiteral("PPodClose"));
    arrow(PButFolderUp, ImButFolderUp, B::PButFolderUp, "ImButFolderUp", ArtworkNames::FolderyWyzej,
          Texts::HintFoldersBefore, &TFMiniatury::ImButFolderUpClick);
    arrow(PButFolderDown, ImButFolderDown, B::PButFolderDown, "ImButFolderDown",
          ArtworkNames::FolderyNizej, Texts::HintFoldersAfter, &TFMiniatury::ImButFolderDownClick);
    // ShowFolderButtons brings these back when there are folders before or after the ones shown.
    PButFolderUp->hide();
    PButFolderDown->hide();

    PWyborMiniatury = new QWidget(PPodTlo);
    PWyborMiniatury->setObjectName(QStringLiteral("PWyborMiniatury"));
    PWyborMiniatury->setGeometry(B::PWyborMiniatury);
    ImWyborMiniatury = new PictureBox(PWyborMiniatury, QRect(QPoint(0, 0), B::PWyborMiniatury.size()));
    ImWyborMiniatury->setObjectName(QStringLiteral("ImWyborMiniatury"));
    ImWyborMiniatury->setArtwork(QString::fromLatin1(ArtworkNames::IkonyFolderPicture));
    connect(ImWyborMiniatury, &PictureBox::pressed, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint point, bool) {
                Guarded(this, [&] { ImWyborMiniaturyMouseDown(point); });
            });
    PWyborMiniatury->hide();

    // This also has to come before the loops below, which go through the whole of ImBut and would
    // meet a null pointer.
    CreateFolderButton(4);

    // The keyboard's order: the folder column from the top, the thumbnails
    // column by column, the page arrows and the close arrow.
    QList<QWidget *> order{ImButFolderUp};
    for (PictureBox *button : ImBut)
        order << button;
    order << ImButFolderDown;
    for (Hotspot *cell : LMini)
        order << cell;
    order << ImButWstecz << ImButDalej << ImClose;
    // Tab focus alone means that a mouse click does not move the keyboard's place; the setFocus
    // calls in the code still work.
    for (QWidget *control : order)
        control->setFocusPolicy(Qt::TabFocus);
    // setTabOrder links two controls at a time, so the chain starts with the second control and
    // ties each one to its predecessor.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // What a screen reader says: the folder buttons and cells get their
    // names as they are drawn; each arrow is a button named by its hint.
    setAccessibleName(Texts::AccessibleBrowser);
    PPodTlo->setAccessibleName(Texts::AccessibleBrowser);
    ImTlo->setAccessibleName(Texts::AccessibleBackground);
    PPodMiniatury->setAccessibleName(Texts::AccessibleThumbnails);
    ImMiniatury->setAccessibleName(Texts::AccessibleThumbnails);
    const std::pair<PictureBox *, QString> arrows[] = {
        {ImButWstecz, Texts::HintPreviousPage}, {ImButDalej, Texts::HintNextPage},
        {ImClose, Texts::AccessibleCloseBrowser}, {ImButFolderUp, Texts::HintFoldersBefore},
        {ImButFolderDown, Texts::HintFoldersAfter}};
    for (const auto &[arrow, name] : arrows) {
        arrow->AccessibleRole = QAccessible::Button;
        arrow->setAccessibleName(name);
        arrow->parentWidget()->setAccessibleName(name);
    }
    // These numbered names serve until DrawFolderIcons puts the folder's own name in their place.
    for (std::size_t i = 0; i < ImBut.size(); ++i) {
        ImBut[i]->AccessibleRole = QAccessible::Button;
        ImBut[i]->setAccessibleName(Texts::AccessibleFolderButton.arg(int(i) + 1));
        PBut[i]->setAccessibleName(Texts::AccessibleFolderButton.arg(int(i) + 1));
    }
    PWyborMiniatury->setAccessibleName(Texts::AccessibleIconChooser);
    ImWyborMiniatury->setAccessibleName(Texts::AccessibleIconChooser);
}

void TFMiniatury::SetKeyboardUse(KeyboardUse *keys)
{
    Mark = new FocusMark(PPodTlo, keys);
}

// Turns the open folder into its button on the folder page shown: with seven buttons and
// FolderPage 1, folder 9 is button 9 - 7 = 2. When that folder is on another page, the first
// visible button is taken, and with no folders at all the close arrow. isVisibleTo asks about the
// control within the window, so the answer does not depend on the window itself being on screen.
QWidget *TFMiniatury::FolderButtonToFocus() const
{
    const int open = State.CurrentFolder - FolderPage * FolderButtonCount;
    if (open >= 1 && open <= FolderButtonCount && PBut[std::size_t(open - 1)]->isVisibleTo(this))
        return ImBut[std::size_t(open - 1)];
    for (std::size_t i = 0; i < PBut.size(); ++i) {
        if (PBut[i]->isVisibleTo(this))
            return ImBut[i];
    }
    return ImClose;
}

// Finds where the focus is, in the folder column, among the cells or elsewhere, and moves it by
// one step. A control that is hidden is not a target, so the focus stays put when there is nothing
// in that direction.
void TFMiniatury::MoveFocus(int key)
{
    QWidget *focused = focusWidget();
    const auto folder = std::find(ImBut.begin(), ImBut.end(), focused);
    const auto cell = std::find(LMini.begin(), LMini.end(), focused);
    auto shown = [this](QWidget *w) { return w->isVisibleTo(this); };
    if (folder != ImBut.end()) {
        const int i = int(folder - ImBut.begin());
        if (key == Qt::Key_Right) {
            // The first cell is the only way in from the folders; while its thumbnail has not
            // come, the key does nothing.
            if (shown(LMini[0]))
                LMini[0]->setFocus(Qt::TabFocusReason);
            return;
        }
        const int step = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
        if (step == 0)
            return;
        const int next = i + step;
        // Past the end of the column the folder page is turned, if its arrow is shown. Going up
        // lands on the last button, which is in use because a page before another one is full;
        // going down lands on the first.
        if (next >= 0 && next < FolderButtonCount && shown(PBut[std::size_t(next)])) {
            ImBut[std::size_t(next)]->setFocus(Qt::TabFocusReason);
        } else if (step < 0 && shown(PButFolderUp)) {
            ImButFolderUpClick();
            ImBut[std::size_t(FolderButtonCount - 1)]->setFocus(Qt::TabFocusReason);
        } else if (step > 0 && shown(PButFolderDown)) {
            ImButFolderDownClick();
            ImBut[0]->setFocus(Qt::TabFocusReason);
        }
        return;
    }
    if (cell != LMini.end()) {
        // Cells are numbered column by column, three to a column.
        const int k = int(cell - LMini.begin());
        // In a 3 by 3 field, k = 4 is the middle cell: Up gives 3, Down 5, Right 7 and Left 1. The
        // row tests keep Up and Down within a column, so Down from k = 2 does not jump to the top
        // of the next one.
        const int column = k / 3, row = k % 3;
        int next = -1;
        switch (key) {
        case Qt::Key_Up: next = row > 0 ? k - 1 : -1; break;
        case Qt::Key_Down: next = row < 2 ? k + 1 : -1; break;
        case Qt::Key_Right: next = column < 2 ? k + 3 : -1; break;
        case Qt::Key_Left:
            if (column == 0) {
                FolderButtonToFocus()->setFocus(Qt::TabFocusReason);
                return;
            }
            next = k - 3;
            break;
        }
        if (next >= 0 && shown(LMini[std::size_t(next)]))
            LMini[std::size_t(next)]->setFocus(Qt::TabFocusReason);
        return;
    }
    // From the arrows, or from nowhere: back to the folders.
    FolderButtonToFocus()->setFocus(Qt::TabFocusReason);
}

// Handles the arrow and page keys itself and gives the rest to QDialog, which among other things
// closes the window on Escape.
void TFMiniatury::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        Guarded(this, [&] { MoveFocus(event->key()); });
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        QWidget *arrow = event->key() == Qt::Key_PageUp ? PButWstecz : PButDalej;
        // The arrow's visibility tells whether there is a page on that side, as UpdatePaging left
        // it. The test is needed because ImButDalejClick moves on without checking for the end of
        // the folder.
        if (arrow->isVisibleTo(this)) {
            // Turning the page hides all the cells, and a hidden control cannot keep the focus.
            // The flag is set before the turn so that PageCellDrawn can give the focus to the
            // first cell when it arrives.
            FocusFirstCell = true;
            Guarded(this, [&] {
                if (event->key() == Qt::Key_PageUp)
                    ImButWsteczClick();
                else
                    ImButDalejClick();
            });
        }
        return;
    }
    default:
        QDialog::keyPressEvent(event);
    }
}

// Makes button n (from 1) and stores it at index n - 1. The number is captured by value, so the
// handlers work out the folder from the folder page shown at the moment of the press.
void TFMiniatury::CreateFolderButton(int n)
{
    const std::size_t i = std::size_t(n - 1);
    QWidget *panel = new QWidget(PPodTlo);
    panel->setObjectName(QStringLiteral("PBut%1").arg(n));
    panel->setGeometry(QRect(QPoint(B::FolderButtonLeft, B::FolderButtonTops[i]), B::FolderButtonSize));
    PictureBox *image = new PictureBox(panel, QRect(QPoint(0, 0), B::FolderButtonSize));
    image->setObjectName(QStringLiteral("ImBut%1").arg(n));
    image->setCursor(Qt::PointingHandCursor);
    image->setToolTip(Texts::HintFolder);
    connect(image, &PictureBox::keyPressed, this, [this, n](QKeyEvent *event) {
        if (!IsPressKey(event))
            return;
        event->accept();
        // A key counts as a plain left press, so the keyboard opens the folder and not the icon
        // chooser.
        Guarded(this, [&] { ImButMouseDown(n, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, false); });
    });
    // The whole mouse event is needed here, because the modifiers, the held buttons and the double
    // click decide between opening the folder and opening the chooser.
    connect(image, &PictureBox::pressedEvent, this, [this, n](QMouseEvent *event) {
        Guarded(this, [&] {
            ImButMouseDown(n, event->button(), event->buttons(), event->modifiers(),
                           event->type() == QEvent::MouseButtonDblClick);
        });
    });
    PBut[i] = panel;
    ImBut[i] = image;
}

// ------------------------------------------------------------------ showing

void TFMiniatury::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window coming back from being minimised is shown by the window
    // system; only a showing by the program starts afresh.
    if (!event->spontaneous())
        Guarded(this, [&] { FormShow(); });
}

void TFMiniatury::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Closed (by the close button or a choice) while a page was coming: its
    // remaining pictures are not needed now. Minimising is not closing.
    if (!event->spontaneous() && Page.Coming()) {
        Page.Cancel();
        // PrepareBrowser reads this at the next showing and draws the page again from its start.
        PageLeftUnfinished = true;
    }
}

// Without an ArtworkOrigin the window stays where it is. The focus is set after PrepareBrowser,
// because FolderButtonToFocus looks for buttons that are already shown.
void TFMiniatury::FormShow()
{
    // Over the same spot of the main window's artwork in both window modes.
    if (ArtworkOrigin)
        move(*ArtworkOrigin + Layout::Main::BrowserOffset);
    PrepareBrowser();
    // The keyboard starts on the open folder's button.
    QWidget *focused = focusWidget();
    if (!focused || !focused->isVisibleTo(this))
        FolderButtonToFocus()->setFocus(Qt::TabFocusReason);
}

// Hides everything first and then shows what fits the state: a notice when there are no folders,
// the field as it was when a picture has been chosen, and otherwise the start screen. It shows the
// folder buttons but does not draw their icons; DrawFolderIcons has to have done that.
void TFMiniatury::PrepareBrowser()
{
    HideBrowserButtons();
    HideIconChooser();
    if (State.FolderList.isEmpty()) {
        ClearThumbnailArea();
        HideHotspots();
        DrawText(FieldText::NoFolders);
        return;
    }
    ShowFolderButtons();
    UpdatePaging(State.PageStart);
    // Once a picture has been chosen, the field stays as the last drawing
    // left it; a page the window was closed on before it was complete is
    // drawn whole.
    if (State.CurrentPicture != -1) {
        // The flag is read and cleared in one step, so the page is redrawn once and not at each
        // later showing.
        if (std::exchange(PageLeftUnfinished, false))
            TurnPage(State.PageStart);
        return;
    }
    PageLeftUnfinished = false;
    ClearThumbnailArea();
    HideHotspots();
    DrawClown();
    DrawText(FieldText::StartScreen);
}

// Fills the buttons of the current folder page with icon, hint and spoken name. Folder numbers
// start at 1, while FolderList starts at 0, hence f - 1. Buttons past the last folder keep their
// old contents, which is harmless because ShowFolderButtons hides them.
void TFMiniatury::DrawFolderIcons()
{
    QImage sheet;
    LoadResourceImage(QString::fromLatin1(ArtworkNames::IkonyFolder), sheet);
    for (int n = 1; n <= FolderButtonCount; ++n) {
        const int f = FolderAt(n);
        if (f > State.FolderList.size())
            break;
        // A folder with no entry gives 0, which is below the first icon and so leads to the
        // default one.
        int icon = State.FolderIcons.value(f);
        if (icon < 1 || icon > IconCount)
            icon = DefaultFolderIcon(f);   // never read before the library was scanned
        ImBut[std::size_t(n - 1)]->setImage(sheet.copy(Sheet::IconRect(icon)),
                                            QString::fromLatin1(ArtworkNames::IkonyFolderPicture),
                                            Sheet::IconRect(icon));
        ImBut[std::size_t(n - 1)]->setToolTip(State.FolderList[f - 1]);
        const QString name = Texts::AccessibleFolderButton.arg(State.FolderList[f - 1]);
        ImBut[std::size_t(n - 1)]->setAccessibleName(name);
        PBut[std::size_t(n - 1)]->setAccessibleName(name);
    }
}

// Brings FolderPage back into range when the library has become smaller. With seven buttons, 7
// folders give (7 - 1) / 7 = 0, a single page, and 8 folders give 1, a second page. An empty
// library gives page 0.
void TFMiniatury::ShowFolderButtons()
{
    const int folders = int(State.FolderList.size());
    // A library the column cannot hold at once: the folder pages.
    FolderPage = std::clamp(FolderPage, 0, std::max(0, (folders - 1) / FolderButtonCount));
    for (int n = 1; n <= FolderButtonCount; ++n)
        PBut[std::size_t(n - 1)]->setVisible(FolderAt(n) <= folders);
    PButFolderUp->setVisible(FolderPage > 0);
    PButFolderDown->setVisible(FolderAt(FolderButtonCount) < folders);
}

// Turns the column to the page holding folder f, counted from 1: with seven buttons, folder 7 is
// on page 0 and folder 8 on page 1. A number below 1 means no folder and changes nothing.
void TFMiniatury::ShowFolderPageOf(int f)
{
    if (f < 1)
        return;
    FolderPage = (f - 1) / FolderButtonCount;
    DrawFolderIcons();
    // While the window is hidden the buttons are left alone, since PrepareBrowser shows them at
    // the next showing.
    if (isVisible())
        ShowFolderButtons();
}

// The chooser is closed first, because it stands beside a button that is about to belong to
// another folder. Paging the column changes neither the open folder nor its thumbnails.
void TFMiniatury::ImButFolderUpClick()
{
    HideIconChooser();
    FolderPage = std::max(0, FolderPage - 1);
    DrawFolderIcons();
    ShowFolderButtons();
}

void TFMiniatury::ImButFolderDownClick()
{
    HideIconChooser();
    // The page grows only if a folder lies beyond the last button, so a call at the end just draws
    // the same page again.
    if (FolderAt(FolderButtonCount) < State.FolderList.size())
        ++FolderPage;
    DrawFolderIcons();
    ShowFolderButtons();
}

void TFMiniatury::HideBrowserButtons()
{
    for (QWidget *panel : PBut)
        panel->hide();
    PButFolderUp->hide();
    PButFolderDown->hide();
    PButWstecz->hide();
    PButDalej->hide();
}

void TFMiniatury::HideHotspots()
{
    for (Hotspot *hotspot : LMini)
        hotspot->hide();
}

// ------------------------------------------------------------ the field

void TFMiniatury::FieldChanged()
{
    ImMiniatury->update();
}

// The :: names the free function that paints the image; inside the class the member of the same
// name hides it. DrawClown below does the same.
void TFMiniatury::ClearThumbnailArea()
{
    ::ClearThumbnailArea(ThumbnailField);
    FieldChanged();
}

void TFMiniatury::DrawClown()
{
    ::DrawClown(ThumbnailField, FieldPicture(ThumbnailField, ArtworkNames::Klown));
    FieldChanged();
}

void TFMiniatury::DrawText(FieldText text)
{
    DrawFieldText(ThumbnailField, text);
    FieldChanged();
}

// Cancelling comes first, so that no cell of the old folder arrives once FileList and PageStart
// describe the new one.
void TFMiniatury::OpenFolder()
{
    // The page of the folder shown before is not wanted any more.
    Page.Cancel();
    PageLeftUnfinished = false;
    ReadFileList(State, State.FolderList.value(State.CurrentFolder - 1));
    State.PageStart = 0;
    if (!State.FileList.isEmpty()) {
        // TurnPage clears the field and sets the arrows itself, so only the empty folder needs the
        // steps below.
        TurnPage(0);
        return;
    }
    ClearThumbnailArea();
    HideHotspots();
    DrawClown();
    DrawText(FieldText::EmptyFolder);
    // With no files, both tests in UpdatePaging fail and both page arrows are hidden.
    UpdatePaging(0);
}

void TFMiniatury::ShowPage(int start)
{
    // The card of the field's density; the thumbnails keep their own pixels.
    Page.Start(FieldPicture(ThumbnailField, ArtworkNames::PodMiniature), State, start);
}

// cell.Index counts from 0 through the whole folder and k from 1 on the page: with PageStart 9,
// index 11 is cell 11 - 9 + 1 = 3. This holds only while State.PageStart is the start of the page
// being drawn.
void TFMiniatury::PageCellDrawn(const PageCell &cell)
{
    const int k = cell.Index - State.PageStart + 1;
    // A pixel more all round: on a screen of a fractional density the card's
    // device pixels may reach past its rectangle in pixels.
    ImMiniatury->update(QRect(B::CellCorner(k), B::CardSize).adjusted(-1, -1, 1, 1));
    // A picture that could not be drawn still has its card repainted, but its hotspot stays
    // hidden, so it cannot be chosen.
    if (!cell.Drawn)
        return;
    Hotspot *hotspot = LMini[std::size_t(k - 1)];
    hotspot->show();
    hotspot->setToolTip(cell.Hint);
    hotspot->setAccessibleName(Texts::AccessibleThumbnail.arg(State.FileList.value(cell.Index, cell.Hint)));
    if (FocusFirstCell && k == 1) {
        FocusFirstCell = false;
        hotspot->setFocus(Qt::TabFocusReason);
    }
}

void TFMiniatury::PageFinished()
{
    // Reported once the page is complete: the pictures that could be shown
    // are, and the arrows fit the folder.
    const QString failures = Page.Drawing().ErrorMessage();
    if (!failures.isEmpty())
        ShowErrorBox(this, failures);
}

// With nine cells to a page and 20 files, start 9 shows both arrows, as 18 < 20, and start 18 only
// the one back. With exactly 18 files, start 9 is the last page, as 18 < 18 is false.
void TFMiniatury::UpdatePaging(int start)
{
    PButWstecz->setVisible(start > 0);
    PButDalej->setVisible(start + CellsPerPage < State.FileList.size());
}

// Does not store the start: callers set State.PageStart to the same value first, since
// PageCellDrawn and LMiniClick count from it.
void TFMiniatury::TurnPage(int start)
{
    // A page still coming is dropped at once; so is what it had drawn.
    Page.Cancel();
    PageLeftUnfinished = false;
    ClearThumbnailArea();
    HideHotspots();
    // The arrows fit the page from the start, so a child can page on while
    // the thumbnails are still coming.
    UpdatePaging(start);
    ShowPage(start);
}

// ------------------------------------------------------------------ chooser

void TFMiniatury::ShowIconChooser()
{
    // The folder's number is brought back to its button on the page: with seven buttons, folder 9
    // gives (9 - 1) % 7 + 1 = 2, and the chooser's top is 95.
    PWyborMiniatury->move(B::PWyborMiniatury.left(),
                          IconChooserTop((ChooserFolder - 1) % FolderButtonCount + 1));
    PWyborMiniatury->show();
}

void TFMiniatury::HideIconChooser()
{
    PWyborMiniatury->hide();
}

// ----------------------------------------------------------------- handlers

void TFMiniatury::ImButMouseDown(int n, Qt::MouseButton button, Qt::MouseButtons buttons,
                                 Qt::KeyboardModifiers modifiers, bool doubleClick)
{
    // Opening the chooser remembers the folder in ChooserFolder and leaves the open folder and its
    // thumbnails as they are.
    if (OpensIconChooser(button, buttons, modifiers, doubleClick)) {
        ChooserFolder = FolderAt(n);
        ShowIconChooser();
        return;
    }
    // Set before OpenFolder, which takes the folder to read from it.
    State.CurrentFolder = FolderAt(n);
    HideIconChooser();
    OpenFolder();
}

void TFMiniatury::LMiniClick(int k)
{
    HideIconChooser();
    // Sends the picture's number in FileList counted from 1: cell 3 of the page starting at 9 is
    // picture 12, at index 11. The browser does not close itself here; that is left to the
    // receiver, which keeps it open if the picture cannot be loaded.
    emit PictureChosen(State.PageStart + k);
}

void TFMiniatury::ImButWsteczClick()
{
    // Held at 0, so a step back from a start smaller than a page does not go below the first
    // picture.
    State.PageStart = std::max(0, State.PageStart - CellsPerPage);
    HideIconChooser();
    TurnPage(State.PageStart);
}

void TFMiniatury::ImButDalejClick()
{
    // There is no upper limit here: the step relies on the arrow being shown only when more files
    // follow.
    State.PageStart += CellsPerPage;
    HideIconChooser();
    TurnPage(State.PageStart);
}

// Rejecting hides the dialog, and hideEvent then cancels a page that is still coming.
void TFMiniatury::ImCloseClick()
{
    // A chooser left open is hidden by the next showing.
    reject();
}

// A click on the background beside the chooser dismisses it without choosing an icon.
void TFMiniatury::ImTloClick()
{
    HideIconChooser();
}

void TFMiniatury::ImMiniaturyClick()
{
    HideIconChooser();
}

void TFMiniatury::ImWyborMiniaturyMouseDown(QPoint point)
{
    // A failed write leaves the old Ico.dat, the buttons and the open chooser
    // as they were.
    const QString notice = ChooseFolderIcon(State, IconAt(point), ChooserFolder);
    DrawFolderIcons();
    HideIconChooser();
    // The notice comes last, so the new icon is set and the chooser closed by the time the box
    // appears.
    if (!notice.isEmpty())
        ShowErrorBox(this, notice);
}
