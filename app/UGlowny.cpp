#include "app/UGlowny.h"

#include "app/Printing.h"
#include "app/UAbout.h"
#include "app/UMiniatury.h"
#include "colouring/ColourNames.h"
#include "colouring/KoloryWykaz.h"
#include "colouring/Palette.h"
#include "common/BarwikiError.h"
#include "common/Files.h"
#include "common/Texts.h"
#include "imaging/ImageLoaders.h"
#include "layout/ArtworkNames.h"
#include "layout/Layout.h"
#include "app/AddPictures.h"
#include "library/LibraryLocation.h"
#include "library/PictureLibrary.h"
#include "settings/UIni.h"
#include "widgets/Controls.h"
#include "widgets/ErrorBox.h"
#include "widgets/QuestionBox.h"
#include "widgets/Keyboard.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace L = Layout::Main;

ScreenInfo ScreenInfo::PrimaryScreen()
{
    return {[] { return QGuiApplication::primaryScreen()->availableGeometry(); },
            [] { return QGuiApplication::primaryScreen()->geometry().size(); }};
}

int CentredPanelOffset(int windowLength, int artworkLength)
{
    // nearbyint rounds halves to the even neighbour in the default mode.
    return int(std::nearbyint((windowLength - artworkLength) / 2.0));
}

TFGlowny::TFGlowny(ProgramState &state, ScreenInfo screen)
    : QWidget(nullptr, Qt::FramelessWindowHint), Canvas(state), Works(state, Canvas, this),
      State(state), Screen(std::move(screen))
{
    setObjectName(QStringLiteral("FGlowny"));
    setWindowTitle(Texts::AppTitle);
    // Black shows as the margins around the artwork in full-screen mode.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    EndProgram = [] { QCoreApplication::quit(); };
    ChoosePrinter = [this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    // Pictures dragged from a file manager are added to the library.
    setAcceptDrops(true);
    CreateControls();
}

void TFGlowny::SetWindows(TFMiniatury *browser, QDialog *about)
{
    FMiniatury = browser;
    FAbout = about;
    // The browser reports a choice; opening it is this window's job, and so
    // is closing the browser once the picture is on the canvas. A picture
    // that cannot be opened is reported over the browser, which stays open.
    if (FMiniatury) {
        connect(FMiniatury, &TFMiniatury::PictureChosen, this,
                [this](int n) { Guarded(FMiniatury, [&] { OpenChosenPicture(n); }); });
        FMiniatury->SetKeyboardUse(Keys);
    }
    if (auto *about = qobject_cast<TFAbout *>(FAbout))
        about->SetKeyboardUse(Keys);
}

void TFGlowny::CreateControls()
{
    // Created in the order of the layout table: a later control lies above an
    // earlier one, and the two panels lie above all labels.
    PTlo = new QWidget(this);
    PTlo->setObjectName(QStringLiteral("PTlo"));
    PTlo->setGeometry(QRect(QPoint(0, 0), L::ArtworkSize));

    ImTlo = new PictureBox(PTlo, QRect(QPoint(0, 0), L::ArtworkSize));
    ImTlo->setArtwork(QString::fromLatin1(ArtworkNames::GlownyTlo));
    // On a dense screen Qt hands a press to the control under the pointer's
    // position rounded to whole pixels, so a press on the last device pixels
    // of the canvas or of the swatches can reach the background instead; it
    // goes where the device pixel pressed shows.
    connect(ImTlo, &PictureBox::pressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint point, bool) {
                Guarded(this, [&] {
                    if (L::PPodObraz.contains(point))
                        ImPodObrazMouseDown(button, point - L::PPodObraz.topLeft());
                    else if (L::PPodBarwiki.contains(point))
                        ImPodBarwikiMouseDown(button, point - L::PPodBarwiki.topLeft());
                });
            });

    LAktDol1 = new ColourPatch(PTlo, L::LAktDol1, qRgb(255, 0, 0));
    for (int i = 0; i < 10; ++i) {
        LPaleta[i] = new Hotspot(PTlo, L::LPaleta[i], Qt::PointingHandCursor);
        const int set = i + 1;
        connect(LPaleta[i], &Hotspot::clicked, this,
                [this, set] { Guarded(this, [&] { LPaletaClick(set); }); });
    }
    LAktDol2 = new ColourPatch(PTlo, L::LAktDol2, qRgb(255, 0, 0));
    LAktGora = new ColourPatch(PTlo, L::LAktGora, qRgb(0, 128, 0));

    LNazwaPliku = new QLabel(PTlo);
    LNazwaPliku->setGeometry(L::LNazwaPliku);
    // A file name is shown as it is, never read as markup ("<b>kot<b>.png").
    LNazwaPliku->setTextFormat(Qt::PlainText);
    QFont captionFont;
    captionFont.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    captionFont.setBold(true);
    captionFont.setPixelSize(11);
    LNazwaPliku->setFont(captionFont);
    LNazwaPliku->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    LNazwaPliku->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto hotspot = [this](const QRect &r, const QString &hint, void (TFGlowny::*handler)()) {
        auto *h = new Hotspot(PTlo, r, Qt::PointingHandCursor, hint);
        if (handler)
            connect(h, &Hotspot::clicked, this,
                    [this, handler] { Guarded(this, [&] { (this->*handler)(); }); });
        return h;
    };
    LOpenMiniatury = hotspot(L::LOpenMiniatury, Texts::HintOpenBrowser,
                             &TFGlowny::LOpenMiniaturyClick);
    LKopiujObrazek = hotspot(L::LKopiujObrazek, Texts::HintCopy,
                             &TFGlowny::LKopiujObrazekClick);
    LCofnij = hotspot(L::LCofnij, Texts::HintUndo,
                      &TFGlowny::LCofnijClick);
    LClose = hotspot(L::LClose, Texts::HintClose, &TFGlowny::LCloseClick);
    LHelp = hotspot(L::LHelp, Texts::HintHelp, &TFGlowny::LHelpClick);

    LListwaGorna = new Hotspot(PTlo, L::LListwaGorna, Qt::ArrowCursor);
    connect(LListwaGorna, &Hotspot::pressed, this, [this](QMouseEvent *e) {
        Guarded(this, [&] { LListwaGornaMouseDown(e->globalPosition().toPoint()); });
    });
    connect(LListwaGorna, &Hotspot::moved, this, [this](QMouseEvent *e) {
        Guarded(this, [&] { LListwaGornaMouseMove(e->globalPosition().toPoint()); });
    });
    connect(LListwaGorna, &Hotspot::released, this,
            [this](QMouseEvent *) { Guarded(this, [&] { LListwaGornaMouseUp(); }); });

    LMinimize = hotspot(L::LMinimize, Texts::HintMinimize, &TFGlowny::LMinimizeClick);
    // The mode toggle carries the same hint as the help hotspot.
    LResize = hotspot(L::LResize, Texts::HintWindowMode, &TFGlowny::LResizeClick);

    PPodObraz = new QWidget(PTlo);
    PPodObraz->setGeometry(L::PPodObraz);
    ImPodObraz = new PictureBox(PPodObraz, QRect(QPoint(0, 0), L::PPodObraz.size()));
    ImPodObraz->setImageSource(&Canvas.Bitmap());
    connect(ImPodObraz, &PictureBox::pressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint point, bool) {
                Guarded(this, [&] { ImPodObrazMouseDown(button, point); });
            });

    PPodBarwiki = new QWidget(PTlo);
    PPodBarwiki->setGeometry(L::PPodBarwiki);
    ImPodBarwiki = new PictureBox(PPodBarwiki, QRect(QPoint(0, 0), L::PPodBarwiki.size()));
    connect(ImPodBarwiki, &PictureBox::pressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint point, bool) {
                Guarded(this, [&] { ImPodBarwikiMouseDown(button, point); });
            });

    // The keys a user expects besides the hotspots.
    auto *undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, this, [this] { Guarded(this, [&] { LCofnijClick(); }); });
    auto *copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this,
            [this] { Guarded(this, [&] { LKopiujObrazekClick(); }); });
    auto *save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, [this] { Guarded(this, [&] { SaveWorkNow(); }); });
    auto *print = new QShortcut(QKeySequence::Print, this);
    connect(print, &QShortcut::activated, this, [this] { Guarded(this, [&] { PrintCanvas(); }); });

    SetUpKeyboard();
    NameControls();
}

void TFGlowny::NameControls()
{
    // What a screen reader says for each control: its hint where it has one
    // of its own, a name otherwise; the names that follow the state (the
    // colours, the set, the picture) are given where the state changes.
    PTlo->setAccessibleName(Texts::AccessiblePanel);
    ImTlo->setAccessibleName(Texts::AccessibleBackground);
    for (std::size_t i = 0; i < LPaleta.size(); ++i)
        LPaleta[i]->setAccessibleName(Texts::AccessibleSet.arg(Texts::SetNames[i]));
    LOpenMiniatury->setAccessibleName(Texts::HintOpenBrowser);
    LKopiujObrazek->setAccessibleName(Texts::HintCopy);
    LCofnij->setAccessibleName(Texts::HintUndo.trimmed());
    LClose->setAccessibleName(Texts::HintClose);
    LHelp->setAccessibleName(Texts::AccessibleHelp);
    LMinimize->setAccessibleName(Texts::HintMinimize);
    // The mode toggle shares the help's hint; its name says what it does.
    LResize->setAccessibleName(Texts::AccessibleWindowMode);
    LListwaGorna->AccessibleRole = QAccessible::Grouping;
    LListwaGorna->setAccessibleName(Texts::AccessibleTitleBar);
    LNazwaPliku->setAccessibleName(Texts::AccessibleNoCaption);
    PPodObraz->setAccessibleName(Texts::AccessibleCanvasFrame);
    ImPodObraz->AccessibleRole = QAccessible::Canvas;
    ImPodObraz->setAccessibleName(Texts::AccessibleCanvas.arg(Texts::AccessibleStartPicture));
    PPodBarwiki->setAccessibleName(Texts::AccessibleSwatchFrame);
    ImPodBarwiki->AccessibleRole = QAccessible::Grouping;
    // The twenty swatches, each a button a screen reader can press: the left
    // colour, as Enter picks it.
    ImPodBarwiki->PressPart = [this](int part) {
        Guarded(this, [&] {
            SwatchCursor = part + 1;
            PickColour(Qt::LeftButton, part % Layout::Swatch::Columns + 1, part / Layout::Swatch::Columns + 1);
        });
    };
}

void TFGlowny::SetUpKeyboard()
{
    // Tab goes through the controls a child uses, in the order a child
    // meets them: the menu, the colour sets, the swatches, the picture, and
    // last the window's own marks. The mouse never gives a control the focus,
    // so nothing changes for a child who only clicks.
    QList<QWidget *> order{LOpenMiniatury, LKopiujObrazek, LCofnij};
    for (int i : {4, 5, 6, 7, 8, 9, 0, 1, 2, 3})
        order << LPaleta[std::size_t(i)];
    order << ImPodBarwiki << ImPodObraz << LResize << LHelp << LMinimize << LClose;
    for (QWidget *control : order)
        control->setFocusPolicy(Qt::TabFocus);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    KeyOrder = order;
    // The window itself holds the focus until a key is used, so that no
    // control is pressed by a key before the mark has shown where it is.
    setFocus(Qt::OtherFocusReason);

    Keys = new KeyboardUse(this);
    Mark = new FocusMark(PTlo, Keys);
    Mark->ShapeOf = [this](QWidget *focused) {
        auto onPanel = [this](QWidget *control, const QRectF &area) {
            return QRectF(control->mapTo(PTlo, area.topLeft()), area.size()).toAlignedRect();
        };
        const QRect whole(focused->mapTo(PTlo, QPoint(0, 0)), focused->size());
        if (focused == ImPodBarwiki)
            return FocusShape::Frame(onPanel(
                ImPodBarwiki, ImPodBarwiki->ControlArea(Layout::Swatch::SquareRect(SwatchCursor))));
        if (focused == ImPodObraz) {
            const QRect pixel = onPanel(ImPodObraz, ImPodObraz->ControlArea(QRectF(CanvasCursor, QSizeF(1, 1))));
            return FocusShape::Cross(whole, pixel.center());
        }
        return FocusShape::Frame(whole);
    };

    connect(ImPodBarwiki, &PictureBox::keyPressed, this,
            [this](QKeyEvent *event) { Guarded(this, [&] { ImPodBarwikiKeyPress(event); }); });
    connect(ImPodObraz, &PictureBox::keyPressed, this,
            [this](QKeyEvent *event) { Guarded(this, [&] { ImPodObrazKeyPress(event); }); });
    auto *mode = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(mode, &QShortcut::activated, this, [this] { Guarded(this, [&] { SwitchModeKey(); }); });
}

bool TFGlowny::focusNextPrevChild(bool next)
{
    QWidget *focused = focusWidget();
    if (!KeyOrder.contains(focused)) {
        (next ? KeyOrder.first() : KeyOrder.last())->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void TFGlowny::SwitchModeKey()
{
    LResizeClick();
}

void TFGlowny::ImPodBarwikiKeyPress(QKeyEvent *event)
{
    const int columns = Layout::Swatch::Columns, rows = Layout::Swatch::Rows;
    const int column = (SwatchCursor - 1) % columns, row = (SwatchCursor - 1) / columns;
    switch (event->key()) {
    case Qt::Key_Left: SwatchCursor -= column > 0 ? 1 : 0; break;
    case Qt::Key_Right: SwatchCursor += column < columns - 1 ? 1 : 0; break;
    case Qt::Key_Up: SwatchCursor -= row > 0 ? columns : 0; break;
    case Qt::Key_Down: SwatchCursor += row < rows - 1 ? columns : 0; break;
    default:
        if (!IsPressKey(event))
            return;
        PickColour(event->modifiers() & Qt::ShiftModifier ? Qt::RightButton : Qt::LeftButton,
                   column + 1, row + 1);
    }
    event->accept();
    // A screen reader says the swatch the keyboard is on.
    if (SwatchCursor - 1 < ImPodBarwiki->Parts.size())
        ImPodBarwiki->setAccessibleDescription(ImPodBarwiki->Parts[SwatchCursor - 1].Name);
    Mark->Refresh();
}

void TFGlowny::ImPodObrazKeyPress(QKeyEvent *event)
{
    const int step = event->modifiers() & Qt::ShiftModifier ? CrosshairLongStep : CrosshairStep;
    QPoint moved = CanvasCursor;
    switch (event->key()) {
    case Qt::Key_Left: moved.rx() -= step; break;
    case Qt::Key_Right: moved.rx() += step; break;
    case Qt::Key_Up: moved.ry() -= step; break;
    case Qt::Key_Down: moved.ry() += step; break;
    default:
        if (!IsPressKey(event))
            return;
        event->accept();
        ImPodObrazMouseDown(event->modifiers() & Qt::ShiftModifier ? Qt::RightButton : Qt::LeftButton,
                            CanvasCursor);
        return;
    }
    // The crosshair stays on the part of the picture that is shown.
    CanvasCursor = QPoint(std::clamp(moved.x(), 0, Layout::Canvas::Size.width() - 1),
                          std::clamp(moved.y(), 0, Layout::Canvas::Size.height() - 1));
    event->accept();
    Mark->Refresh();
}

void TFGlowny::ShowAtStart()
{
    Guarded(this, [this] { FormShow(); });
    // Centred on the screen at the first showing only, with the size the
    // start-up sequence left.
    move(CentredOnScreen(Screen.ScreenSize(), size()));
    if (windowState() & Qt::WindowMaximized)
        showMaximized();
    else
        show();
    // The parent's option: the keyboard's mark at once, on the first control.
    if (Options.KeyboardFromStart) {
        Keys->SetAlways(true);
        LOpenMiniatury->setFocus(Qt::TabFocusReason);
    }
}

void TFGlowny::FormShow()
{
    State.ExeDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    UseLibraryLocation(State, LocateLibrary(State.ExeDir, UserLibraryFolder()));
    LoadSettings(State);
    if (State.FullScreen != 0)
        FullScreenMode();
    else
        WindowedMode();
    State.FolderList.clear();
    State.FileList.clear();
    State.LeftColour = ColourFromRgb(153, 205, 255);
    State.RightColour = ColourFromRgb(255, 255, 255);
    Canvas.ResetUndoRecord();
    ShowIndicators();
    State.PaletteSet = 1;
    ShowPaletteSet();
    State.CurrentFolder = 1;
    ScanLibrary(State);
    Canvas.ResetChoice();
    if (FMiniatury)
        FMiniatury->DrawFolderIcons();
    Canvas.ShowStartPicture();
    ImPodObraz->update();
}

void TFGlowny::WindowedMode()
{
    setWindowState(Qt::WindowNoState);
    ScalePanel(1.0);
    resize(L::ArtworkSize);
    PTlo->move(0, 0);
}

void TFGlowny::FullScreenMode()
{
    // The window's width and height are the work area's right and bottom
    // edges (not its width and height; the two agree when it starts at 0, 0).
    const QRect area = Screen.WorkArea();
    resize(area.x() + area.width(), area.y() + area.height());
    // Moved before maximizing: Qt drops the maximized state of a window that
    // is moved afterwards.
    move(0, 0);
    setWindowState(Qt::WindowMaximized);
    CentrePanel();
}

void TFGlowny::CentrePanel()
{
    // With the parent's option the panel fills the window as far as its
    // shape allows; otherwise it keeps its size on black.
    ScalePanel(Options.FillScreen ? FillScale(size(), L::ArtworkSize) : 1.0);
    PTlo->move(CentredPanelOffset(width(), PTlo->width()),
               CentredPanelOffset(height(), PTlo->height()));
}

void TFGlowny::ScalePanel(double scale)
{
    if (DesignPlaces.empty()) {
        // The places the controls were made with are their 1x places.
        for (QWidget *control : PTlo->findChildren<QWidget *>())
            DesignPlaces.emplace_back(control, control->geometry());
    }
    if (scale == PanelScale)
        return;
    PanelScale = scale;
    PTlo->resize(ScaledRect(QRect(QPoint(0, 0), L::ArtworkSize), scale).size());
    for (const auto &[control, place] : DesignPlaces) {
        // A picture fills its own panel, whatever the rounding of the panel.
        auto *picture = qobject_cast<PictureBox *>(control);
        if (picture && control->parentWidget() != PTlo)
            control->setGeometry(QRect(QPoint(0, 0), control->parentWidget()->size()));
        else
            control->setGeometry(ScaledRect(place, scale));
        if (picture)
            picture->setZoom(scale);
    }
    QFont captionFont = LNazwaPliku->font();
    captionFont.setPixelSize(int(std::lround(11 * scale)));
    LNazwaPliku->setFont(captionFont);
}

QPoint TFGlowny::BrowserSpot() const
{
    // The browser keeps its own size; on a larger panel it stands at the
    // centre of the place it covers at 1x.
    const QRect place(L::BrowserOffset, Layout::Browser::ClientSize);
    const QRect scaled = ScaledRect(place, PanelScale);
    return scaled.topLeft() + QPoint((scaled.width() - place.width()) / 2,
                                     (scaled.height() - place.height()) / 2);
}

void TFGlowny::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The maximized size is the window system's to give; keep the artwork
    // centred in whatever it is.
    if (State.FullScreen != 0)
        CentrePanel();
}

void TFGlowny::LResizeClick()
{
    // Only the mode changes here; the settings file is written at LClose.
    if (State.FullScreen == 1) {
        State.FullScreen = 0;
        WindowedMode();
    } else {
        State.FullScreen = 1;
        FullScreenMode();
    }
}

void TFGlowny::LMinimizeClick()
{
    showMinimized();
}

void TFGlowny::LHelpClick()
{
    if (FAbout)
        FAbout->exec();
}

void TFGlowny::LOpenMiniaturyClick()
{
    if (!FMiniatury)
        return;
    if (Works.TakeLibraryChanged())
        RescanLibrary();
    FMiniatury->SetArtworkOrigin(PTlo->mapToGlobal(BrowserSpot() - L::BrowserOffset));
    FMiniatury->exec();
}

void TFGlowny::LCloseClick()
{
    // The coloured picture is written first. A work that could be kept
    // nowhere is reported and the program stays open, so that a parent can
    // make room and close again; a failed settings file is shown by the
    // handler's guard and the program stays open too.
    if (Works.SaveAndWait())
        return;
    SaveSettings(State);
    EndProgram();
}

void TFGlowny::closeEvent(QCloseEvent *event)
{
    // Closed by the window system: the coloured picture is written, the lists
    // go, the settings are not written.
    Works.SaveAndWait();
    State.FolderList.clear();
    State.FileList.clear();
    event->accept();
}

void TFGlowny::LListwaGornaMouseDown(QPoint screenPos)
{
    if (windowState() != Qt::WindowNoState || State.FullScreen != 0)
        return;
    // On Wayland only the compositor moves windows: the move is handed to it,
    // and it follows the pointer until the button is released.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && windowHandle()
        && windowHandle()->startSystemMove())
        return;
    Dragging = true;
    DragPoint = screenPos;
}

void TFGlowny::LListwaGornaMouseMove(QPoint screenPos)
{
    if (!Dragging)
        return;
    // Deltas come from screen positions: the strip moves with the window.
    move(x() + screenPos.x() - DragPoint.x(), y() + screenPos.y() - DragPoint.y());
    DragPoint = screenPos;
}

void TFGlowny::LListwaGornaMouseUp()
{
    Dragging = false;
}

void TFGlowny::LPaletaClick(int set)
{
    State.PaletteSet = set;
    ShowPaletteSet();
}

void TFGlowny::ShowPaletteSet()
{
    QImage swatches;
    const QString name = PaletteImageName(State.PaletteSet);
    LoadResourceImage(name, swatches);
    ImPodBarwiki->setImage(swatches, ArtworkNames::NamedPath(name));
    const int set = std::clamp(State.PaletteSet, 1, int(std::size(Texts::SetNames)));
    ImPodBarwiki->setAccessibleName(Texts::AccessibleSwatches.arg(Texts::SetNames[set - 1]));
    QList<PicturePart> parts;
    for (int cell = 1; cell <= Layout::Swatch::Columns * Layout::Swatch::Rows; ++cell)
        parts.append({Layout::Swatch::SquareRect(cell),
                      Texts::AccessibleSwatch.arg(cell).arg(ColourName(SwatchColour(State.PaletteSet, cell)))});
    ImPodBarwiki->Parts = parts;
    ImPodBarwiki->setAccessibleDescription(parts[SwatchCursor - 1].Name);
}

void TFGlowny::ShowIndicators()
{
    LAktGora->setColour(ColourToQRgb(State.LeftColour));
    LAktDol1->setColour(ColourToQRgb(State.RightColour));
    LAktDol2->setColour(ColourToQRgb(State.RightColour));
    LAktGora->setAccessibleName(Texts::AccessibleLeftColour.arg(ColourName(State.LeftColour)));
    const QString right = Texts::AccessibleRightColour.arg(ColourName(State.RightColour));
    LAktDol1->setAccessibleName(right);
    LAktDol2->setAccessibleName(right);
}

void TFGlowny::ImPodBarwikiMouseDown(Qt::MouseButton button, QPoint point)
{
    const SwatchHit hit = SwatchHitAt(point);
    PickColour(button, hit.Column, hit.Row);
}

void TFGlowny::PickColour(Qt::MouseButton button, int column, int row)
{
    if (button == Qt::LeftButton)
        State.LeftColour = PaletteColour(State.PaletteSet, column, row);
    else if (button == Qt::RightButton)
        State.RightColour = PaletteColour(State.PaletteSet, column, row);
    else
        return;
    ShowIndicators();
}

static MouseButton CanvasButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return MouseButton::Left;
    case Qt::RightButton:
        return MouseButton::Right;
    default:
        return MouseButton::Other;
    }
}

void TFGlowny::ImPodObrazMouseDown(Qt::MouseButton button, QPoint point)
{
    if (Canvas.Press(CanvasButton(button), point.x(), point.y())) {
        Works.Filled(Canvas.LastFillChangedPixels());
        ImPodObraz->update();
    }
}

void TFGlowny::LCofnijClick()
{
    if (Canvas.Undo()) {
        Works.Undone();
        ImPodObraz->update();
    }
}

void TFGlowny::LKopiujObrazekClick()
{
    // The whole canvas bitmap at its full size, also beyond the visible area.
    QGuiApplication::clipboard()->setImage(Canvas.Bitmap());
}

void TFGlowny::SaveWorkNow()
{
    Works.SaveNow();
}

void TFGlowny::PrintCanvas()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Texts::PrintTitle.arg(LNazwaPliku->text()));
    SetPrintOrientation(printer, Canvas.Bitmap());
    if (ChoosePrinter && ChoosePrinter(printer))
        PrintPicture(printer, Canvas.Bitmap());
}

void TFGlowny::RescanLibrary()
{
    ProgramState scanned = State;
    ScanLibrary(scanned);
    // A folder whose pictures the browser lists keeps its place; the program's
    // own folders come after the parent's, so a new one moves no other.
    const QString open = State.FolderList.value(State.CurrentFolder - 1);
    const qsizetype place = scanned.FolderList.indexOf(open);
    if (!State.FileList.isEmpty() && place < 0)
        return;
    State.FolderList = scanned.FolderList;
    State.FolderIcons = scanned.FolderIcons;
    if (place >= 0)
        State.CurrentFolder = int(place) + 1;
    if (FMiniatury)
        FMiniatury->DrawFolderIcons();
}

void TFGlowny::OpenOnCanvas(const QString &path, const std::function<QString()> &show)
{
    LNazwaPliku->setText(show());
    LNazwaPliku->setAccessibleName(Texts::AccessibleCaption.arg(LNazwaPliku->text()));
    ImPodObraz->setAccessibleName(Texts::AccessibleCanvas.arg(LNazwaPliku->text()));
    Works.PictureOpened(path, LNazwaPliku->text());
    ImPodObraz->update();
}

void TFGlowny::ShowPicture(int n)
{
    // The picture on the canvas is written before another one replaces it.
    Works.SaveNow();
    const QString path = PictureFilePath(State, n);
    OpenOnCanvas(path, [&] { return Canvas.ShowPicture(path); });
}

void TFGlowny::OpenChosenPicture(int n)
{
    Works.SaveNow();
    const QString path = PictureFilePath(State, n);
    OpenOnCanvas(path, [&] { return Canvas.OpenChosenPicture(n, path); });
    if (FMiniatury)
        FMiniatury->accept();
}

bool TFGlowny::AddingPictures() const
{
    return findChild<PictureAdding *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

void TFGlowny::OpenAddedPictures(const QStringList &files)
{
    // A file that is already one of the library's pictures opens where it
    // is (a work goes on being coloured); the others are added.
    QStringList added;
    bool opened = false;
    for (const QString &file : files) {
        ProgramState looked = State;
        const std::optional<AddedPageSpot> spot = FindLibraryPicture(looked, file);
        if (!spot) {
            added << file;
            continue;
        }
        if (opened)
            continue;
        opened = true;
        Works.SaveNow();
        State = looked;
        if (FMiniatury)
            FMiniatury->DrawFolderIcons();
        OpenLibraryPage(*spot);
    }
    if (added.isEmpty())
        return;
    // A library that is only read takes nothing: its messages at once.
    if (!State.LibraryReadOnly.isEmpty()) {
        const AddedPictures result = AddPicturesToLibrary(State, Texts::MyPicturesFolder, added);
        throw BarwikiError(result.Failures.join(QLatin1Char('\n')));
    }
    auto *adding = new PictureAdding(LibraryRoot(State) + Texts::MyPicturesFolder, added, this);
    adding->SetAsking(AskBeforeAdding);
    connect(adding, &PictureAdding::question, this, [this, adding](const QString &name, int pages) {
        AskQuestion(this, Texts::AddFileQuestion.arg(name, Texts::PageCount(pages), Texts::MyPicturesFolder),
                    [adding = QPointer<PictureAdding>(adding)](bool yes) {
                        if (adding)
                            adding->Answer(yes);
                    });
    });
    // The first page is on the canvas as soon as it is written, unless a
    // picture of the library was opened instead.
    connect(adding, &PictureAdding::firstPage, this, [this, opened](const QString &name) {
        if (!opened)
            Guarded(this, [&] { ShowAddedPage(name); });
    });
    // A quiet cue on the task bar while pages are made; nothing in the
    // child's window changes.
    connect(adding, &PictureAdding::progress, this, [this](int written, int pages) {
        if (pages > 1)
            setWindowTitle(Texts::AddingPagesTitle.arg(written).arg(pages));
    });
    connect(adding, &PictureAdding::finished, this, [this, adding] {
        const AddedPictures result = adding->Result();
        adding->deleteLater();
        setWindowTitle(Texts::AppTitle);
        Guarded(this, [&] { FinishAddedPictures(result); });
    });
    adding->Start();
}

void TFGlowny::OpenLibraryPage(const AddedPageSpot &page)
{
    OpenOnCanvas(page.Path, [&] {
        // As if chosen in the browser, which opens on the page that holds it.
        const QString caption = Canvas.OpenChosenPicture(page.Number, page.Path);
        State.PageStart = (page.Number - 1) / CellsPerPage * CellsPerPage;
        if (FMiniatury) {
            FMiniatury->ShowFolderPageOf(State.CurrentFolder);
            FMiniatury->TurnPage(State.PageStart);
        }
        return caption;
    });
}

void TFGlowny::ShowAddedPage(const QString &pageName)
{
    // The folder may be new: the browser's buttons follow the library.
    ScanLibrary(State);
    if (FMiniatury)
        FMiniatury->DrawFolderIcons();
    // The picture on the canvas is written before the first page replaces it.
    Works.SaveNow();
    const AddedPageSpot page = FindAddedPage(State, Texts::MyPicturesFolder, pageName);
    if (page.Number > 0) {
        OpenLibraryPage(page);
        return;
    }
    // The folder could not be listed again (removed at that moment): the
    // page is shown all the same.
    OpenOnCanvas(page.Path, [&] {
        const QString caption = Canvas.ShowPicture(page.Path);
        Canvas.ForgetLastFill();
        return caption;
    });
}

void TFGlowny::FinishAddedPictures(const AddedPictures &added)
{
    // Pages written after the first one was shown: the browser lists them
    // too, and the picture on the canvas keeps its place among them.
    const QString folder = State.FolderList.value(State.CurrentFolder - 1);
    if (added.Written.size() > 1 && folder == Texts::MyPicturesFolder) {
        const QString current = State.FileList.value(State.CurrentPicture - 1);
        ReadFileList(State, folder);
        if (const qsizetype at = State.FileList.indexOf(current); at >= 0 && State.CurrentPicture > 0)
            State.CurrentPicture = int(at) + 1;
        if (FMiniatury)
            FMiniatury->ShowFolderPageOf(State.CurrentFolder);
    }
    if (!added.Failures.isEmpty())
        throw BarwikiError(added.Failures.join(QLatin1Char('\n')));
}

static QStringList DroppedFiles(const QMimeData *data)
{
    QStringList files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files << LocalFileOfUrl(url);
    }
    return files;
}

void TFGlowny::dragEnterEvent(QDragEnterEvent *event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFGlowny::dropEvent(QDropEvent *event)
{
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    Guarded(this, [&] { OpenAddedPictures(files); });
}
