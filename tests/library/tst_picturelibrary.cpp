// The picture library on disk: which folders and files are listed and in what
// order, how Ico.dat is read and written.

#include "common/BarwikiError.h"
#include "common/Files.h"
#include "common/Texts.h"
#include "tests/FullDisk.h"
#include "library/PictureLibrary.h"

#include "imaging/ImageLoaders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A program folder in a temporary directory, with its Obrazki library.
class Library
{
public:
    // The folder path gets a trailing slash because Root() appends the library name straight to
    // it. Obrazki itself is not created here, and noLibrary() relies on that.
    Library()
    {
        QVERIFY(Dir.isValid());
        State.ExeDir = Dir.path() + QLatin1Char('/');
    }

    QString Root() const { return State.ExeDir + QStringLiteral("Obrazki/"); }

    // mkpath makes missing parents too, so the first call also creates Obrazki. A failed QVERIFY
    // in these helpers leaves only the helper: the failure is recorded, but the calling test runs
    // on.
    void Folder(const QString &name) const { QVERIFY(QDir().mkpath(Root() + name)); }

    // The folder part of the name must exist already, as opening a file does not create folders.
    // An existing file is overwritten from the start.
    void File(const QString &relative, const QByteArray &content = QByteArray()) const
    {
        QFile file(Root() + relative);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        file.write(content);
    }

    // The marker for a file that cannot be opened keeps a missing file distinct from an empty one
    // in the comparisons.
    QByteArray Read(const QString &relative) const
    {
        QFile file(Root() + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // Deletes the whole tree when the Library goes out of scope, so each test starts from an empty
    // folder.
    QTemporaryDir Dir;
    ProgramState State;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. Each test builds its own library, so none depends on what another left
// on disk.
class TestPictureLibrary : public QObject
{
    Q_OBJECT

private slots:
    void noLibrary();
    void eightFolders();
    void whichFoldersCount();
    void naturalOrder();
    void pictureFiles();
    // Pipes and devices in a library folder are not listed, are refused at
    // once when named, and an Ico.dat that is one gives the default icon;
    // names that are not UTF-8 are listed and read.
    void notFilesAndNamesNotUtf8();
    void iconFile_data();
    void iconFile();
    void unreadableIconFile();
    void writeIcon();
    void writeIconFails_data();
    void writeIconFails();
    void writeIconOnFullDisk();
    void linkedIconFileReplaced();
    void hugeIconFile();
};

void TestPictureLibrary::noLibrary()
{
    Library lib;
    // The old entry shows that a scan without a library empties the list instead of leaving it as
    // it was.
    lib.State.FolderList = {QStringLiteral("stale")};
    ScanLibrary(lib.State);
    QVERIFY(lib.State.FolderList.isEmpty());
    ReadFileList(lib.State, QStringLiteral("nowhere"));
    QVERIFY(lib.State.FileList.isEmpty());
}

// All eight are listed; only the first seven get icon numbers.
void TestPictureLibrary::eightFolders()
{
    Library lib;
    for (int i = 1; i <= 8; ++i)
        lib.Folder(QStringLiteral("Folder %1").arg(i));
    // Folder 8 has a valid icon file, so the scan has something it could store for a folder beyond
    // the last icon number. The checks below show that numbers 1 to 7 keep their defaults.
    lib.File(QStringLiteral("Folder 8/Ico.dat"), "5\r\n");
    // A value no scan would give, so the 1 to 7 found later must come from this scan, and slot 0
    // can be seen to be untouched.
    lib.State.FolderIcons.fill(-1);
    ScanLibrary(lib.State);

    QCOMPARE(lib.State.FolderList.size(), 8);
    QCOMPARE(lib.State.FolderList.first(), QStringLiteral("Folder 1"));
    QCOMPARE(lib.State.FolderList.last(), QStringLiteral("Folder 8"));
    for (int f = 1; f <= 7; ++f)
        QCOMPARE(lib.State.FolderIcons[f], f);
    QCOMPARE(lib.State.FolderIcons[0], -1); // not a folder number, left alone
}

void TestPictureLibrary::whichFoldersCount()
{
    Library lib;
    lib.Folder(QStringLiteral("Zwierzęta"));
    lib.Folder(QStringLiteral(".ukryty"));
    // Creates Pojazdy on the way. The hidden folder inside must neither be listed itself nor keep
    // its parent off the list.
    lib.Folder(QStringLiteral("Pojazdy/.ukryty"));
    lib.File(QStringLiteral("plik.bmp"));
    lib.File(QStringLiteral("Ico.dat"), "3\r\n");
    ScanLibrary(lib.State);
    QCOMPARE(lib.State.FolderList, QStringList({QStringLiteral("Pojazdy"), QStringLiteral("Zwierzęta")}));
}

// Natural, case-insensitive, Polish alphabet ("Ł" after "L").
void TestPictureLibrary::naturalOrder()
{
    // Created out of order on purpose. Comparing digits one by one would put "folder 10" before
    // "Folder 2", and treating "Ł" as an accented "L" would put "Łódki" before "Lz", since "o"
    // comes before "z".
    Library lib;
    for (const char *name : {"folder 10", "Folder 2", "folder 1", "Łódki", "Lz", "Morze", "b", "A"})
        lib.Folder(QString::fromUtf8(name));
    ScanLibrary(lib.State);
    QCOMPARE(lib.State.FolderList,
             QStringList({"A", "b", "folder 1", "Folder 2", "folder 10", "Lz", "Łódki", "Morze"}));
}

void TestPictureLibrary::pictureFiles()
{
    Library lib;
    lib.Folder(QStringLiteral("Koty"));
    // The three spellings of kot.bmp are separate files, so this needs a case-sensitive file
    // system. Of the rest, a leading dot does not exclude a picture, while another last extension,
    // or none, does.
    for (const char *name : {"kot.bmp", "Kot.Bmp", "KOT.BMP", "ryba.gif", "Ptak.Png", ".kot.png",
                             "kot.jpg", "kot", "kot.bmp.txt", "bmp", "Ico.dat"})
        lib.File(QStringLiteral("Koty/") + QString::fromUtf8(name));
    // A folder is left out even when its name ends like a picture's.
    lib.Folder(QStringLiteral("Koty/x.bmp"));
    // QFile::link is called on the existing file and given the link's name second. This link leads
    // to a real file and is listed; the next one leads nowhere and is not.
    QVERIFY(QFile::link(lib.Root() + QStringLiteral("Koty/kot.bmp"),
                        lib.Root() + QStringLiteral("Koty/link.png")));
    QVERIFY(QFile::link(lib.Root() + QStringLiteral("Koty/nowhere"),
                        lib.Root() + QStringLiteral("Koty/broken.png")));

    lib.State.FileList = {QStringLiteral("stale.bmp")};
    ReadFileList(lib.State, QStringLiteral("Koty"));
    // Names that differ only in case come capitals first, which gives them a fixed order.
    QCOMPARE(lib.State.FileList,
             QStringList({".kot.png", "KOT.BMP", "Kot.Bmp", "kot.bmp", "link.png", "Ptak.Png", "ryba.gif"}));
}

void TestPictureLibrary::notFilesAndNamesNotUtf8()
{
    Library lib;
    // "łódź" in ISO-8859-2, a folder and a picture in it.
    const QByteArray latin2 = QByteArrayLiteral("\xb3\xf3" "d\xbc");
    // The path is put together as bytes and handed to the system calls directly, because these
    // bytes are not valid UTF-8 and would not survive an ordinary conversion to QString.
    const QByteArray folder = QFile::encodeName(lib.Root()) + latin2;
    // The system's mkdir creates one level only, so Obrazki has to exist first.
    QVERIFY(QDir().mkpath(lib.Root()));
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    QImage picture(4, 3, QImage::Format_RGB888);
    picture.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "bmp"));
    const QByteArray file = folder + '/' + latin2 + ".bmp";
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bmp.constData(), size_t(bmp.size())), ssize_t(bmp.size()));
    QCOMPARE(::close(fd), 0);
    // Opening a pipe for reading waits until somebody opens it for writing. Nobody does here, so
    // code that simply opened this file or the next would hang the test.
    QCOMPARE(::mkfifo((folder + "/rura.png").constData(), 0600), 0);
    QCOMPARE(::mkfifo((folder + "/Ico.dat").constData(), 0600), 0);
    // Only ever looked at, never read or written through.
    QCOMPARE(::symlink("/dev/zero", (folder + "/zero.bmp").constData()), 0);

    ScanLibrary(lib.State);
    QCOMPARE(lib.State.FolderList, QStringList({NameFromBytes(latin2)}));
    // With a pipe for Ico.dat, the folder falls back to its own number.
    QCOMPARE(lib.State.FolderIcons[1], 1);
    // The name goes back in just as the scan gave it, which shows that it still leads to the
    // folder with the odd bytes.
    ReadFileList(lib.State, lib.State.FolderList[0]);
    QCOMPARE(lib.State.FileList, QStringList({NameFromBytes(latin2 + ".bmp")}));
    lib.State.CurrentFolder = 1;
    QImage loaded;
    LoadPictureFile(PictureFilePath(lib.State, 1), loaded);
    QCOMPARE(loaded.size(), QSize(4, 3));

    const QString path = lib.Root() + lib.State.FolderList[0] + QLatin1Char('/');
    // These names are passed to the loader directly, since the listing above has already left them
    // out. The error must quote the bare file name, not the path.
    for (const char *name : {"rura.png", "zero.bmp"}) {
        try {
            LoadPictureFile(path + QLatin1String(name), loaded);
            QFAIL("a pipe or a device was loaded");
        } catch (const BarwikiError &e) {
            QCOMPARE(e.message(), Texts::CannotLoadPicture.arg(QLatin1String(name), Texts::CauseCannotRead));
        }
    }
}

void TestPictureLibrary::iconFile_data()
{
    // Folder 2 of three is the one with the file, so its default is 2.
    QTest::addColumn<QByteArray>("content");
    // No row with an acceptable number expects 2, so a 2 here means that the content was refused.
    QTest::addColumn<int>("icon");

    QTest::newRow("24") << QByteArray("24\r\n") << 24;
    QTest::newRow("1") << QByteArray("1\r\n") << 1;
    QTest::newRow("no line end") << QByteArray("17") << 17;
    // 0 and 25 lie just outside the accepted range of 1 to 24.
    QTest::newRow("0") << QByteArray("0\r\n") << 2;
    QTest::newRow("25") << QByteArray("25\r\n") << 2;
    QTest::newRow("-3") << QByteArray("-3\r\n") << 2;
    // A blank after the number spoils it, while blanks and tabs before it are skipped.
    QTest::newRow("7, blank") << QByteArray("7 \r\n") << 2;
    QTest::newRow("blank, 7") << QByteArray(" 7\r\n") << 7;
    QTest::newRow("tab, 7") << QByteArray("\t7\r\n") << 7;
    QTest::newRow("+7") << QByteArray("+7\r\n") << 7;
    QTest::newRow("007") << QByteArray("007\r\n") << 7;
    QTest::newRow("+ 7") << QByteArray("+ 7\r\n") << 2;
    // "$" and "0x" introduce hexadecimal digits, in either case and after an optional sign: "+$14"
    // is 1 * 16 + 4 = 20.
    QTest::newRow("$A") << QByteArray("$A\r\n") << 10;
    QTest::newRow("0x0A") << QByteArray("0x0A\r\n") << 10;
    QTest::newRow("0X0a") << QByteArray("0X0a\r\n") << 10;
    QTest::newRow("+$14") << QByteArray("+$14\r\n") << 20;
    QTest::newRow("$") << QByteArray("$\r\n") << 2;
    QTest::newRow("0x") << QByteArray("0x\r\n") << 2;
    QTest::newRow("A without $") << QByteArray("A\r\n") << 2;
    QTest::newRow("ab") << QByteArray("ab\r\n") << 2;
    QTest::newRow("7.0") << QByteArray("7.0\r\n") << 2;
    QTest::newRow("BOM, 7") << QByteArray("\xEF\xBB\xBF" "7\r\n") << 2;
    // 4294967301 is 2^32 + 5. Cut to 32 bits it would become 5, a valid icon, so the overflow has
    // to be noticed.
    QTest::newRow("overflow to 5") << QByteArray("4294967301\r\n") << 2;
    QTest::newRow("empty file") << QByteArray() << 2;
    // The 9 on the second line must not stand in for the empty first one.
    QTest::newRow("empty first line") << QByteArray("\r\n9\r\n") << 2;
    QTest::newRow("CR LF") << QByteArray("3\r\n9") << 3;
    QTest::newRow("CR") << QByteArray("3\r9") << 3;
    QTest::newRow("LF") << QByteArray("3\n9") << 3;
    // The explicit length keeps the NUL in the content; without it the array would end at the "3"
    // and the row would test a plain number.
    QTest::newRow("NUL after") << QByteArray("3\0", 2) << 2;
}

void TestPictureLibrary::iconFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, icon);

    Library lib;
    for (const char *name : {"a", "b", "c"})
        lib.Folder(QString::fromLatin1(name));
    lib.File(QStringLiteral("b/Ico.dat"), content);
    ScanLibrary(lib.State);
    // The neighbours have no Ico.dat and keep their own numbers, so a value stored under the wrong
    // folder would show.
    QCOMPARE(lib.State.FolderIcons[1], 1);
    QCOMPARE(lib.State.FolderIcons[2], icon);
    QCOMPARE(lib.State.FolderIcons[3], 3);
}

// An Ico.dat that cannot be read costs its folder its icon choice, nothing
// more: the folders after it still get theirs.
void TestPictureLibrary::unreadableIconFile()
{
    Library lib;
    for (const char *name : {"a", "b", "c"})
        lib.Folder(QString::fromLatin1(name));
    // A directory by that name exists but cannot be read as a file, whatever rights the user
    // running the test has.
    lib.Folder(QStringLiteral("b/Ico.dat"));
    lib.File(QStringLiteral("c/Ico.dat"), "12\r\n");
    ScanLibrary(lib.State);
    QCOMPARE(lib.State.FolderIcons[2], 2);
    QCOMPARE(lib.State.FolderIcons[3], 12);
}

void TestPictureLibrary::writeIcon()
{
    Library lib;
    for (const char *name : {"a", "b"})
        lib.Folder(QString::fromLatin1(name));
    // Longer than what is written next, so any remainder of the old content would show in the
    // comparison.
    lib.File(QStringLiteral("b/Ico.dat"), "21\r\nmore\r\n");
    ScanLibrary(lib.State);

    // The icon comes first, then the folder's number counted from 1: icon 5 for folder "b".
    WriteFolderIcon(lib.State, 5, 2);
    QCOMPARE(lib.Read(QStringLiteral("b/Ico.dat")), QByteArray("5\r\n"));

    // Whatever the chooser writes is read back unchanged at the next start.
    for (int icon = 1; icon <= 24; ++icon) {
        WriteFolderIcon(lib.State, icon, 1);
        // Scanning again takes the number from the file. Icon 1 alone would prove little, being
        // this folder's default too; the other 23 cannot come from it.
        ScanLibrary(lib.State);
        QCOMPARE(lib.State.FolderIcons[1], icon);
    }
    QCOMPARE(lib.Read(QStringLiteral("a/Ico.dat")), QByteArray("24\r\n"));
    QCOMPARE(QDir(lib.Root() + QStringLiteral("a")).entryList(QDir::Files | QDir::Hidden),
             QStringList({"Ico.dat"})); // no temporary file left behind
}

// Ways a write cannot happen that stop root too. The error names the folder
// and whatever was there stays.
void TestPictureLibrary::writeIconFails_data()
{
    QTest::addColumn<bool>("folderIsFile");
    QTest::addColumn<QString>("cause"); // in Polish, like the rest of the message
    QTest::newRow("folder replaced by a file") << true << Texts::CauseNoFolder;
    QTest::newRow("Ico.dat is a directory") << false << Texts::CauseIsFolder;
}

void TestPictureLibrary::writeIconFails()
{
    QFETCH(bool, folderIsFile);
    QFETCH(QString, cause);

    Library lib;
    lib.Folder(QStringLiteral("Ptaki"));
    lib.Folder(QStringLiteral("Zwierzęta"));
    // The scan must come before the damage: the write finds its folder by number in this list,
    // where Zwierzęta is the second.
    ScanLibrary(lib.State);
    QCOMPARE(lib.State.FolderList.size(), 2);
    if (folderIsFile) {
        QVERIFY(QDir(lib.Root() + QStringLiteral("Zwierzęta")).removeRecursively());
        lib.File(QStringLiteral("Zwierzęta"), "not a folder");
    } else {
        lib.Folder(QStringLiteral("Zwierzęta/Ico.dat"));
        // With a file inside, the directory cannot be replaced by a simple rename, and the file
        // shows afterwards that nothing was cleared away.
        lib.File(QStringLiteral("Zwierzęta/Ico.dat/keep"), "kept");
    }

    try {
        WriteFolderIcon(lib.State, 7, 2);
        QFAIL("the write did not fail");
    } catch (const BarwikiError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("Nie można zapisać ikony folderu „Zwierzęta”: ") + cause);
    }

    if (folderIsFile) {
        QCOMPARE(lib.Read(QStringLiteral("Zwierzęta")), QByteArray("not a folder"));
    } else {
        QVERIFY(QFileInfo(lib.Root() + QStringLiteral("Zwierzęta/Ico.dat")).isDir());
        QCOMPARE(lib.Read(QStringLiteral("Zwierzęta/Ico.dat/keep")), QByteArray("kept"));
        QCOMPARE(QDir(lib.Root() + QStringLiteral("Zwierzęta")).entryList(QDir::Files | QDir::Hidden),
                 QStringList()); // no temporary file left behind
    }
}

void TestPictureLibrary::writeIconOnFullDisk()
{
    FullDisk disk;
    SKIP_WITHOUT_FULL_DISK(disk);
    ProgramState state;
    state.ExeDir = disk.path() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(disk.filePath(QStringLiteral("Obrazki/Ptaki"))));
    const QString icoDat = disk.filePath(QStringLiteral("Obrazki/Ptaki/Ico.dat"));
    // The comma expression scans first, so that folder 1 is known, and then passes the same state
    // on. Icon 4 is saved while there is still room; the disk is filled only afterwards.
    WriteFolderIcon((ScanLibrary(state), state), 4, 1);
    disk.fill();

    try {
        WriteFolderIcon(state, 9, 1);
        QFAIL("a write on a full disk was reported as done");
    } catch (const BarwikiError &error) {
        QCOMPARE(error.message(), QStringLiteral("Nie można zapisać ikony folderu „Ptaki”: ")
                                      + Texts::CauseDiskFull);
    }
    // Three bytes are the old "4\r\n": the failed write neither emptied nor shortened the file.
    QCOMPARE(QFile(icoDat).size(), 3);
    ScanLibrary(state);
    QCOMPARE(state.FolderIcons[1], 4);
    // Hidden files are included, so a half-written temporary file would be seen whatever its name.
    QCOMPARE(QDir(disk.filePath(QStringLiteral("Obrazki/Ptaki"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Ico.dat")});
}

// In a library several users can write to, Ico.dat may be made a link to
// somebody else's file; choosing an icon must replace the link, not that file.
void TestPictureLibrary::linkedIconFileReplaced()
{
    Library lib;
    lib.Folder(QStringLiteral("Ptaki"));
    const QTemporaryDir other;
    // Lies in a temporary folder of its own, outside the library, so it can only be reached
    // through the link.
    const QString victim = other.filePath(QStringLiteral("praca.txt"));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("cudza praca");
    }
    QVERIFY(QFile::link(victim, lib.Root() + QStringLiteral("Ptaki/Ico.dat")));
    ScanLibrary(lib.State);

    WriteFolderIcon(lib.State, 6, 1);
    QVERIFY(!QFileInfo(lib.Root() + QStringLiteral("Ptaki/Ico.dat")).isSymLink());
    QCOMPARE(lib.Read(QStringLiteral("Ptaki/Ico.dat")), QByteArray("6\r\n"));
    // Read by its own path, not through the library, to show that its content was not written
    // over.
    QFile file(victim);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("cudza praca"));
}

// Only the first line of Ico.dat counts, so a gigabyte of anything after it
// is never read (a sparse file: it takes no room on the disk).
void TestPictureLibrary::hugeIconFile()
{
    Library lib;
    lib.Folder(QStringLiteral("Ptaki"));
    lib.File(QStringLiteral("Ptaki/Ico.dat"), "17\r\n");
    // Growing the file keeps its first four bytes, "17\r\n", and adds zeros up to 2^30 bytes.
    QVERIFY(QFile::resize(lib.Root() + QStringLiteral("Ptaki/Ico.dat"), qint64(1) << 30));
    ScanLibrary(lib.State);
    QCOMPARE(lib.State.FolderIcons[1], 17);
}

// Runs the tests without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestPictureLibrary)
#include "tst_picturelibrary.moc"
