// The preparing worker: hostile files end within the worker's limits with
// their Polish message (or a correct page) and the program goes on; the
// worker runs locked down, and cannot open a file beyond what it may draw
// with.

#include "preparing/PageWorker.h"
#include "preparing/WorkerSandbox.h"
#include "tests/BadFiles.h"
#include "tests/HousePicture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/syscall.h>
#include <unistd.h>

#include <linux/landlock.h>

namespace {

// Short limits, so that a hostile file is stopped quickly here.
const WorkerLimits TestLimits{std::chrono::milliseconds(8000), std::chrono::milliseconds(3000)};
// What stopping a worker may take beyond its limit: the clock's tick and the kill.
constexpr qint64 StopMs = 1500;

// These are bare causes, without file name or full stop: hostile() and lockedDown() put them into
// the whole message before comparing. This one is expected when a worker runs into its time limit,
// as the hanging probe does.
const QString TooComplex = QStringLiteral("plik jest zbyt złożony, by go przygotować");
// Expected when the worker ends by itself without an answer, as the crashing probe does.
const QString Failed = QStringLiteral("plik jest uszkodzony albo zbyt złożony");

// A page as the worker gives it: 580 x 400, black and white only.
bool IsPage(const PreparedPage &page)
{
    // The format must be checked before the pixels are read: the loop below takes one byte for a
    // pixel, which holds for Grayscale8.
    if (page.Page.size() != QSize(580, 400) || page.Page.format() != QImage::Format_Grayscale8)
        return false;
    // A single grey value, say 128 left by smoothing, is enough to refuse the page.
    for (int y = 0; y < page.Page.height(); ++y)
        for (int x = 0; x < page.Page.width(); ++x)
            if (page.Page.constScanLine(y)[x] != 0 && page.Page.constScanLine(y)[x] != 255)
                return false;
    return true;
}

// Encodes the house in memory, so the rows need no picture file of their own. The same bytes serve
// as the good input and as the input of the probe rows.
QByteArray HouseJpeg()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    House(true).save(&buffer, "jpeg", 90);
    return bytes;
}

// With no attributes, size 0 and the version flag, the call makes no ruleset and returns the ABI
// version, so there is no descriptor to close. A kernel without Landlock, or with it switched off,
// gives -1, which counts as absent.
bool LandlockAvailable()
{
    return syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1;
}

// Holds the probe variable in this program's environment for as long as the object lives. It must
// exist before the worker is started. The destructor also runs when a QVERIFY leaves the test
// early, so a "crash" or "hang" does not leak into the next row.
class Probe
{
public:
    explicit Probe(const QByteArray &what) { qputenv("BARWIKI_WORKER_PROBE", what); }
    ~Probe() { qunsetenv("BARWIKI_WORKER_PROBE"); }
};

} // namespace

// QTest runs a slot once for each row of the slot named the same with _data. The rows share Dir,
// which is removed with its files when the object is destroyed.
class TestPrepareWorker : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;

    // Replaces a file of the same name, so rows may reuse "dom.jpg". It stops the program with
    // qFatal because QVERIFY returns without a value and cannot stand in a function that returns a
    // QString.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        QFile file(Dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
        // The file is closed, and its buffer written out, as this function returns, so the
        // caller's worker finds all the bytes there.
        return file.fileName();
    }

private slots:
    void initTestCase() { QVERIFY(Dir.isValid()); }

    void hostile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("probe");
        // The causes it may end with; "" is a correct page.
        QTest::addColumn<QStringList>("outcomes");
        // For rows where finishing the drawing and being stopped are both right; the test then
        // asks only for a clean end in time.
        const QStringList pageOrStopped{QString(), TooComplex, Failed};
        QTest::newRow("JPEG of a house") << "dom.jpg" << HouseJpeg() << QByteArray()
                                         << QStringList{QString()};
        // The length is given because the second byte is zero: without it QByteArray would stop
        // after the first. The ten are the nine bytes written and the literal's closing zero.
        QTest::newRow("garbage") << "śmieci.jpg" << QByteArray("\xff\x00 nic \x13\x37", 10) << QByteArray()
                                 << QStringList{"to nie jest obrazek ani dokument PDF"};
        QTest::newRow("truncated JPEG") << "urwany.jpg" << BadFiles::TruncatedJpeg() << QByteArray()
                                        << QStringList{"plik jest uszkodzony"};
        QTest::newRow("nested forms PDF") << "formy.pdf" << BadFiles::NestedFormsPdf() << QByteArray()
                                          << QStringList{TooComplex};
        QTest::newRow("inflating PDF") << "bomba.pdf" << BadFiles::InflatingPdf() << QByteArray()
                                       << pageOrStopped;
        QTest::newRow("SVG path of 20000 segments") << "ścieżka.svg" << BadFiles::LongPathSvg(20000)
                                                    << QByteArray() << pageOrStopped;
        QTest::newRow("SVG of 20 data-URI pictures")
            << "obrazki.svg" << BadFiles::DataUriSvg(20) << QByteArray()
            << QStringList{QString(), TooComplex, Failed, "obrazek jest za duży", "nie ma na nim żadnego rysunku"};
        // The picture is the good one from the first row, so a failure here comes from the probe
        // and not from the file.
        QTest::newRow("worker that crashes") << "dom.jpg" << HouseJpeg() << QByteArray("crash")
                                             << QStringList{Failed};
        QTest::newRow("worker that hangs") << "dom.jpg" << HouseJpeg() << QByteArray("hang")
                                           << QStringList{TooComplex};
    }

    // Each ends within its limit, with one of its outcomes; the worker is
    // gone afterwards and this program goes on.
    void hostile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, probe);
        QFETCH(QStringList, outcomes);
        const QString path = Write(name, bytes);
        // Named, so that it lives to the end of the function; an unnamed Probe would be gone
        // before the worker starts.
        const Probe probing(probe);
        QElapsedTimer clock;
        clock.start();
        // Stays empty when no error is thrown, which matches the empty string that stands for a
        // page in the outcomes.
        QString outcome;
        std::vector<PreparedPage> pages;
        try {
            pages = PrepareAddedFile(path, TestLimits);
        } catch (const BarwikiError &e) {
            outcome = e.message();
        }
        // The time is checked before the outcome, so a worker stopped late fails the row even when
        // its message is right.
        QVERIFY2(clock.elapsed() < TestLimits.File.count() + StopMs, qPrintable(QString::number(clock.elapsed())));
        if (outcome.isEmpty()) {
            // A page is not enough by itself: a row that lists only causes, such as the truncated
            // JPEG, fails if one comes.
            QVERIFY(outcomes.contains(QString()));
            QCOMPARE(pages.size(), std::size_t(1));
            QVERIFY(IsPage(pages[0]));
        } else {
            QStringList messages;
            // The two-argument arg() fills both places at once, so a percent sign in a file name
            // is not taken for a place. Comparing whole messages also proves that names with
            // Polish letters arrive unharmed.
            for (const QString &cause : outcomes)
                messages << QStringLiteral("Nie można wczytać obrazka „%1”: %2.").arg(name, cause);
            QVERIFY2(messages.contains(outcome), qPrintable(outcome));
        }
    }

    // While it works, the worker is a process of its own under seccomp's
    // filter (the kernel's "Seccomp: 2"), and Landlock's where the kernel
    // has it.
    void lockedDown()
    {
        const QString path = Write(QStringLiteral("dom.jpg"), HouseJpeg());
        // Hanging keeps the worker alive after it has locked itself down, which leaves time to
        // read its status from /proc.
        const Probe probing("hang");
        PageWorker worker(TestLimits);
        // Both spies are set before Start(), so that no signal can come unseen.
        QSignalSpy locked(&worker, &PageWorker::lockedDown);
        QSignalSpy finished(&worker, &PageWorker::finished);
        worker.Start(path);
        QVERIFY(locked.wait(10000));
        const qint64 pid = worker.ProcessId();
        QVERIFY(pid > 0 && pid != QCoreApplication::applicationPid());
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        QVERIFY(status.open(QIODevice::ReadOnly));
        // The newlines and the tab tie the match to the whole line; other lines of the status may
        // begin with the same word.
        QVERIFY(status.readAll().contains("\nSeccomp:\t2\n"));
        QVERIFY(worker.SandboxFlags() & SandboxSeccomp);
        if (LandlockAvailable())
            QVERIFY(worker.SandboxFlags() & SandboxLandlockFiles);
        // The hanging worker is now left to its time limit, so the same run also shows that a
        // locked-down worker can still be stopped and reported.
        QVERIFY(finished.wait(10000));
        QCOMPARE(*worker.Failure(),
                 QStringLiteral("Nie można wczytać obrazka „dom.jpg”: %1.").arg(TooComplex));
    }

    void opens_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("opened");
        // This file does not exist yet; opens() makes it.
        QTest::newRow("a file beside the input") << Dir.filePath(QStringLiteral("tajne.txt")) << false;
        QTest::newRow("the password list") << "/etc/passwd" << false;
        QTest::newRow("the home folder") << QDir::homePath() << false;
        QTest::newRow("the process's own status") << "/proc/self/status" << false;
        // The one row that must open: it shows that "refused" elsewhere comes from the rules and
        // not from a probe that can open nothing.
        QTest::newRow("the fonts' configuration") << "/etc/fonts/fonts.conf" << true;
    }

    // The locked-down worker opens nothing beyond what drawing needs.
    void opens()
    {
        QFETCH(QString, path);
        QFETCH(bool, opened);
        if (!LandlockAvailable())
            QSKIP("the kernel has no Landlock: the worker may read what the user may");
        // Makes the file beside the input in Dir, so that its refusal cannot be mistaken for a
        // missing file.
        if (!QFileInfo::exists(path))
            Write(QFileInfo(path).fileName(), "private");
        // Started directly and not through PageWorker, because the probe's answer is read from the
        // worker's standard error.
        QProcess worker;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set for the child alone; this program's own environment stays as it was, so no Probe
        // object is needed.
        environment.insert(QStringLiteral("BARWIKI_WORKER_PROBE"), QStringLiteral("open:") + path);
        worker.setProcessEnvironment(environment);
        // The input reaches the worker as an open descriptor, number 0, and not as a path, which
        // agrees with the --input-fd argument below.
        worker.setStandardInputFile(Write(QStringLiteral("dom.jpg"), HouseJpeg()));
        // The worker's program is named by BARWIKI_PREPARE_WORKER, which has to be set where the
        // test is run.
        worker.start(qEnvironmentVariable("BARWIKI_PREPARE_WORKER"),
                     {QStringLiteral("--prepare-worker"), QStringLiteral("--input-fd"), QStringLiteral("0")});
        // Also false when the program could not be started, so a wrong worker path fails here and
        // not at the comparison.
        QVERIFY(worker.waitForFinished(20000));
        // The whole output must be the one word; any other line on standard error fails the row.
        QCOMPARE(worker.readAllStandardError().trimmed(), opened ? QByteArray("opened") : QByteArray("refused"));
    }
};

// Supplies the application object, whose event loop the waiting spies need.
QTEST_MAIN(TestPrepareWorker)
#include "tst_prepareworker.moc"
