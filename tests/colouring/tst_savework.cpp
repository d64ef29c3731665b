// Keeping works without a window: names, what counts as coloured, the folders
// a save goes to, and files that stay whole when a write is cut short.

#include "colouring/SaveWork.h"
#include "colouring/WorkSaver.h"
#include "common/AtomicFile.h"
#include "common/Texts.h"
#include "tests/FullDisk.h"
#include "tests/WorkPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pixels that do not compress: every one different from its neighbours.
QImage Noise(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_RGB888);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < 3 * w; ++x)
            line[x] = uchar(random.generate());
    }
    return image;
}

QImage Plain(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

void Touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

SaveJob Job(const std::shared_ptr<WorkFile> &work, const QImage &bitmap, const WorkFolders &folders)
{
    return {work, bitmap, folders};
}

} // namespace

class TestSaveWork : public QObject
{
    Q_OBJECT

private slots:
    // ---------------------------------------------------------------- names

    void workFileName_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "kot" << 1 << "kot.png";
        QTest::newRow("second") << "kot" << 2 << "kot 2.png";
        QTest::newRow("tenth") << "kot" << 10 << "kot 10.png";
        QTest::newRow("Polish letters") << "żółw morski" << 1 << "żółw morski.png";
        QTest::newRow("Polish letters, third") << "Źrebię ćma" << 3 << "Źrebię ćma 3.png";
        QTest::newRow("dot inside") << "a.b" << 2 << "a.b 2.png";
        QTest::newRow("empty") << "" << 1 << "obrazek.png";
        QTest::newRow("blanks only") << "   " << 2 << "obrazek 2.png";
        QTest::newRow("would be hidden") << "..kot" << 1 << "kot.png";
        QTest::newRow("blanks at the ends") << " kot " << 1 << "kot.png";
    }
    void workFileName()
    {
        QFETCH(QString, caption);
        QFETCH(int, number);
        QFETCH(QString, name);
        QCOMPARE(WorkFileName(caption, number), name);
    }

    // A name longer than the file system takes is cut by whole characters.
    void longNamesFit_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("ASCII") << QString(300, 'k');
        QTest::newRow("Polish, two bytes a letter") << QString(200, QChar(u'ż'));
        QTest::newRow("outside the BMP, four bytes") << QString::fromUtf8("🐢").repeated(100);
    }
    void longNamesFit()
    {
        QFETCH(QString, caption);
        for (int number : {1, 12, 345}) {
            const QString name = WorkFileName(caption, number);
            QVERIFY(QFile::encodeName(name).size() <= 255);
            QVERIFY(QFile::encodeName(name).size() > 240);
            QVERIFY(name.endsWith(number > 1 ? QStringLiteral(" %1.png").arg(number) : ".png"));
            const QString base = name.left(name.lastIndexOf(number > 1 ? ' ' : '.'));
            QVERIFY(caption.startsWith(base));
            QVERIFY(!base.back().isHighSurrogate()); // no half of a character
        }
    }

    // Existing entries: "name/" a folder, "@name" a dangling link, else a file.
    void freeWorkPath_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty folder") << QStringList{} << "kot" << "kot.png";
        QTest::newRow("taken") << QStringList{"kot.png"} << "kot" << "kot 2.png";
        QTest::newRow("two taken") << QStringList{"kot.png", "kot 2.png"} << "kot" << "kot 3.png";
        QTest::newRow("gap at the first") << QStringList{"kot 2.png"} << "kot" << "kot.png";
        QTest::newRow("gap in the middle") << QStringList{"kot.png", "kot 3.png"} << "kot" << "kot 2.png";
        QTest::newRow("a folder in the way") << QStringList{"kot.png/"} << "kot" << "kot 2.png";
        QTest::newRow("a dangling link") << QStringList{"@kot.png"} << "kot" << "kot 2.png";
        QTest::newRow("other letter case") << QStringList{"Kot.png"} << "kot" << "kot.png";
        QTest::newRow("other picture") << QStringList{"kotek.png", "kot.gif"} << "kot" << "kot.png";
        QTest::newRow("Polish letters") << QStringList{"żółw.png"} << "żółw" << "żółw 2.png";
    }
    void freeWorkPath()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QTemporaryDir dir;
        for (const QString &entry : existing) {
            if (entry.endsWith('/'))
                QVERIFY(QDir(dir.path()).mkdir(entry.chopped(1)));
            else if (entry.startsWith('@'))
                QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath(entry.mid(1))));
            else
                Touch(dir.filePath(entry));
        }
        QCOMPARE(FreeWorkPath(dir.path(), caption), dir.filePath(name));
        QCOMPARE(FreeWorkPath(dir.path() + '/', caption), dir.filePath(name));
    }

    void freeWorkPathInMissingFolder()
    {
        QTemporaryDir dir;
        QCOMPARE(FreeWorkPath(dir.filePath("brak/Moje prace"), "kot"),
                 dir.filePath("brak/Moje prace/kot.png"));
    }

    // --------------------------------------------------- what counts as coloured

    // Events: O open a picture, F a fill that changed pixels, f one that
    // changed nothing, U an undo, S a save taken, C the start picture.
    void colouredAndUnsaved_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<bool>("coloured");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<int>("saves");
        QTest::newRow("only looked at") << "O" << false << false << 0;
        QTest::newRow("fill changing nothing") << "Off" << false << false << 0;
        QTest::newRow("undo of nothing") << "OfU" << false << false << 0;
        QTest::newRow("one fill") << "OF" << true << true << 0;
        QTest::newRow("fill, saved") << "OFS" << true << false << 1;
        QTest::newRow("two fills, one save") << "OFFS" << true << false << 1;
        QTest::newRow("undo after the save") << "OFSU" << true << true << 1;
        QTest::newRow("undo saved too") << "OFSUS" << true << false << 2;
        QTest::newRow("fill then undo before a save") << "OFUS" << true << false << 1;
        QTest::newRow("no change after the save") << "OFSfS" << true << false << 1;
        QTest::newRow("save with nothing new") << "OFSS" << true << false << 1;
        QTest::newRow("another picture") << "OFSO" << false << false << 1;
        QTest::newRow("another picture unsaved") << "OFO" << false << false << 0;
        QTest::newRow("start picture") << "CFU" << false << false << 0;
    }
    void colouredAndUnsaved()
    {
        QFETCH(QString, events);
        QFETCH(bool, coloured);
        QFETCH(bool, unsaved);
        QFETCH(int, saves);
        QTemporaryDir dir;
        WorkRecord record;
        int taken = 0;
        for (const QChar event : events) {
            switch (event.toLatin1()) {
            case 'O': record.Open(dir.filePath("Zwierzęta/kot.png"), "kot",
                                  {dir.filePath("Moje prace"), {}}); break;
            case 'C': record.Clear(); break;
            case 'F': record.Filled(true); break;
            case 'f': record.Filled(false); break;
            case 'U': record.Undone(); break;
            case 'S': taken += record.TakeUnsaved() != nullptr; break;
            }
        }
        QCOMPARE(record.Coloured(), coloured);
        QCOMPARE(record.Unsaved(), unsaved);
        QCOMPARE(taken, saves);
    }

    // A PNG opened from a works folder is saved back to its own file; any
    // other picture starts a new work.
    void reopenedWork_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("ownFile");
        QTest::newRow("library works folder") << "Obrazki/Moje prace/kot 2.png" << true;
        QTest::newRow("fallback works folder") << "Obrazy/Barwiki/Moje prace/kot.png" << true;
        QTest::newRow("upper-case extension") << "Obrazki/Moje prace/kot.PNG" << true;
        QTest::newRow("Polish letters") << "Obrazki/Moje prace/żółw morski.png" << true;
        QTest::newRow("through a link to the folder") << "link/kot.png" << true;
        QTest::newRow("another folder") << "Obrazki/Zwierzęta/kot.png" << false;
        QTest::newRow("below the works folder") << "Obrazki/Moje prace/stare/kot.png" << false;
        QTest::newRow("a GIF put among the works") << "Obrazki/Moje prace/kot.gif" << false;
    }
    void reopenedWork()
    {
        QFETCH(QString, opened);
        QFETCH(bool, ownFile);
        QTemporaryDir dir;
        for (const char *folder : {"Obrazki/Moje prace/stare", "Obrazki/Zwierzęta",
                                   "Obrazy/Barwiki/Moje prace"})
            QVERIFY(QDir(dir.path()).mkpath(folder));
        QVERIFY(QFile::link(dir.filePath("Obrazki/Moje prace"), dir.filePath("link")));
        const QString path = dir.filePath(opened);
        Touch(path);
        WorkRecord record;
        record.Open(path, QFileInfo(path).completeBaseName(),
                    {dir.filePath("Obrazki/Moje prace"), dir.filePath("Obrazy/Barwiki/Moje prace")});
        QVERIFY(record.Work());
        QCOMPARE(record.Work()->Path, ownFile ? path : QString());
    }

    // ------------------------------------------------------------- encoding

    // Every pixel comes back exactly, through the program's own loader, and
    // the file is an 8-bit RGB PNG without alpha.
    void encodingIsLossless_data()
    {
        QTest::addColumn<QImage>("bitmap");
        QTest::newRow("noise, odd size") << Noise(581, 401, 7);
        QTest::newRow("A4 at 150 dpi") << Noise(1240, 1754, 8);
        QTest::newRow("32-bit canvas") << Noise(600, 400, 9).convertToFormat(QImage::Format_RGB32);
    }
    void encodingIsLossless()
    {
        QFETCH(QImage, bitmap);
        const QByteArray png = EncodeWorkPng(bitmap);
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(png.mid(24, 2), QByteArray("\x08\x02", 2)); // IHDR: depth 8, colour type RGB
        QTemporaryDir dir;
        QFile file(dir.filePath("praca.png"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png);
        file.close();
        QCOMPARE(Decoded(file.fileName()), bitmap.convertToFormat(QImage::Format_RGB888));
    }

    // -------------------------------------------------------------- folders

    // Where a new work goes: the library's folder, made when missing; the
    // fallback when the library's cannot be written.
    void newWorkGoesTo_data()
    {
        QTest::addColumn<QString>("blocker");     // a file in the library folder's place
        QTest::addColumn<bool>("libraryFull");
        QTest::addColumn<bool>("libraryExists");
        QTest::addColumn<QString>("savedIn");     // "library" or "fallback"
        QTest::addColumn<QString>("cause");       // why the library failed
        QTest::newRow("library folder made") << "" << false << false << "library" << "";
        QTest::newRow("library folder there") << "" << false << true << "library" << "";
        QTest::newRow("a file in its place") << "Moje prace" << false << false << "fallback"
                                             << Texts::CauseNoFolder;
        QTest::newRow("library disk full") << "" << true << true << "fallback" << Texts::CauseDiskFull;
        QTest::newRow("library disk full, no folder") << "" << true << false << "fallback"
                                                      << Texts::CauseDiskFull;
    }
    void newWorkGoesTo()
    {
        QFETCH(QString, blocker);
        QFETCH(bool, libraryFull);
        QFETCH(bool, libraryExists);
        QFETCH(QString, savedIn);
        QFETCH(QString, cause);
        FullDisk disk;
        if (libraryFull)
            SKIP_WITHOUT_FULL_DISK(disk);
        QTemporaryDir home;
        const QString root = libraryFull ? disk.path() : home.filePath("Obrazki");
        QVERIFY(QDir().mkpath(root));
        const QString library = root + "/Moje prace";
        const QString fallback = home.filePath("Obrazy/Barwiki/Moje prace");
        if (libraryExists)
            QVERIFY(QDir().mkpath(library));
        if (!blocker.isEmpty())
            Touch(root + '/' + blocker);
        if (libraryFull)
            disk.fill();

        auto work = std::make_shared<WorkFile>("kot");
        const QImage bitmap = Noise(600, 400, 1);
        const SaveResult result = SaveWork(Job(work, bitmap, {library, fallback}));
        QVERIFY2(result.Saved(), qPrintable(result.FailureMessage()));
        const QString expected = (savedIn == "library" ? library : fallback) + "/kot.png";
        QCOMPARE(result.Path, expected);
        QCOMPARE(work->Path, expected);
        QCOMPARE(result.FirstCause, cause);
        QCOMPARE(result.CreatedLibraryFolder, savedIn == "library" && !libraryExists);
        QCOMPARE(Decoded(expected), bitmap);
        // Nothing half-written is left behind.
        QCOMPARE(Entries(QFileInfo(expected).path()), QStringList{"kot.png"});
        // A library folder made for a save that failed there is gone again.
        if (blocker.isEmpty())
            QCOMPARE(QFileInfo(library).isDir(), libraryExists || savedIn == "library");
        if (savedIn == "fallback" && QFileInfo(library).isDir())
            QCOMPARE(Entries(library), QStringList{});
    }

    // Read-only samples as the library: a new work goes straight to the
    // fallback folder, which is not the library's.
    void noLibraryFolder()
    {
        QTemporaryDir home;
        auto work = std::make_shared<WorkFile>("kot");
        const SaveResult result =
            SaveWork(Job(work, Plain(580, 400, Qt::red), {QString(), home.filePath("Moje prace")}));
        QCOMPARE(result.Path, home.filePath("Moje prace/kot.png"));
        QVERIFY(result.FirstCause.isEmpty());
        QVERIFY(!result.CreatedLibraryFolder);
        QCOMPARE(Decoded(result.Path), Plain(580, 400, Qt::red));
    }

    // Saves after the first go to the same file, also when it is in the
    // fallback folder; a work whose file fails moves to the other folder.
    void laterSavesKeepTheirFile()
    {
        FullDisk disk;
        SKIP_WITHOUT_FULL_DISK(disk);
        QTemporaryDir home;
        const QString library = disk.filePath("Moje prace");
        const QString fallback = home.filePath("Moje prace");
        QVERIFY(QDir().mkpath(library));
        Touch(library + "/kot.png"); // another work of the same picture

        auto work = std::make_shared<WorkFile>("kot");
        const SaveResult first = SaveWork(Job(work, Plain(580, 400, Qt::red), {library, fallback}));
        QCOMPARE(first.Path, library + "/kot 2.png");
        // The disk fills up: the next state goes to the fallback folder, and
        // stays there.
        disk.fill();
        const SaveResult second = SaveWork(Job(work, Noise(580, 400, 2), {library, fallback}));
        QCOMPARE(second.Path, fallback + "/kot.png");
        QCOMPARE(second.FirstCause, Texts::CauseDiskFull);
        QCOMPARE(Decoded(library + "/kot 2.png"), Plain(580, 400, Qt::red)); // kept whole
        const SaveResult third = SaveWork(Job(work, Plain(580, 400, Qt::blue), {library, fallback}));
        QCOMPARE(third.Path, fallback + "/kot.png");
        QCOMPARE(Decoded(fallback + "/kot.png"), Plain(580, 400, Qt::blue));
        QCOMPARE(Entries(fallback), QStringList{"kot.png"});
    }

    void reopenedWorkSavedBackToItsFile()
    {
        QTemporaryDir home;
        const QString library = home.filePath("Obrazki/Moje prace");
        QVERIFY(QDir().mkpath(library));
        const QString own = library + "/kot 2.png";
        QVERIFY(Plain(580, 400, Qt::white).save(own));
        Touch(library + "/kot.png");
        WorkRecord record;
        record.Open(own, "kot 2", {library, home.filePath("zapas")});
        record.Filled(true);
        const SaveResult result = SaveWork(Job(record.TakeUnsaved(), Plain(580, 400, Qt::green),
                                               {library, home.filePath("zapas")}));
        QCOMPARE(result.Path, own);
        QVERIFY(!result.CreatedLibraryFolder);
        QCOMPARE(Decoded(own), Plain(580, 400, Qt::green));
        QCOMPARE(Entries(library), (QStringList{"kot 2.png", "kot.png"}));
        QVERIFY(!QFileInfo::exists(home.filePath("zapas")));
    }

    // Nowhere to write: the work says so with both folders and causes, or
    // with one when the fallback is the library's folder itself.
    void failureNamesTheCauses()
    {
        FullDisk libraryDisk, fallbackDisk;
        SKIP_WITHOUT_FULL_DISK(libraryDisk);
        SKIP_WITHOUT_FULL_DISK(fallbackDisk);
        const QString library = libraryDisk.filePath("Moje prace");
        const QString fallback = fallbackDisk.filePath("Moje prace");
        QVERIFY(QDir().mkpath(library));
        libraryDisk.fill();
        fallbackDisk.fill();

        auto work = std::make_shared<WorkFile>("żółw");
        const SaveResult both = SaveWork(Job(work, Noise(600, 400, 3), {library, fallback}));
        QVERIFY(!both.Saved());
        QVERIFY(work->Path.isEmpty());
        QCOMPARE(both.FirstCause, Texts::CauseDiskFull);
        QCOMPARE(both.SecondCause, Texts::CauseDiskFull);
        QCOMPARE(both.FailureMessage(),
                 Texts::CannotKeepWork.arg("żółw", library, fallback, Texts::CauseDiskFull,
                                           Texts::CauseDiskFull));
        QCOMPARE(Entries(library), QStringList{});

        const SaveResult one = SaveWork(Job(work, Noise(600, 400, 3), {library, library + '/'}));
        QVERIFY(!one.Saved());
        QVERIFY(one.SecondFolder.isEmpty());
        QCOMPARE(one.FailureMessage(),
                 Texts::CannotKeepWorkOneFolder.arg("żółw", library, Texts::CauseDiskFull));
    }

    // ------------------------------------------------------ atomic replace

    // A write that runs out of room half-way keeps the old work whole and
    // leaves no part of the new one.
    void fullDiskKeepsTheOldWork()
    {
        FullDisk disk;
        SKIP_WITHOUT_FULL_DISK(disk);
        const QString library = disk.filePath("Moje prace");
        auto work = std::make_shared<WorkFile>("kot");
        QVERIFY(SaveWork(Job(work, Plain(580, 400, Qt::yellow), {library, {}})).Saved());
        const QByteArray old = ReadAll(library + "/kot.png");
        // Noise of 600 x 400 takes 720 KB, far beyond the 64 KB disk, so the
        // write stops part of the way in.
        const SaveResult result = SaveWork(Job(work, Noise(600, 400, 4), {library, {}}));
        QVERIFY(!result.Saved());
        QCOMPARE(result.FirstCause, Texts::CauseDiskFull);
        QCOMPARE(ReadAll(library + "/kot.png"), old);
        QCOMPARE(Entries(library), QStringList{"kot.png"});
    }

    // A writer killed at any moment leaves the old file or the new one,
    // complete, never a mixture or a piece.
    void killedWriterLeavesAWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kot.png");
        const QByteArray first = EncodeWorkPng(Noise(1240, 1754, 5));
        const QByteArray second = EncodeWorkPng(Noise(1240, 1754, 6));
        WriteFileAtomically(path, first);
        QRandomGenerator random(12);
        for (int round = 0; round < 12; ++round) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                // The child only writes, over and over, the two states in turn.
                for (int i = 0;; ++i) {
                    try {
                        WriteFileAtomically(path, i % 2 ? first : second);
                    } catch (...) {
                        ::_exit(3);
                    }
                }
            }
            ::usleep(random.bounded(2000, 60000));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            QVERIFY(WIFSIGNALED(status));
            const QByteArray now = ReadAll(path);
            QVERIFY2(now == first || now == second, "a killed write left a damaged work");
        }
        QVERIFY(Decoded(path) == Noise(1240, 1754, 5) || Decoded(path) == Noise(1240, 1754, 6));
    }

    // ----------------------------------------------------------- the thread

    // Two works of one picture saved one after the other get their own
    // names; the saver finishes every save before it goes.
    void saverNamesWorksInOrder()
    {
        QTemporaryDir home;
        const WorkFolders folders{home.filePath("Moje prace"), {}};
        auto first = std::make_shared<WorkFile>("kot");
        auto second = std::make_shared<WorkFile>("kot");
        int told = 0;
        {
            WorkSaver saver([&told] { ++told; });
            saver.Queue(Job(first, Plain(580, 400, Qt::red), folders));
            saver.Queue(Job(second, Plain(580, 400, Qt::blue), folders));
        }
        QCOMPARE(told, 2);
        QCOMPARE(first->Path, folders.Library + "/kot.png");
        QCOMPARE(second->Path, folders.Library + "/kot 2.png");
        QCOMPARE(Decoded(first->Path), Plain(580, 400, Qt::red));
        QCOMPARE(Decoded(second->Path), Plain(580, 400, Qt::blue));
    }

    // Saves of one work that pile up while another is written collapse into
    // the newest; the file ends with the last state.
    void waitingSavesOfOneWorkCollapse()
    {
        QTemporaryDir home;
        const WorkFolders folders{home.filePath("Moje prace"), {}};
        auto slow = std::make_shared<WorkFile>("duży");
        auto work = std::make_shared<WorkFile>("kot");
        WorkSaver saver;
        saver.Queue(Job(slow, Noise(2480, 3508, 10), folders));
        for (int i = 0; i < 6; ++i)
            saver.Queue(Job(work, Plain(580, 400, QColor(40 * i, 0, 0)), folders));
        QVERIFY(saver.Pending() >= 1);
        saver.WaitUntilIdle();
        QCOMPARE(saver.Pending(), 0);
        const std::vector<SaveResult> results = saver.TakeResults();
        QVERIFY2(results.size() <= 3, qPrintable(QString::number(results.size())));
        QVERIFY(saver.TakeResults().empty());
        QCOMPARE(Decoded(work->Path), Plain(580, 400, QColor(200, 0, 0)));
        QCOMPARE(Entries(folders.Library), (QStringList{"duży.png", "kot.png"}));
    }
};

QTEST_GUILESS_MAIN(TestSaveWork)
#include "tst_savework.moc"
