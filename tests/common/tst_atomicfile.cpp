/*
 * Exercises WriteFileAtomically on real files: the mode of a new and of a replaced file, failures
 * that must leave the old content, symbolic links, and leftovers of earlier writes. The tests
 * build a temporary folder or use a small full disk, put the starting files there directly with
 * WriteRaw, make the call and read the result back with ReadAll. Where leftovers matter, Others
 * lists what the folder holds beyond the expected names. FileSizeLimit acts on the whole process,
 * so it must be gone before anything else is written.
 */
#include "common/AtomicFile.h"
#include "common/Texts.h"
#include "tests/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one, and is easy to spot
    // in a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Entries of a folder other than the given names.
QStringList Others(const QString &folder, const QStringList &known)
{
    // Hidden and System add dot files, broken links and the like, which a plain listing would
    // leave out.
    QStringList rest = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                              | QDir::NoDotAndDotDot);
    for (const QString &name : known)
        rest.removeAll(name);
    return rest;
}

// Limits the size of files this process may write, for as long as it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &Old);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is
        // ignored, the write fails with EFBIG instead, so this comes before the limit drops.
        Previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = Old;
        // Only the soft limit goes down. The hard one stays as it was, so the destructor can raise
        // the soft limit again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, Previous);
    }

private:
    rlimit Old{};
    // The handler found at construction, put back only after the old limit is in force again.
    void (*Previous)(int) = nullptr;
};

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void writesNewFileWithUsualMode();
    void replaceKeepsMode();
    void failureKeepsOldFile_data();
    void failureKeepsOldFile();
    void fullDiskKeepsOldFile();
    void linkPolicy();
    void staleTemporariesRemoved();
};

void TestAtomicFile::writesNewFileWithUsualMode()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Ico.dat"));
    // A fixed mask makes the result independent of the user's own: 0666 without the bits of 022 is
    // 0644. The old mask returns before the checks, because a failed check leaves the function at
    // once.
    const mode_t mask = ::umask(022);
    WriteFileAtomically(path, "7\r\n");
    ::umask(mask);
    QCOMPARE(ReadAll(path), QByteArray("7\r\n"));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    // st_mode also holds the file type; 07777 keeps just the permission bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0644));
    QCOMPARE(Others(dir.path(), {QStringLiteral("Ico.dat")}), QStringList());
}

void TestAtomicFile::replaceKeepsMode()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Barwiki.ini"));
    WriteRaw(path, "old");
    // 0640 differs from the 0644 that a new file gets under the common mask 022, so a mode that is
    // not carried over shows.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    WriteFileAtomically(path, "new content");
    QCOMPARE(ReadAll(path), QByteArray("new content"));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
}

void TestAtomicFile::failureKeepsOldFile_data()
{
    QTest::addColumn<QString>("target");   // relative to the temporary folder
    QTest::addColumn<qint64>("sizeLimit"); // 0: none
    QTest::addColumn<QString>("cause");

    // Nothing creates "brak", while the test itself makes "folder" before it writes.
    QTest::newRow("folder missing") << "brak/Ico.dat" << qint64(0) << Texts::CauseNoFolder;
    QTest::newRow("folder in the way") << "folder" << qint64(0) << Texts::CauseIsFolder;
    // A write that stops half-way: the process may not write more than
    // 100 bytes into one file.
    QTest::newRow("write stops half-way") << "Ico.dat" << qint64(100) << Texts::CauseFileTooLarge;
}

void TestAtomicFile::failureKeepsOldFile()
{
    QFETCH(QString, target);
    QFETCH(qint64, sizeLimit);
    QFETCH(QString, cause);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    WriteRaw(dir.filePath(QStringLiteral("Ico.dat")), "5\r\n");
    const QString path = dir.filePath(target);

    const QByteArray big(4096, 'x');
    try {
        // Declared inside the try block, the limit starts after the old file is written and is
        // lifted by unwinding before the handler runs. With 100, the 4096 bytes of big cannot fit;
        // with 0, no limit is built at all.
        std::optional<FileSizeLimit> limit;
        if (sizeLimit > 0)
            limit.emplace(rlim_t(sizeLimit));
        WriteFileAtomically(path, big);
        QFAIL("the write did not fail");
    } catch (const FileWriteError &e) {
        QCOMPARE(e.cause(), cause);
        QCOMPARE(e.path(), path);
        QVERIFY2(e.message().contains(QFileInfo(path).fileName()), qPrintable(e.message()));
    }
    // Checked for all rows, also those whose target is another path.
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("Ico.dat"))), QByteArray("5\r\n"));
    QCOMPARE(Others(dir.path(), {QStringLiteral("Ico.dat"), QStringLiteral("folder")}), QStringList());
}

void TestAtomicFile::fullDiskKeepsOldFile()
{
    // A real full file system, where the kernel reports "no space left" only
    // when the data is flushed or the pages run out.
    FullDisk disk;
    SKIP_WITHOUT_FULL_DISK(disk);

    const QString path = disk.filePath(QStringLiteral("Barwiki.ini"));
    // The old content has to be on the disk before the large write uses up its space.
    WriteRaw(path, "old settings");
    try {
        WriteFileAtomically(path, QByteArray(256 * 1024, 'x'));
        QFAIL("a write larger than the disk did not fail");
    } catch (const FileWriteError &e) {
        QCOMPARE(e.cause(), Texts::CauseDiskFull);
    }
    QCOMPARE(ReadAll(path), QByteArray("old settings"));
    QCOMPARE(Others(disk.path(), {QStringLiteral("Barwiki.ini")}), QStringList());
}

void TestAtomicFile::linkPolicy()
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("someone-else.txt"));
    const QString link = dir.filePath(QStringLiteral("Ico.dat"));
    WriteRaw(elsewhere, "private");
    QVERIFY(QFile::link(elsewhere, link));

    // Replacing: the link becomes a regular file, the other file is untouched.
    WriteFileAtomically(link, "3\r\n");
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(ReadAll(link), QByteArray("3\r\n"));
    QCOMPARE(ReadAll(elsewhere), QByteArray("private"));

    // Following: the file the link points to is written, the link stays.
    const QString settings = dir.filePath(QStringLiteral("Barwiki.ini"));
    // The second link leads to the same file, so "private" turning into "mode" shows that the
    // write went through it.
    QVERIFY(QFile::link(elsewhere, settings));
    WriteFileAtomically(settings, "mode", LinkPolicy::FollowLink);
    QVERIFY(QFileInfo(settings).isSymLink());
    QCOMPARE(ReadAll(elsewhere), QByteArray("mode"));
}

void TestAtomicFile::staleTemporariesRemoved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Ico.dat"));
    // Both names are the target's name, a dot and six characters, the form taken for a temporary
    // file.
    const QStringList stale = {QStringLiteral("Ico.dat.Ab12Cd"), QStringLiteral("Ico.dat.zzzzzz")};
    const QStringList kept = {
        QStringLiteral("Ico.dat.fresh1"),   // a write that may still be running
        QStringLiteral("Ico.dat.toolong7"), // not a temporary of ours
        QStringLiteral("Inny.dat.Ab12Cd"),  // another file's temporary
    };
    for (const QString &name : stale + kept)
        WriteRaw(dir.filePath(name), "leftover");
    // Five seconds past the threshold, so the age is clearly over it.
    const std::time_t old = std::time(nullptr) - StaleTemporarySeconds - 5;
    // mid(1) leaves out "Ico.dat.fresh1", which keeps its current time and survives by age. The
    // other two kept files are made just as old as the stale ones, so only their names can save
    // them.
    for (const QString &name : stale + kept.mid(1)) {
        utimbuf times{old, old};
        QVERIFY(::utime(QFile::encodeName(dir.filePath(name)).constData(), &times) == 0);
    }

    WriteFileAtomically(path, "1\r\n");
    QStringList expected = kept;
    expected.append(QStringLiteral("Ico.dat"));
    expected.sort();
    // With no known names, Others returns the whole folder: the three kept files and the new one.
    // Both lists are sorted so that their order does not matter.
    QStringList present = Others(dir.path(), {});
    present.sort();
    QCOMPARE(present, expected);
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
