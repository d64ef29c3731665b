#include "preparing/PrepareWorker.h"

#include "common/BarwikiError.h"
#include "preparing/PaperSheet.h"
#include "preparing/PrepareFile.h"
#include "preparing/WorkerProtocol.h"
#include "preparing/WorkerSandbox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QLibraryInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The kernel's backstop behind the program's clock (PageWorker.h): a worker
// still computing after this many seconds of processor time is killed.
constexpr unsigned CpuSeconds = 90;

int Results = -1;

void Send(const QByteArray &record)
{
    const char *at = record.constData();
    qsizetype left = record.size();
    while (left > 0) {
        const ssize_t written = write(Results, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            _exit(3);   // the program has gone
        at += written;
        left -= written;
    }
}

void Silence(QtMsgType, const QMessageLogContext &, const QString &) {}

// The folders the locked-down worker may still read. Everything under /usr
// is the installed system, the same for every user and nothing private: the
// fonts, Poppler's tables, the libraries and Qt's plugins a decoder may load
// late. Besides: the fonts' configuration and cache, and the user's own fonts.
QStringList ReadableFolders()
{
    QStringList folders{QStringLiteral("/usr"), QStringLiteral("/etc/fonts"),
                        QStringLiteral("/var/cache/fontconfig"),
                        QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    const QString home = QDir::homePath();
    folders << home + QStringLiteral("/.fonts");
    folders << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/fonts");
    folders << QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + QStringLiteral("/fontconfig");
    folders << QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/fontconfig");
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << data + QStringLiteral("/fonts");
    return folders;
}

// Closes every descriptor but the standard ones and the two kept.
void CloseOthers(int a, int b)
{
    unsigned from = 3;
    for (const int keep : {std::min(a, b), std::max(a, b)}) {
        if (keep < int(from))
            continue;
        if (unsigned(keep) > from)
            close_range(from, unsigned(keep) - 1, 0);
        from = unsigned(keep) + 1;
    }
    close_range(from, ~0U, 0);
}

void Probe(const QByteArray &probe)
{
    if (probe == "crash")
        std::abort();
    if (probe == "hang") {
        Send(WorkerProtocol::StartedRecord(0));
        for (;;)
            pause();
    }
    if (probe.startsWith("open:")) {
        const int fd = open(probe.mid(5).constData(), O_RDONLY | O_CLOEXEC);
        const char *said = fd >= 0 ? "opened\n" : "refused\n";
        (void)!write(2, said, std::strlen(said));
        _exit(0);
    }
}

} // namespace

bool IsPrepareWorkerCall(int argc, char *argv[])
{
    return argc >= 2 && std::strcmp(argv[1], PrepareWorkerOption) == 0;
}

int RunPrepareWorker(int argc, char *argv[])
{
    int input = -1;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--input-fd") == 0)
            input = std::atoi(argv[i + 1]);
    if (input < 0 || fcntl(input, F_GETFD) < 0)
        return 2;
    // Ends with the program that started it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The records go out on a copy of the standard output; the standard
    // output itself joins the error output, so that nothing a library
    // prints can break a record.
    Results = fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (Results < 0 || dup2(2, 1) < 0)
        return 2;
    CloseOthers(input, Results);
    LimitWorker(CpuSeconds);

    // The libraries start before the door closes, only those the file
    // needs, since every one costs start-up time: for a drawing the
    // offscreen platform and the font database (fontconfig's configuration
    // and cache), for a picture the image plugin that reads it. Poppler
    // reads its fonts as a page needs them (they stay readable).
    qInstallMessageHandler(Silence);
    QByteArray head(4096, Qt::Uninitialized);
    const ssize_t headBytes = pread(input, head.data(), size_t(head.size()), 0);
    head.truncate(std::max<qsizetype>(0, headBytes));
    std::vector<char *> qtArguments{argv[0], const_cast<char *>("-platform"),
                                    const_cast<char *>("offscreen"), nullptr};
    int qtCount = 3;
    std::unique_ptr<QCoreApplication> app;
    if (IsSvgDrawing(head)) {
        app = std::make_unique<QGuiApplication>(qtCount, qtArguments.data());
        (void)QFontDatabase::families();
    } else {
        app = std::make_unique<QCoreApplication>(qtCount, qtArguments.data());
        QBuffer buffer(&head);
        buffer.open(QIODevice::ReadOnly);
        (void)QImageReader::imageFormat(&buffer);
    }

    StartImageProcessing();
    Send(WorkerProtocol::ReadyRecord(LockDownWorker(ReadableFolders())));
    const QByteArray probe = qgetenv("BARWIKI_WORKER_PROBE");
    if (!probe.isEmpty())
        Probe(probe);

    QFile file;
    if (!file.open(input, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        Send(WorkerProtocol::FailedRecord(Cause::Damaged));
        return 0;
    }
    SendPreparedRecords(file, Send);
    return 0;
}

void SendPreparedRecords(QFile &file, const std::function<void(const QByteArray &)> &send)
{
    try {
        // Each page goes out as soon as it is made: the program shows the
        // first while the others are being made.
        PreparingSteps steps;
        steps.Counted = [&send](int pages) { send(WorkerProtocol::CountRecord(pages)); };
        steps.Started = [&send](int page) { send(WorkerProtocol::StartedRecord(page)); };
        steps.Finished = [&send](const PreparedPage &page) { send(WorkerProtocol::PageRecord(page)); };
        steps.Skipped = [&send](const SkippedPage &page) { send(WorkerProtocol::SkippedRecord(page)); };
        (void)PrepareOpenFile(file, QString(), steps);
        send(WorkerProtocol::EndRecord());
    } catch (const PictureError &e) {
        send(WorkerProtocol::FailedRecord(e.cause()));
    } catch (const std::bad_alloc &) {
        send(WorkerProtocol::FailedRecord(Cause::PictureTooLarge));
    } catch (const std::exception &) {
        send(WorkerProtocol::FailedRecord(Cause::Damaged));
    }
}
