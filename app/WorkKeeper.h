#pragma once

#include "colouring/WorkSaver.h"
#include "common/ProgramState.h"

#include <QObject>
#include <QString>
#include <QTimer>

class PictureCanvas;
class QWidget;

// The works folder of the user's own library, "<Pictures>/Barwiki/Moje
// prace": where works go when the library cannot be written. Empty when the
// desktop names no Pictures folder.
QString FallbackWorksFolder();

// Keeps the child's works for the main window: told of every picture opened,
// fill and undo, it saves the coloured picture on the saving thread within
// SaveDelayMs of a change, at once when asked, and waits for every save
// before the program ends. A failure that even the fallback folder cannot
// take is shown in the error box once per picture; the canvas is never
// touched by a save.
class WorkKeeper : public QObject
{
    Q_OBJECT
public:
    static constexpr int SaveDelayMs = 2000;

    WorkKeeper(ProgramState &state, const PictureCanvas &canvas, QWidget *window);
    ~WorkKeeper() override;

    // The picture from this file is on the canvas now.
    void PictureOpened(const QString &path, const QString &caption);
    void Filled(bool changedPixels);
    void Undone();

    // Hands the work to the saving thread now, if it has unsaved changes.
    void SaveNow();
    // The timer's save: like SaveNow, but while a save is still running it
    // waits for that one to finish. A save that waits to start shares the
    // canvas's pixels, and the next fill would have to copy them first.
    void SaveSoon();
    // Saves now and waits until every save has finished. Failures not shown
    // yet are shown when showFailures is set; returns true when one was.
    bool SaveAndWait(bool showFailures = true);

    // True once after a save made the library's works folder.
    bool TakeLibraryChanged();

    const WorkRecord &Record() const { return Current; }
    WorkFolders Folders() const;

    // Where works go when the library cannot take them; tests set their own.
    QString FallbackFolder = FallbackWorksFolder();
    // Started by the first change after a save and not restarted by later
    // ones, so that colouring without a pause is still saved every interval.
    QTimer SaveTimer;

private:
    bool TakeResults(bool showFailures);

    ProgramState &State;
    const PictureCanvas &Canvas;
    QWidget *Window;
    WorkRecord Current;
    bool LibraryChanged = false;
    bool SaveWhenDone = false;
    WorkSaver Saver; // last: it finishes its saves before the rest goes
};
