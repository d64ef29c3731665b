#pragma once

#include "common/Cause.h"
#include "preparing/PrepareFile.h"
#include "preparing/WorkerProtocol.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The program's side of the preparing worker (PrepareWorker.h): starts the
// worker on a file, reads its records, holds it to its time limits and
// kills it when it breaks one or breaks the protocol. However the worker
// ends, the program gets the pages or one Polish message naming the file.
//
// The worker is the program's own executable (QCoreApplication's), or the
// one the environment variable BARWIKI_PREPARE_WORKER names: the tests,
// which are other programs, point it at the built barwiki.

struct WorkerLimits
{
    // The whole file, and each page (or the one drawing) from its start.
    std::chrono::milliseconds File{60000};
    std::chrono::milliseconds Page{10000};
};

class PageWorker : public QObject
{
    Q_OBJECT

public:
    explicit PageWorker(WorkerLimits limits = {}, QObject *parent = nullptr);
    ~PageWorker() override;

    // Starts preparing the file, which is opened here and handed over open.
    // A file that cannot be opened, or a worker that cannot start, ends at
    // once (finished() is still emitted, from the event loop).
    void Start(const QString &path);
    // Waits for the end without an event loop (the command line's way).
    void WaitForFinished();

    bool IsFinished() const { return Finished; }
    // The pages that have arrived and were not taken yet: taken as they come
    // (pagesArrived), or all at the end. After a failure there are none
    // left, only the message.
    std::vector<PreparedPage> TakePages() { return std::exchange(Pages, {}); }
    // The pages the file holds, once the worker has counted them (else 0).
    int PageCount() const { return Reader.PageCount(); }

    // Stops the worker where it is, and its clocks with it, while the
    // program waits for a parent's answer; Resume lets it go on.
    void Pause();
    void Resume();
    // After the end with pages: the pages of the document left out.
    std::vector<SkippedPage> TakeSkipped() { return std::exchange(Skipped, {}); }
    // After a failure: the message naming the file and the cause.
    std::optional<QString> Failure() const;

    // While it runs: the worker's process (0 before it starts), whether it
    // has reported itself locked down, and with which mechanisms.
    qint64 ProcessId() const;
    bool IsLockedDown() const { return Reader.IsReady(); }
    std::uint32_t SandboxFlags() const { return Reader.SandboxFlags(); }

signals:
    void lockedDown();
    void counted(int pages);
    void pagesArrived();
    void finished();

private:
    void ReadRecords();
    void CheckClock();
    void ProcessEnded();
    void Fail(Cause cause);
    void Finish();

    WorkerLimits Limits;
    QString Path;
    std::unique_ptr<QProcess> Process;
    QTimer Clock;
    QDeadlineTimer FileDeadline, PageDeadline;
    WorkerProtocol::RecordReader Reader;
    bool Finished = false;
    bool Paused = false;
    qint64 FileLeftMs = 0, PageLeftMs = 0;
    std::vector<PreparedPage> Pages;
    std::vector<SkippedPage> Skipped;
    std::optional<Cause> Failed;
};

// Whether the file is one the worker prepares: it opens, and it is not one of
// the library's own formats. A file that does not open is PrepareAddedFile's
// to refuse, at once and with its message.
[[nodiscard]] bool NeedsWorker(const QString &path);

// The pages of a file a parent adds: the library's own formats (BMP, GIF,
// PNG) prepared here, every other file in the worker. Throws BarwikiError
// as PrepareFile does, and with the words of Cause::TooComplex or
// Cause::WorkerFailed when the worker had to be stopped or failed. The
// pages of a document left out are told in `skipped` when given.
[[nodiscard]] std::vector<PreparedPage> PrepareAddedFile(const QString &path,
                                                         const WorkerLimits &limits = {},
                                                         std::vector<SkippedPage> *skipped = nullptr);
