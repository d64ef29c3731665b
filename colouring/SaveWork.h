#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Keeping the child's works: every picture coloured since it was opened is
// written as a PNG of the whole canvas bitmap into the works folder of the
// picture library ("Moje prace"), or into a second folder when the library
// cannot be written. Nothing here knows about windows or timers; the main
// window decides when to save and hands the folders in.

// The two folders a work may go to, absolute paths without a trailing "/".
// Library is empty when the library is not to be written (read-only
// samples); Fallback is empty when no place is known, and may be the same
// folder as Library.
struct WorkFolders
{
    QString Library;
    QString Fallback;
};

// The file name of a work of the picture with the given caption:
// "<caption>.png", and "<caption> <number>.png" from number 2 on. A caption
// too long for a file name (255 bytes in the file system's encoding) is
// shortened by whole characters so that the number and ".png" still fit; an
// empty one, or one that would make a hidden file or a path, gives a name
// from Texts::UnnamedWork.
QString WorkFileName(const QString &caption, int number = 1);

// The first free file name for a new work in the folder: WorkFileName(caption,
// 1), then 2, 3 and so on. A name is taken by anything in its place: a file,
// a folder, a link (a dangling one too). Returns the full path.
QString FreeWorkPath(const QString &folder, const QString &caption);

// True when the file lies directly in the folder; links in either path are
// resolved when they exist.
bool IsInFolder(const QString &file, const QString &folder);

// The canvas bitmap as PNG bytes: lossless 8-bit RGB, so every pixel comes
// back exactly and fills behave the same after reopening.
QByteArray EncodeWorkPng(const QImage &bitmap);

// One opened picture's work on disk, shared by every save of that opening.
// Path is written only by the saving (one thread at a time, in order).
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
    std::shared_ptr<WorkFile> TakeUnsaved();
    const std::shared_ptr<WorkFile> &Work() const { return Current; }

private:
    std::shared_ptr<WorkFile> Current;
    bool IsColoured = false;
    bool IsUnsaved = false;
};

// One save: the work, the canvas bitmap as it was when the save was asked
// for (an implicitly shared copy), and where new works go.
struct SaveJob
{
    std::shared_ptr<WorkFile> Work;
    QImage Bitmap;
    WorkFolders Folders;
};

struct SaveResult
{
    std::shared_ptr<WorkFile> Work;
    QString Path;            // the file written; empty when the save failed
    bool CreatedLibraryFolder = false; // the library's works folder was made
    // The folder tried first (the work's own, else the library's) and the
    // one tried when that failed, each with the Polish cause of its failure.
    QString FirstFolder, FirstCause;
    QString SecondFolder, SecondCause;

    bool Saved() const { return !Path.isEmpty(); }
    // The Polish message for a failed save, naming the work and the causes.
    QString FailureMessage() const;
};

// Encodes the bitmap and writes it atomically: to the work's file when it has
// one, else to a free name in the library's works folder (made when missing).
// When that fails, to a free name in the fallback folder, unless the file
// already lies there or the fallback is the same folder. The work's Path
// becomes the file written. Never throws for a file error; the old file is
// kept whole whatever fails.
SaveResult SaveWork(SaveJob job);

// Runs saves one after another on a thread of its own, so that encoding and
// writing never hold up a press and two saves of one file never overlap. A
// save asked for while an earlier one of the same work still waits replaces
// it: only the newest state is written.
class WorkSaver
{
public:
    // Called on the saving thread after each save, once the save counts as
    // done; it should only hand the news to its own thread, which then calls
    // TakeResults(). The destructor waits for the last call.
    using Notify = std::function<void()>;
    explicit WorkSaver(Notify notify = {});
    // Finishes every save asked for, then ends the thread.
    ~WorkSaver();
    WorkSaver(const WorkSaver &) = delete;
    WorkSaver &operator=(const WorkSaver &) = delete;

    void Queue(SaveJob job);
    // Blocks until every save asked for so far has finished.
    void WaitUntilIdle();
    std::vector<SaveResult> TakeResults();
    // Saves asked for and not finished yet.
    int Pending() const;

private:
    void Run();

    Notify Notifier;
    mutable std::mutex Mutex;
    std::condition_variable Wake;
    std::condition_variable Idle;
    std::deque<SaveJob> Queued;
    std::vector<SaveResult> Results;
    bool Busy = false;
    bool Stopping = false;
    std::thread Worker;
};
