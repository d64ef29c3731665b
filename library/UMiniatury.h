#pragma once

#include "common/ProgramState.h"

#include <QDialog>
#include <QPoint>
#include <functional>

// The thumbnail browser: shown modally over the main window's artwork.
class TFMiniatury : public QDialog
{
    Q_OBJECT
public:
    TFMiniatury(ProgramState &state, QWidget *parent = nullptr);

    // Paints the folder icons onto the folder buttons (start-up and after an
    // icon choice).
    void DrawFolderIcons();

    // Set by the main window: puts picture CurrentPicture on the canvas and
    // closes this window; throws when the picture cannot be loaded, leaving
    // everything as it was.
    std::function<void()> OpenChosenPicture;
    // Set by the main window: the screen position of its artwork's top-left
    // corner; the browser opens at that corner + (133, 49).
    std::function<QPoint()> ArtworkOrigin;

private:
    ProgramState &State;
};
