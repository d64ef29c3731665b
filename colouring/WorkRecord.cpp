/*
 * Tracks the open picture's work through two flags: fills and undos set unsaved, TakeUnsaved
 * clears it, Open and Clear reset both.
 */
#include "colouring/WorkRecord.h"

#include <QFileInfo>

void WorkRecord::Open(const QString &path, const QString &caption, const WorkFolders &folders)
{
    const bool png = path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
    const bool reopened =
        png && (IsInFolder(path, folders.Library) || IsInFolder(path, folders.Fallback));
    Current = std::make_shared<WorkFile>(caption, reopened ? QFileInfo(path).absoluteFilePath()
                                                           : QString());
    IsColoured = false;
    IsUnsaved = false;
}

void WorkRecord::Clear()
{
    Current.reset();
    IsColoured = false;
    IsUnsaved = false;
}

void WorkRecord::Filled(bool changedPixels)
{
    if (Current && changedPixels)
        IsColoured = IsUnsaved = true;
}

void WorkRecord::Undone()
{
    // Without a fill that counted, an undo leaves nothing to save.
    if (Current && IsColoured)
        IsUnsaved = true;
}

std::shared_ptr<WorkFile> WorkRecord::TakeUnsaved()
{
    if (!IsUnsaved)
        return nullptr;
    // Cleared at hand-over, not when the save ends, so a fill made meanwhile marks the work
    // unsaved again.
    IsUnsaved = false;
    return Current;
}
