#pragma once

#include "colouring/FloodFill.h"
#include "common/Colour.h"
#include "common/ProgramState.h"

#include <QImage>
#include <QString>

// The mouse button of a press on the canvas, as the window maps Qt's buttons.
// Other: any button but the left and the right one.
enum class MouseButton { Left, Right, Other };

// The colouring canvas without its window: the canvas bitmap, the fill's work
// memory and the undo record, and every step that changes them (a press that
// fills, the undo, showing a picture). It is the one writer of the undo
// record's program-wide variables (UndoAvailable, UndoPoint, UndoColour) and
// of CurrentPicture; everyone else only reads them. The main window maps Qt's
// events to these calls and repaints.
class PictureCanvas
{
public:
    explicit PictureCanvas(ProgramState &state) : State(state) {}
    PictureCanvas(const PictureCanvas &) = delete;
    PictureCanvas &operator=(const PictureCanvas &) = delete;

    // The canvas bitmap, Format_RGB888; the window shows its top-left
    // 580 x 400 pixels. Never smaller than that once a picture is on it.
    const QImage &Bitmap() const { return Image; }

    // Start-up: no fill can be undone (UndoAvailable off, UndoColour white).
    void ResetUndoRecord();
    // Start-up: no picture has been chosen yet (CurrentPicture -1).
    void ResetChoice();
    // Puts the built-in start picture on the canvas.
    void ShowStartPicture();

    // A press at canvas pixel (x, y). Ignored for a pixel of exact black (the
    // outline), while the start picture shows (CurrentPicture == -1), for
    // other buttons than left and right, and outside the bitmap. Otherwise
    // floods the region of the pressed colour with LeftColour or RightColour
    // and makes this fill the one the undo takes back, even when nothing
    // changed because the region already had that colour. Returns true when a
    // fill ran.
    bool Press(MouseButton button, int x, int y);

    // Whether the last fill changed any pixel; false once it was undone.
    bool LastFillChangedPixels() const { return !Filler.Runs().empty(); }

    // Gives the pixels changed by the last fill back their colour and uses
    // the record up. Does nothing when no fill can be undone. Returns true
    // when the record was used.
    bool Undo();

    // The fills of the picture before can no longer be undone.
    void ForgetLastFill();

    // Loads the picture file and puts it on the canvas (PlacePicture);
    // returns its caption. The file is loaded before anything changes: when
    // that fails, the canvas stays as it was and the loader's error goes on.
    QString ShowPicture(const QString &path);

    // A picture chosen in the browser: picture n of FileList, at path. Shown
    // as ShowPicture does, then it becomes CurrentPicture and the undo record
    // is forgotten. When it cannot be loaded, nothing changes at all.
    QString OpenChosenPicture(int n, const QString &path);

    // Puts an already loaded picture on the canvas; the undo record stays.
    void Place(const QImage &picture);

private:
    ProgramState &State;
    QImage Image;
    // The fill's work memory. Its run list doubles as the undo record's
    // pixels: exactly the pixels the last fill changed, all of which had
    // ProgramState::UndoColour before it.
    FloodFiller Filler;
};

// Puts a loaded picture on the canvas bitmap. A picture of at least 580 x 400
// replaces the bitmap at its own size. A smaller one is centred on white in
// the 580 x 400 area inside a one-pixel black frame; the bitmap keeps its size,
// so after a large picture the pixels outside that area stay as they were.
void PlacePicture(QImage &canvas, const QImage &picture);

// Paints the 580 x 400 picture area white; the rest of the bitmap stays.
void ClearPictureArea(QImage &canvas);

// Paints a one-pixel black border along the inside of the rectangle from
// (left, top) to (right, bottom), right and bottom exclusive, clipped to the
// bitmap.
void DrawPictureFrame(QImage &canvas, int left, int top, int right, int bottom);

// The caption shown above the canvas: the file name without its last
// extension ("kot.png" -> "kot", "a.b.gif" -> "a.b"), in its own letter case.
QString PictureCaption(const QString &fileName);
