#include "preparing/PageWorker.h"

#include "common/BarwikiError.h"
#include "common/Files.h"
#include "preparing/ForeignMessages.h"
#include "preparing/PrepareWorker.h"
#include "preparing/WorkerSandbox.h"

#include <QCoreApplication>
#include <QFile>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// How often the clock looks at the deadlines while the event loop runs.
constexpr int ClockMs = 100;

QString WorkerProgram()
{
    const QString chosen = qEnvironmentVariable("BARWIKI_PREPARE_WORKER");
    if (!chosen.isEmpty())
        return chosen;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

// The bytes of a file's start that tell its kind.
constexpr qsizetype HeadBytes = 4096;

// The file open for reading, with its first bytes, or the cause it cannot
// be. Only a regular file is opened, so that nothing but a file's bytes
// reaches the worker.
std::optional<Cause> OpenInput(QFile &file, const QString &path, QByteArray &head)
{
    return OpenFileStart(file, path, HeadBytes, head, FolderInPlace::Named);
}

} // namespace

PageWorker::PageWorker(WorkerLimits limits, QObject *parent) : QObject(parent), Limits(limits)
{
    Clock.setInterval(ClockMs);
    connect(&Clock, &QTimer::timeout, this, &PageWorker::CheckClock);
}

PageWorker::~PageWorker()
{
    if (Process) {
        Process->disconnect(this);
        Process->kill();
        Process->waitForFinished(1000);
    }
}

qint64 PageWorker::ProcessId() const
{
    return Process ? Process->processId() : 0;
}

void PageWorker::Start(const QString &path)
{
    Path = path;
    QFile input;
    QByteArray head;
    if (const std::optional<Cause> cause = OpenInput(input, path, head)) {
        Fail(*cause);
        return;
    }
    Process = std::make_unique<QProcess>();
    if (ForeignMessagesLogged())
        Process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        Process->setStandardErrorFile(QProcess::nullDevice());
    Process->setStandardInputFile(QProcess::nullDevice());
    if constexpr (SanitizedBuild) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           options.isEmpty() ? QStringLiteral("detect_leaks=0")
                                             : options + QStringLiteral(":detect_leaks=0"));
        Process->setProcessEnvironment(environment);
    }
    connect(Process.get(), &QProcess::readyReadStandardOutput, this, &PageWorker::ReadRecords);
    connect(Process.get(), &QProcess::finished, this, &PageWorker::ProcessEnded);
    connect(Process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Fail(Cause::WorkerNotStarted);
    });
    FileDeadline.setRemainingTime(Limits.File);
    PageDeadline.setRemainingTime(Limits.File);
    // The descriptor is inherited by this child alone: it is open across
    // exec only from here until the child has started, and the program
    // starts its processes on the interface thread only, one at a time. (A
    // child-process modifier could clear the flag in the child instead, but
    // it makes Qt fork the whole program rather than vfork, which costs
    // about 20 ms a file.)
    const int fd = input.handle();
    fcntl(fd, F_SETFD, 0);
    Process->start(WorkerProgram(),
                   {QString::fromLatin1(PrepareWorkerOption), QStringLiteral("--input-fd"), QString::number(fd)});
    // The child holds its copy once started (or the start has failed).
    Process->waitForStarted(-1);
    input.close();
    if (!Finished)
        Clock.start();
}

void PageWorker::WaitForFinished()
{
    while (!Finished && Process) {
        const qint64 left = std::max<qint64>(
            0, std::min(FileDeadline.remainingTime(), PageDeadline.remainingTime()));
        if (Process->state() == QProcess::NotRunning) {
            ProcessEnded();
            break;
        }
        if (!Process->waitForReadyRead(int(std::min<qint64>(left, ClockMs)))) {
            if (Process->state() == QProcess::NotRunning) {
                ReadRecords();
                ProcessEnded();
                break;
            }
        } else {
            ReadRecords();
        }
        CheckClock();
    }
}

void PageWorker::ReadRecords()
{
    if (Finished || !Process)
        return;
    const QByteArray bytes = Process->readAllStandardOutput();
    const bool wasReady = Reader.IsReady();
    const int wasCounted = Reader.PageCount();
    WorkerProtocol::RecordReader::Event event;
    if (!Reader.Feed(bytes, event)) {
        Fail(Cause::WorkerFailed);
        return;
    }
    if (!wasReady && Reader.IsReady())
        emit lockedDown();
    if (wasCounted == 0 && Reader.PageCount() > 0)
        emit counted(Reader.PageCount());
    if (event == WorkerProtocol::RecordReader::Event::Started)
        PageDeadline.setRemainingTime(Limits.Page);
    const bool arrived = Reader.HasPages();
    for (PreparedPage &page : Reader.TakePages())
        Pages.push_back(std::move(page));
    if (Reader.IsDone()) {
        if (Reader.Failure())
            Fail(*Reader.Failure());
        else {
            Skipped = Reader.TakeSkipped();
            Finish();
        }
    } else if (arrived) {
        emit pagesArrived();
    }
}

void PageWorker::Pause()
{
    if (Finished || Paused || !Process || Process->processId() <= 0)
        return;
    Paused = true;
    ::kill(pid_t(Process->processId()), SIGSTOP);
    Clock.stop();
    FileLeftMs = FileDeadline.remainingTime();
    PageLeftMs = PageDeadline.remainingTime();
}

void PageWorker::Resume()
{
    if (!Paused)
        return;
    Paused = false;
    if (Finished || !Process)
        return;
    FileDeadline.setRemainingTime(FileLeftMs);
    PageDeadline.setRemainingTime(PageLeftMs);
    ::kill(pid_t(Process->processId()), SIGCONT);
    Clock.start();
}

void PageWorker::CheckClock()
{
    if (!Finished && (FileDeadline.hasExpired() || PageDeadline.hasExpired()))
        Fail(Cause::TooComplex);
}

void PageWorker::ProcessEnded()
{
    if (Finished)
        return;
    ReadRecords();
    // Ended without its last record: crashed, killed, or out of memory.
    if (!Finished)
        Fail(Cause::WorkerFailed);
}

void PageWorker::Fail(Cause cause)
{
    if (Finished)
        return;
    Pages.clear();
    Skipped.clear();
    Failed = cause;
    Finish();
}

std::optional<QString> PageWorker::Failure() const
{
    if (!Failed)
        return std::nullopt;
    return PictureError(Path, *Failed).message();
}

void PageWorker::Finish()
{
    Finished = true;
    Clock.stop();
    if (Process) {
        Process->disconnect(this);
        // The worker has said its last or is of no more use.
        Process->kill();
        Process->waitForFinished(1000);
    }
    QMetaObject::invokeMethod(this, &PageWorker::finished, Qt::QueuedConnection);
}

bool NeedsWorker(const QString &path)
{
    QFile file;
    QByteArray head;
    return !OpenInput(file, path, head) && !IsOwnPictureFormat(head);
}

std::vector<PreparedPage> PrepareAddedFile(const QString &path, const WorkerLimits &limits,
                                           std::vector<SkippedPage> *skipped)
{
    if (!NeedsWorker(path))
        return PrepareFile(path, skipped);
    PageWorker worker(limits);
    worker.Start(path);
    worker.WaitForFinished();
    if (worker.Failure())
        throw BarwikiError(*worker.Failure());
    if (skipped)
        *skipped = worker.TakeSkipped();
    return worker.TakePages();
}
