/*
 * Turns changes to the coloured picture into background saves and collects their outcome on the
 * window's thread. A fill or undo starts a timer, whose timeout queues the bitmap with the target
 * folders on the saver; the saver's callback then brings control back to take the results.
 * SaveWhenDone links the two halves: a timeout during a running save sets it, and taking the
 * results acts on it.
 */
#include "app/WorkKeeper.h"

#include "colouring/Canvas.h"
#include "common/Texts.h"
#include "library/LibraryLocation.h"
#include "library/PictureLibrary.h"
#include "widgets/ErrorBox.h"

#include <QGuiApplication>
#include <QSessionManager>

QString FallbackWorksFolder()
{
    const QString user = UserLibraryFolder();
    // An empty folder stays empty here, as adding the suffix would turn it into a path that looks
    // usable.
    return user.isEmpty() ? QString() : user + Texts::WorksFolder;
}

WorkKeeper::WorkKeeper(ProgramState &state, const PictureCanvas &canvas, QWidget *window)
    : State(state), Canvas(canvas), Window(window),
      Saver([this] {
          // On the saving thread: the results are taken on the window's.
          QMetaObject::invokeMethod(this, [this] { TakeResults(true); }, Qt::QueuedConnection);
      })
{
    SaveTimer.setSingleShot(true);
    SaveTimer.setInterval(SaveDelayMs);
    connect(&SaveTimer, &QTimer::timeout, this, &WorkKeeper::SaveSoon);

    // The desktop session ends, or the event loop does: whatever is
    // coloured is written before the program goes. The session manager
    // wants its answer in the call, so the connection is direct.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager &) { SaveAndWait(false); }, Qt::DirectConnection);
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { SaveAndWait(false); });
    }
}

WorkKeeper::~WorkKeeper()
{
    Saver.WaitUntilIdle();
}

WorkFolders WorkKeeper::Folders() const
{
    // Read-only samples are never written to; works go straight to the
    // user's own folder.
    const QString library =
        State.LibraryReadOnly.isEmpty() ? LibraryRoot(State) + Texts::WorksFolder : QString();
    return {library, FallbackFolder};
}

void WorkKeeper::PictureOpened(const QString &path, const QString &caption)
{
    // A countdown begun for the previous picture must not run on into this one.
    SaveTimer.stop();
    Current.Open(path, caption, Folders());
}

void WorkKeeper::Filled(bool changedPixels)
{
    Current.Filled(changedPixels);
    // With changes at 0 s and 1.5 s, the running timer is left alone and one save at 2 s covers
    // both.
    if (Current.Unsaved() && !SaveTimer.isActive())
        SaveTimer.start();
}

void WorkKeeper::Undone()
{
    Current.Undone();
    if (Current.Unsaved() && !SaveTimer.isActive())
        SaveTimer.start();
}

void WorkKeeper::SaveNow()
{
    SaveTimer.stop();
    // This save covers the one put off by SaveSoon, so that request is dropped.
    SaveWhenDone = false;
    if (std::shared_ptr<WorkFile> work = Current.TakeUnsaved())
        Saver.Queue({std::move(work), Canvas.Bitmap(), Folders()});
}

void WorkKeeper::SaveSoon()
{
    if (Saver.Pending() > 0)
        SaveWhenDone = Current.Unsaved();
    else
        SaveNow();
}

bool WorkKeeper::SaveAndWait(bool showFailures)
{
    SaveNow();
    Saver.WaitUntilIdle();
    // Taken directly, since the callback's queued call needs an event loop, which may already have
    // ended at quitting.
    return TakeResults(showFailures);
}

bool WorkKeeper::TakeLibraryChanged()
{
    return std::exchange(LibraryChanged, false);
}

bool WorkKeeper::TakeResults(bool showFailures)
{
    bool shown = false;
    for (const SaveResult &result : Saver.TakeResults()) {
        if (result.CreatedLibraryFolder)
            LibraryChanged = true;
        if (result.Saved() || !showFailures || result.Work->FailureShown)
            continue;
        // Marked before the box opens, so the same work cannot raise a second one meanwhile.
        result.Work->FailureShown = true;
        shown = true;
        ShowErrorBox(Window, result.FailureMessage());
    }
    if (SaveWhenDone && Saver.Pending() == 0)
        SaveNow();
    return shown;
}
