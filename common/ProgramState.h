#pragma once

#include "common/Colour.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// The program-wide variables, one instance for the running program, made by
// the program's start (main) and handed to every window; a test makes its
// own. Every layer reads it, so it sits below all of them. All start zero or
// empty, as before start-up. The undo record and CurrentPicture are written
// only by the canvas (colouring/Canvas.h). What only one window uses (the
// main window's drag, the folder the icon chooser is open for) lives in that
// window.
struct ProgramState
{
    QString ExeDir;                  // program folder, ends with "/"
    // Where the picture library and the help page are, both ending with "/"
    // (set at start-up, library/LibraryLocation.h). Left empty, they are
    // ExeDir + "Obrazki/" and ExeDir + "pomoc/".
    QString LibraryDir;
    QString HelpDir;
    // Why the library cannot keep icon choices, in Polish; empty when it can.
    // Told once, at the first choice; choices then last until the program ends.
    QString LibraryReadOnly;
    bool LibraryReadOnlyTold = false;
    std::int32_t FullScreen = 0;     // 0 windowed, any other value full screen
    QString SettingsPath;

    int PaletteSet = 0;              // 1 to 10 once started
    Colour LeftColour = 0;
    Colour RightColour = 0;

    bool UndoAvailable = false;
    QPoint UndoPoint;
    Colour UndoColour = 0;

    QStringList FolderList;
    // The icon of every folder of FolderList, indexed from 1; [0] unused.
    // Eight entries before the library is read.
    QList<std::int32_t> FolderIcons = QList<std::int32_t>(8, 0);
    int CurrentFolder = 0;
    QStringList FileList;
    std::int32_t PageStart = 0;
    std::int32_t CurrentPicture = 0;
};
