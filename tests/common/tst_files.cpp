// Making folders: every missing folder of a path, and the cause when
// something that is no folder stands in the way. File names kept as their
// bytes, and files opened to read only when they are regular files.

#include "common/Files.h"
#include "common/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "łódź.png" as ISO-8859-2 bytes: not UTF-8.
const QByteArray Latin2Name = QByteArrayLiteral("\xb3\xf3" "d\xbc.png");

// Makes a file of the given raw name and content in the folder.
bool MakeRawFile(const QString &folder, const QByteArray &name, const QByteArray &content)
{
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

} // namespace

class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    // Entries made first: "name/" a folder, "@name>target" a link, else a file.
    void makeFolders_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("made");  // empty when it fails or was there
        QTest::addColumn<int>("error");         // 0 when it succeeds
        QTest::addColumn<bool>("inTheWay");
        QTest::addColumn<QString>("cause");
        QTest::newRow("all missing") << QStringList{} << "a/b/c" << QStringList{"a", "a/b", "a/b/c"}
                                     << 0 << false << "";
        QTest::newRow("some there") << QStringList{"a/"} << "a/b" << QStringList{"a/b"} << 0 << false
                                    << "";
        QTest::newRow("all there") << QStringList{"a/", "a/b/"} << "a/b" << QStringList{} << 0 << false
                                   << "";
        QTest::newRow("a link to a folder counts") << QStringList{"x/", "@a>x"} << "a/b"
                                                   << QStringList{"a/b"} << 0 << false << "";
        QTest::newRow("a file in its place") << QStringList{"a/", "a/b"} << "a/b" << QStringList{}
                                             << ENOTDIR << true << Texts::CauseFileInTheWay;
        QTest::newRow("a dangling link in its place") << QStringList{"@b>nowhere"} << "b"
                                                      << QStringList{} << ENOTDIR << true
                                                      << Texts::CauseFileInTheWay;
        QTest::newRow("a file above it") << QStringList{"a"} << "a/b/c" << QStringList{} << ENOTDIR
                                         << false << Texts::CauseFileInPath;
        QTest::newRow("a name too long") << QStringList{} << QString(300, 'n') << QStringList{}
                                         << ENAMETOOLONG << false << Texts::CauseNameTooLong;
    }
    void makeFolders()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, folder);
        QFETCH(QStringList, made);
        QFETCH(int, error);
        QFETCH(bool, inTheWay);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString &entry : existing) {
            if (entry.endsWith('/')) {
                QVERIFY(QDir(dir.path()).mkpath(entry));
            } else if (entry.startsWith('@')) {
                const QStringList parts = entry.mid(1).split('>');
                QVERIFY(QFile::link(dir.filePath(parts[1]), dir.filePath(parts[0])));
            } else {
                QFile file(dir.filePath(entry));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        QStringList expected;
        for (const QString &name : made)
            expected << QDir::cleanPath(QFileInfo(dir.filePath(name)).absoluteFilePath());

        QStringList madeNow;
        try {
            MakeFolders(dir.filePath(folder), &madeNow);
            QCOMPARE(error, 0);
            QVERIFY(QFileInfo(dir.filePath(folder)).isDir());
        } catch (const FolderError &e) {
            QCOMPARE(e.error(), error);
            QCOMPARE(e.InTheWay(), inTheWay);
            QCOMPARE(e.cause(), cause);
            QCOMPARE(e.message(), Texts::CannotMakeFolder.arg(QDir(folder).dirName(), cause));
        }
        QCOMPARE(madeNow, expected);
    }

    // Only the folders that are still empty go, innermost first, so a folder
    // that somebody filled meanwhile stays with the folders above it.
    void removeEmptyFolders()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList made;
        MakeFolders(dir.filePath("a/b/c"), &made);
        MakeFolders(dir.filePath("a/x"));
        RemoveEmptyFolders(made);
        QVERIFY(!QFileInfo::exists(dir.filePath("a/b")));
        QVERIFY(QFileInfo(dir.filePath("a/x")).isDir());
    }

    // A name's bytes survive the trip through a QString, whatever they are;
    // valid UTF-8 reads as Qt reads it, and each byte that is not shows as
    // U+FFFD and names a new file as "_".
    void nameBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("utf8");
        QTest::newRow("ASCII") << QByteArray("kot 2.png") << QString("kot 2.png") << QString("kot 2.png");
        QTest::newRow("Polish UTF-8") << QString("Żółw.png").toUtf8() << QString("Żółw.png")
                                      << QString("Żółw.png");
        QTest::newRow("outside the basic plane") << QString("kot 🐱").toUtf8()
                                                 << QString("kot 🐱") << QString("kot 🐱");
        QTest::newRow("ISO-8859-2") << Latin2Name << QStringLiteral(u"\uFFFD\uFFFDd\uFFFD.png")
                                    << QString("__d_.png");
        QTest::newRow("lone continuation byte") << QByteArray("a\x80" "b") << QStringLiteral(u"a\uFFFDb")
                                                << QString("a_b");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral(u"\uFFFD\uFFFD")
                                        << QString("__");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xb0\x80")
                                           << QStringLiteral(u"\uFFFD\uFFFD\uFFFD") << QString("___");
        QTest::newRow("cut short") << QByteArray("kot\xc5") << QStringLiteral(u"kot\uFFFD") << QString("kot_");
        QTest::newRow("above U+10FFFF") << QByteArray("\xf5\x80\x80\x80")
                                        << QStringLiteral(u"\uFFFD\uFFFD\uFFFD\uFFFD") << QString("____");
    }

    void nameBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(QString, utf8);
        const QString name = NameFromBytes(bytes);
        QCOMPARE(NameBytes(name), bytes);
        QCOMPARE(ShownName(name), shown);
        QCOMPARE(Utf8Name(name), utf8);
        if (QStringView(utf8) == QStringView(shown))
            QCOMPARE(name, QString::fromUtf8(bytes));
    }

    // A dropped file's URL names the file under its own bytes.
    void localFileOfUrl_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("plain") << QUrl::fromLocalFile("/tmp/kot 2.png") << QByteArray("/tmp/kot 2.png");
        QTest::newRow("UTF-8") << QUrl(QStringLiteral("file:///tmp/%C5%BC%C3%B3%C5%82w.png"))
                               << QString("/tmp/żółw.png").toUtf8();
        QTest::newRow("ISO-8859-2") << QUrl(QStringLiteral("file:///tmp/%B3%F3d%BC.png"))
                                    << QByteArray("/tmp/") + Latin2Name;
        QTest::newRow("not a file") << QUrl(QStringLiteral("https://example.org/kot.png")) << QByteArray();
    }

    void localFileOfUrl()
    {
        QFETCH(QUrl, url);
        QFETCH(QByteArray, path);
        QCOMPARE(NameBytes(LocalFileOfUrl(url)), path);
    }

    // A file is opened to read only when it is a regular file: a pipe or a
    // device in its place is refused at once, never waited for; a link is
    // followed only where links are expected.
    void openToRead_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("refuseLinks");
        QTest::addColumn<OpenedFile>("outcome");
        QTest::newRow("file") << "file" << false << OpenedFile::Opened;
        QTest::newRow("file, links refused") << "file" << true << OpenedFile::Opened;
        QTest::newRow("link to a file") << "link" << false << OpenedFile::Opened;
        QTest::newRow("link to a file, links refused") << "link" << true << OpenedFile::NotAFile;
        QTest::newRow("name not UTF-8") << "latin2" << false << OpenedFile::Opened;
        QTest::newRow("pipe") << "pipe" << false << OpenedFile::NotAFile;
        QTest::newRow("pipe, links refused") << "pipe" << true << OpenedFile::NotAFile;
        QTest::newRow("link to a device") << "device" << false << OpenedFile::NotAFile;
        QTest::newRow("folder") << "folder" << false << OpenedFile::NotAFile;
        QTest::newRow("missing") << "missing" << false << OpenedFile::Missing;
        QTest::newRow("link to nothing") << "dangling" << false << OpenedFile::Missing;
    }

    void openToRead()
    {
        QFETCH(QString, entry);
        QFETCH(bool, refuseLinks);
        QFETCH(OpenedFile, outcome);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path();
        const QByteArray native = QFile::encodeName(folder) + '/';
        QVERIFY(MakeRawFile(folder, "file", "content"));
        QVERIFY(MakeRawFile(folder, Latin2Name, "content"));
        QCOMPARE(::symlink((native + "file").constData(), (native + "link").constData()), 0);
        QCOMPARE(::symlink((native + "none").constData(), (native + "dangling").constData()), 0);
        // Only ever looked at, never read or written through.
        QCOMPARE(::symlink("/dev/zero", (native + "device").constData()), 0);
        QCOMPARE(::mkfifo((native + "pipe").constData(), 0600), 0);
        QVERIFY(QDir(folder).mkdir("folder"));

        const QString path = entry == QLatin1String("latin2") ? folder + '/' + NameFromBytes(Latin2Name)
                                                              : folder + '/' + entry;
        QFile file;
        QCOMPARE(OpenToRead(file, path, refuseLinks ? FileLinks::Refuse : FileLinks::Follow), outcome);
        QCOMPARE(file.isOpen(), outcome == OpenedFile::Opened);
        if (outcome == OpenedFile::Opened)
            QCOMPARE(file.readAll(), QByteArray("content"));
    }

    // A folder's files are its regular files and links to them, under their
    // own bytes; its folders are its folders and links to them.
    void folderEntries()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path();
        const QByteArray native = QFile::encodeName(folder) + '/';
        QVERIFY(MakeRawFile(folder, "file.png", ""));
        QVERIFY(MakeRawFile(folder, Latin2Name, ""));
        QCOMPARE(::symlink((native + "file.png").constData(), (native + "link.png").constData()), 0);
        QCOMPARE(::symlink("/dev/zero", (native + "device.png").constData()), 0);
        QCOMPARE(::mkfifo((native + "pipe.png").constData(), 0600), 0);
        QVERIFY(QDir(folder).mkdir("sub"));
        QCOMPARE(::symlink((native + "sub").constData(), (native + "linked sub").constData()), 0);

        QStringList files = FolderEntries(folder, EntryKind::Files);
        files.sort();
        QStringList expected{"file.png", "link.png", NameFromBytes(Latin2Name)};
        expected.sort();
        QCOMPARE(files, expected);
        QStringList folders = FolderEntries(folder, EntryKind::Folders);
        folders.sort();
        QCOMPARE(folders, QStringList({"linked sub", "sub"}));
        QVERIFY(FolderEntries(folder + "/missing", EntryKind::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
