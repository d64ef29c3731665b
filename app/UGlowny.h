#pragma once

#include "app/WorkKeeper.h"
#include "colouring/Canvas.h"
#include "common/ProgramState.h"
#include "layout/Layout.h"
#include "app/AddPictures.h"
#include "settings/ParentOptions.h"

#include <QDialog>
#include <QWidget>
#include <array>
#include <functional>
#include <utility>
#include <vector>

class Hotspot;
class PictureBox;
class ColourPatch;
class FocusMark;
class KeyboardUse;
class QKeyEvent;
class QLabel;
class QPrinter;
class TFMiniatury;

// Where the window modes and the first placement read the desktop from. The
// running program asks the primary screen; a test gives fixed values.
struct ScreenInfo
{
    std::function<QRect()> WorkArea;   // the desktop work area
    std::function<QSize()> ScreenSize; // the whole screen
    static ScreenInfo PrimaryScreen();
};

// Left or top of the artwork panel centred in a window of the given length:
// (length - artwork) / 2 rounded half to even, so 111.5 gives 112 and -0.5
// gives 0. The result is negative when the window is smaller than the artwork.
int CentredPanelOffset(int windowLength, int artworkLength);

// The main window: a borderless window skinned by one background picture.
// Every control lies on the 800 x 572 panel PTlo.
class TFGlowny : public QWidget
{
    Q_OBJECT
public:
    explicit TFGlowny(ProgramState &state, ScreenInfo screen = ScreenInfo::PrimaryScreen());

    // The browser and the about window, created after this one.
    void SetWindows(TFMiniatury *browser, QDialog *about);

    // Runs the start-up sequence, places the window at the centre of the
    // screen and shows it in its state. Called once by the program's start.
    void ShowAtStart();

    // The start-up sequence; an error ends it at its step, is shown in the
    // error box, and the window is shown all the same.
    void FormShow();
    void WindowedMode();
    void FullScreenMode();

    // Handlers.
    void LResizeClick();
    void LMinimizeClick();
    void LHelpClick();
    void LOpenMiniaturyClick();
    void LCloseClick();
    void LPaletaClick(int set);
    void ImPodBarwikiMouseDown(Qt::MouseButton button, QPoint point);
    void ImPodObrazMouseDown(Qt::MouseButton button, QPoint point);
    void LCofnijClick();
    void LKopiujObrazekClick();
    // Ctrl+S: the coloured picture is saved now. Ctrl+P: it is printed.
    void SaveWorkNow();
    void PrintCanvas();

    // Puts picture n (1-based in FileList) on the canvas and its name in the
    // caption. The picture is loaded first: when that fails, the canvas and
    // the caption stay as they were and the error goes on.
    void ShowPicture(int n);
    // Picture n, chosen in the browser: shown, made CurrentPicture, the undo
    // record forgotten, and the browser closed. When it cannot be loaded,
    // nothing changes and the browser stays open.
    void OpenChosenPicture(int n);
    // Files opened with the program or dropped onto the window: made into
    // colouring pages in the library folder "Moje obrazki", the first of them
    // put on the canvas as if chosen in the browser. Throws with a message
    // for the files that could not be added, after the others are. Files
    // the worker prepares (all but BMP, GIF and PNG) are finished later,
    // when their pages arrive, so that the window stays free meanwhile; their
    // messages then come in the error box of their own.
    void OpenAddedPictures(const QStringList &files);
    // Whether a file opened or dropped waits for the parent's "Tak" before
    // it becomes pages: the parent's option (on unless the options say
    // otherwise), set by the program's start; a window made by a test asks
    // only when told to.
    bool AskBeforeAdding = false;
    // Whether files dropped or opened are still being prepared.
    bool AddingPictures() const;
    void LListwaGornaMouseDown(QPoint screenPos);
    void LListwaGornaMouseMove(QPoint screenPos);
    void LListwaGornaMouseUp();

    void ShowPaletteSet();
    void ShowIndicators();

    // Keys on the focused swatches and canvas: the arrows move the swatch
    // chosen or the crosshair (Shift: further), Enter or Space picks the
    // swatch or fills the region under the crosshair with the left colour,
    // with Shift the right one.
    void ImPodBarwikiKeyPress(QKeyEvent *event);
    void ImPodObrazKeyPress(QKeyEvent *event);
    // F11: full screen and back, as the pen mark.
    void SwitchModeKey();

    // The swatch (1 to 20, row by row) the keyboard is on, and the canvas
    // pixel under the crosshair.
    int SwatchCursor = 1;
    QPoint CanvasCursor{Layout::Canvas::Size.width() / 2, Layout::Canvas::Size.height() / 2};
    // How far the crosshair moves for an arrow key, and with Shift.
    static constexpr int CrosshairStep = 5;
    static constexpr int CrosshairLongStep = 40;

    // Whether the keyboard's focus mark is shown (shared with the browser and
    // the about window), and the mark over the panel.
    KeyboardUse *Keys = nullptr;
    FocusMark *Mark = nullptr;

    // Controls, named as in the layout; public so tests can press them.
    QWidget *PTlo = nullptr;
    PictureBox *ImTlo = nullptr;
    ColourPatch *LAktDol1 = nullptr;
    std::array<Hotspot *, 10> LPaleta{};
    ColourPatch *LAktDol2 = nullptr;
    ColourPatch *LAktGora = nullptr;
    QLabel *LNazwaPliku = nullptr;
    Hotspot *LOpenMiniatury = nullptr;
    Hotspot *LKopiujObrazek = nullptr;
    Hotspot *LCofnij = nullptr;
    Hotspot *LClose = nullptr;
    Hotspot *LHelp = nullptr;
    Hotspot *LListwaGorna = nullptr;
    Hotspot *LMinimize = nullptr;
    Hotspot *LResize = nullptr;
    QWidget *PPodObraz = nullptr;
    PictureBox *ImPodObraz = nullptr;
    QWidget *PPodBarwiki = nullptr;
    PictureBox *ImPodBarwiki = nullptr;

    // How many screen pixels a pixel of the panel takes: 1, except in full
    // screen with the parent's option to fill the screen.
    double PanelScale = 1.0;

    // The canvas: its bitmap, shown by ImPodObraz, and its undo record.
    PictureCanvas Canvas;

    // Keeps every coloured picture in the library's works folder.
    WorkKeeper Works;

    // The window is being dragged by its top strip, and the pointer's screen
    // position at the last step of the drag.
    bool Dragging = false;
    QPoint DragPoint;

    // The parent's options, read at start (the defaults in tests). Set
    // before ShowAtStart.
    ParentOptions Options;

    // Ends the program; replaced by tests, which must not quit the test runner.
    std::function<void()> EndProgram;
    // Lets the user set up the printer (the print dialog); false when the
    // printing is called off. Tests print to a file without a dialog.
    std::function<bool(QPrinter &)> ChoosePrinter;

protected:
    void closeEvent(QCloseEvent *event) override;
    // The first Tab, before any control has the focus, goes to the first
    // control of the keyboard's order (Shift+Tab to the last).
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void CreateControls();
    // The keyboard's order of the controls, its mark and its keys.
    void SetUpKeyboard();
    // The names and roles a screen reader gives the controls.
    void NameControls();
    // The colour of swatch cell (column, row), 1-based, for a button.
    void PickColour(Qt::MouseButton button, int column, int row);
    // Puts a picture on the canvas with show (which returns its caption) and
    // tells the work keeper which picture is now being coloured.
    void OpenOnCanvas(const QString &path, const std::function<QString()> &show);
    // A picture of the library on the canvas, chosen as from the browser.
    void OpenLibraryPage(const AddedPageSpot &page);
    // The first page of OpenAddedPictures on the canvas, as soon as it is
    // written.
    void ShowAddedPage(const QString &pageName);
    // The end of OpenAddedPictures: the browser lists every page written,
    // and the files that failed are thrown in one message.
    void FinishAddedPictures(const AddedPictures &added);
    void CentrePanel();
    // Draws the panel and every control on it at the scale given: each
    // control at its design place scaled, the pictures zoomed.
    void ScalePanel(double scale);
    // The browser's top-left corner on the panel as drawn.
    QPoint BrowserSpot() const;
    // Lists the library's folders again after the works folder was made, so
    // that the browser shows it; the folder open in the browser stays open.
    void RescanLibrary();

    // Every control of the panel with its place at 1x (in its parent), so
    // that the panel can be drawn at any scale and back.
    std::vector<std::pair<QWidget *, QRect>> DesignPlaces;
    // The controls in the keyboard's order.
    QList<QWidget *> KeyOrder;

    ProgramState &State;
    TFMiniatury *FMiniatury = nullptr;
    QDialog *FAbout = nullptr;
    ScreenInfo Screen;
};
