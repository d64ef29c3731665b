#pragma once

#include "colouring/WorkNames.h"

#include <QString>

#include <memory>

// One opened picture's work on disk, shared by every save of that opening.
// Path is written only by the saving (one save at a time, in order).
struct WorkFile
{
    explicit WorkFile(QString caption, QString path = {})
        : Caption(std::move(caption)), Path(std::move(path))
    {
    }
    const QString Caption;
    // The file the work was last written to; empty until its first save. A
    // work reopened from a works folder starts with its own file.
    QString Path;
    // Set by the window once a failure has been shown, so it is shown once.
    bool FailureShown = false;
};

// What counts as coloured, for the picture on the canvas. A picture becomes
// a work at the first fill that changes a pixel; from then on every fill and
// undo leaves it unsaved until the next save is asked for. A picture only
// looked at, a fill that changes nothing, and the start picture never make a
// work; undoing fills never unmakes one.
class WorkRecord
{
public:
    // A picture from the given file is on the canvas now. A PNG that lies in
    // one of the works folders is a work reopened: it is saved back to its
    // own file. Anything else starts a new work, named at its first save.
    void Open(const QString &path, const QString &caption, const WorkFolders &folders);
    // No picture to keep (the start picture).
    void Clear();

    void Filled(bool changedPixels);
    void Undone();

    bool Coloured() const { return IsColoured; }
    bool Unsaved() const { return IsUnsaved; }

    // When the work has changes not yet handed to a save: marks them handed
    // over and returns the work; otherwise nullptr.
    [[nodiscard]] std::shared_ptr<WorkFile> TakeUnsaved();
    const std::shared_ptr<WorkFile> &Work() const { return Current; }

private:
    std::shared_ptr<WorkFile> Current;
    bool IsColoured = false;
    bool IsUnsaved = false;
};
