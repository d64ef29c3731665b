#pragma once

#include "browser/ThumbnailCache.h"
#include "browser/ThumbnailField.h"
#include "browser/ThumbnailPage.h"
#include "common/ProgramState.h"
#include "library/PictureLibrary.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <array>
#include <memory>
#include <optional>

class FocusMark;
class Hotspot;
class KeyboardUse;
class PictureBox;
class QKeyEvent;
class QMouseEvent;

// Whether a press on a folder button opens the icon chooser instead of the
// folder: Alt alone among the keys, the left button pressed and no other
// button held, and not the second press of a double click.
bool OpensIconChooser(Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers, bool doubleClick);

// The icon (1 to 24) under a point of the 352 x 132 icon sheet: 8 columns
// and 3 rows of 44 x 44 cells, numbered row by row from the top left.
int IconAt(QPoint point);

// The top of the icon chooser opened for folder f (1 to 7): beside its
// button, but never lower than 263, where the sheet still fits.
int IconChooserTop(int button);

// The thumbnail browser: shown modally over the main window's artwork. Folder
// buttons at the left, a field of nine thumbnails with paging arrows, and the
// folder icon chooser. Between showings every control keeps its state.
class TFMiniatury : public QDialog
{
    Q_OBJECT
public:
    TFMiniatury(ProgramState &state, QWidget *parent = nullptr);

    // Paints the folder icons onto the folder buttons (start-up and after an
    // icon choice).
    void DrawFolderIcons();

    // The screen position of the main window's artwork's top-left corner,
    // given before each showing; the browser opens at that corner + (133, 49).
    void SetArtworkOrigin(QPoint origin) { ArtworkOrigin = origin; }

    // What each showing does: placement, then PrepareBrowser.
    void FormShow();
    void PrepareBrowser();
    void ShowFolderButtons();
    void HideBrowserButtons();
    void HideHotspots();
    void ClearThumbnailArea();
    void DrawClown();
    void OpenFolder();
    // Starts drawing a page; its cells appear as they come, each with its
    // hotspot, and the pictures that could not be shown are reported in one
    // error box once the page is complete.
    void ShowPage(int start);
    void UpdatePaging(int start);
    void TurnPage(int start);
    void ShowIconChooser();
    void HideIconChooser();

    // Handlers.
    void ImButMouseDown(int n, Qt::MouseButton button, Qt::MouseButtons buttons,
                        Qt::KeyboardModifiers modifiers, bool doubleClick);
    void LMiniClick(int k);
    void ImButWsteczClick();
    void ImButDalejClick();
    void ImCloseClick();
    void ImTloClick();
    void ImMiniaturyClick();
    void ImWyborMiniaturyMouseDown(QPoint point);

    // Controls, named as in the layout; public so tests can press them.
    // Arrays are indexed from 0: LMini[0] is LMini1, PBut[3] is PBut4.
    QWidget *PPodTlo = nullptr;
    PictureBox *ImTlo = nullptr;
    QWidget *PPodMiniatury = nullptr;
    PictureBox *ImMiniatury = nullptr;
    std::array<Hotspot *, 9> LMini{};
    std::array<QWidget *, 7> PBut{};
    std::array<PictureBox *, 7> ImBut{};
    QWidget *PButWstecz = nullptr;
    PictureBox *ImButWstecz = nullptr;
    QWidget *PButDalej = nullptr;
    PictureBox *ImButDalej = nullptr;
    QWidget *PPodClose = nullptr;
    PictureBox *ImClose = nullptr;
    // The folder column's paging arrows, shown only when the library has more
    // folders than buttons.
    QWidget *PButFolderUp = nullptr;
    PictureBox *ImButFolderUp = nullptr;
    QWidget *PButFolderDown = nullptr;
    PictureBox *ImButFolderDown = nullptr;
    QWidget *PWyborMiniatury = nullptr;
    PictureBox *ImWyborMiniatury = nullptr;

    // The thumbnail field ImMiniatury shows.
    const QImage &Field() const { return ThumbnailField; }

    // A page of thumbnails is still being drawn.
    bool PageComing() const { return Page.Coming(); }
    // The page drawn last, for tests: its cells and the threads working for it.
    ThumbnailPage &Thumbnails() { return Page; }

    // The folder (its number in FolderList) whose icon the chooser is open
    // for; 0 before the chooser was first opened.
    int ChooserFolder = 0;
    // The page of the folder column shown, from 0: its buttons stand for the
    // folders FolderPage * FolderButtonCount + 1 onwards.
    int FolderPage = 0;
    // The folder button n (1 to 7) stands for.
    int FolderAt(int n) const { return FolderPage * FolderButtonCount + n; }
    // Turns the folder column to the page that holds folder f.
    void ShowFolderPageOf(int f);
    void ImButFolderUpClick();
    void ImButFolderDownClick();

    // The keyboard's mark, shown as in the main window.
    void SetKeyboardUse(KeyboardUse *keys);
    FocusMark *Mark = nullptr;
    // Arrow keys: between the folder buttons (up and down, paging the
    // column at its ends) and the thumbnails (in their 3 x 3 grid); left of
    // the first column is the open folder's button, right of a folder button
    // the first thumbnail.
    void MoveFocus(int key);

    // Where thumbnails are kept between runs; the user's cache folder unless
    // set otherwise (tests keep theirs in a temporary folder).
    void SetThumbnailCache(std::shared_ptr<ThumbnailCache> cache);

signals:
    // A thumbnail was pressed: picture n (1-based in FileList) is chosen. The
    // receiver opens it and closes this window when it could; the browser
    // itself changes nothing else.
    void PictureChosen(int n);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Arrows, PageUp and PageDown; Escape closes as in any dialog.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void CreateControls();
    void CreateFolderButton(int n);
    void DrawText(FieldText text);
    void FieldChanged();
    void PageCellDrawn(const PageCell &cell);
    void PageFinished();

    ProgramState &State;
    QImage ThumbnailField;
    // Draws on ThumbnailField: declared after it, so it is destroyed first.
    ThumbnailPage Page{ThumbnailField};
    // The window closed while a page was still coming; the next showing
    // draws that page again instead of leaving it half done.
    bool PageLeftUnfinished = false;
    // A page turned by a key: its first thumbnail takes the focus when drawn.
    bool FocusFirstCell = false;
    // The folder button of the open folder, or the first one shown.
    QWidget *FolderButtonToFocus() const;
    std::optional<QPoint> ArtworkOrigin;
};
