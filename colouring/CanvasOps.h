#pragma once

#include "colouring/FloodFill.h"
#include "common/Colour.h"
#include "common/ProgramState.h"

#include <QImage>
#include <QString>

// The widget-free part of the colouring canvas: what a press, the undo
// hotspot and a newly chosen picture do to the canvas bitmap and to the undo
// record. The canvas window owns a PictureCanvas, maps Qt's events to these
// calls and repaints.

// The mouse button of a press on the canvas, as the window maps Qt's buttons.
enum class MouseButton { Left, Right, Middle };

struct PictureCanvas
{
    // The canvas bitmap, Format_RGB888; the window shows its top-left
    // 580 x 400 pixels. Never smaller than that once a picture is on it.
    QImage Bitmap;
    // The fill's work memory. Its run list doubles as the undo record's
    // pixels: exactly the pixels the last fill changed, all of which had
    // ProgramState::UndoColour before it.
    FloodFiller Filler;
};

// A press at canvas pixel (x, y). Ignored for a pixel of exact black (the
// outline), while the start picture shows (CurrentPicture == -1), for the
// middle button and outside the bitmap. Otherwise floods the region of the
// pressed colour with LeftColour or RightColour and makes this fill the one
// the undo hotspot takes back, even when nothing changed because the region
// already had that colour. Returns true when a fill ran.
bool FillPress(PictureCanvas &canvas, ProgramState &state, MouseButton button, int x, int y);

// The undo hotspot: gives the pixels changed by the last fill back their
// colour and uses the record up. Does nothing when no fill can be undone.
// Returns true when the record was used.
bool UndoLastFill(PictureCanvas &canvas, ProgramState &state);

// Called once a chosen picture is on the canvas: the fills of the previous
// picture can no longer be undone.
void ForgetLastFill(PictureCanvas &canvas, ProgramState &state);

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
