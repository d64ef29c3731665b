// Adding parents' pictures to a library folder: the names the pages get, that
// nothing in the folder is written over, and that a file that fails adds
// nothing while the others are still added.

#include "common/Files.h"
#include "imaging/ImageLoaders.h"
#include "app/AddPictures.h"
#include "tests/BadFiles.h"
#include "tests/FullDisk.h"
#include "tests/HousePicture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A page as written: a 580 x 400 PNG of black and white only.
bool IsPage(const QString &path)
{
    QImage page;
    LoadPngFile(path, page);
    if (page.size() != QSize(580, 400))
        return false;
    for (int y = 0; y < page.height(); ++y)
        for (int i = 0; i < 3 * page.width(); ++i)
            if (page.constScanLine(y)[i] != 0 && page.constScanLine(y)[i] != 255)
                return false;
    return true;
}

} // namespace

class TestAddPictures : public QObject
{
    Q_OBJECT

private slots:
    void pageStem_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("stem");
        QTest::newRow("picture") << "/tmp/x/kot.jpg" << 0 << "kot";
        QTest::newRow("last extension only") << "kot.v2.png" << 0 << "kot.v2";
        QTest::newRow("page of a document") << "książeczka.pdf" << 3 << "książeczka 3";
        QTest::newRow("no extension") << "rysunek" << 0 << "rysunek";
        QTest::newRow("dot-file") << ".ukryty" << 0 << ".ukryty";
        // 300 two-byte letters: cut to 200 bytes.
        QTest::newRow("long name") << QString(300, u'ż') + ".png" << 0 << QString(100, u'ż');
        // Four-byte letters are cut whole, never half of one left.
        QString smiles, fifty;
        for (int i = 0; i < 60; ++i)
            smiles += QString::fromUtf8("\xF0\x9F\x98\x80");
        for (int i = 0; i < 50; ++i)
            fifty += QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("long name of four-byte letters") << smiles + ".png" << 2 << fifty + " 2";
        // "łódź" in ISO-8859-2: pages are named in UTF-8, a "_" for each
        // byte that is not.
        QTest::newRow("name not UTF-8") << NameFromBytes("/tmp/x/\xb3\xf3" "d\xbc.pdf") << 2
                                        << "__d_ 2";
    }

    void pageStem()
    {
        QFETCH(QString, path);
        QFETCH(int, page);
        QFETCH(QString, stem);
        QCOMPARE(PageStem(path, page), stem);
    }

    void freePageName_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("name");
        QTest::newRow("free") << QStringList() << QStringList() << "kot.png";
        QTest::newRow("taken") << QStringList{"kot.png"} << QStringList() << "kot 2.png";
        QTest::newRow("first free number")
            << QStringList{"kot.png", "kot 2.png", "kot 4.png"} << QStringList() << "kot 3.png";
        QTest::newRow("a folder of that name") << QStringList() << QStringList{"kot.png"} << "kot 2.png";
        QTest::newRow("other letter case is another name") << QStringList{"KOT.png"} << QStringList()
                                                           << "kot.png";
    }

    void freePageName()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString &file : files)
            Write(dir.filePath(file), "x");
        for (const QString &folder : folders)
            QVERIFY(QDir(dir.path()).mkdir(folder));
        QCOMPARE(FreeName(dir.path(), QStringLiteral("kot"), QStringLiteral(".png")), name);
    }

    // A link that points nowhere still takes its name: writing there would
    // replace the parent's link.
    void danglingLinkTakesItsName()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nie ma")), dir.filePath(QStringLiteral("kot.png"))));
        QCOMPARE(FreeName(dir.path(), QStringLiteral("kot"), QStringLiteral(".png")), QStringLiteral("kot 2.png"));
    }

    // Good files are added beside the folder's own pictures, which stay as
    // they were; the bad one adds nothing and gets its message; the missing
    // library folder is made.
    void addsWhatItCan()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("Obrazki/Moje obrazki"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray own = "a parent's own picture";
        Write(folder + QStringLiteral("/kot.png"), own);

        Write(dir.filePath(QStringLiteral("kot.png")), PngOf(House(true)));
        Write(dir.filePath(QStringLiteral("tekst.png")), "To nie obrazek.");
        Write(dir.filePath(QStringLiteral("strony.pdf")), HousePdf(2));
        const AddedPictures added =
            AddPictures(folder, {dir.filePath(QStringLiteral("kot.png")), dir.filePath(QStringLiteral("tekst.png")),
                                 dir.filePath(QStringLiteral("strony.pdf"))});

        QCOMPARE(added.Written, (QStringList{"kot 2.png", "strony 1.png", "strony 2.png"}));
        QCOMPARE(added.Failures,
                 QStringList{"Nie można wczytać obrazka „tekst.png”: to nie jest obrazek ani dokument PDF."});
        QCOMPARE(Listing(folder), (QStringList{"kot 2.png", "kot.png", "strony 1.png", "strony 2.png"}));
        QCOMPARE(Read(folder + QStringLiteral("/kot.png")), own);
        for (const QString &name : added.Written)
            QVERIFY2(IsPage(folder + QLatin1Char('/') + name), qPrintable(name));

        // The same file again, under another name, adds nothing: it is known
        // by its content, and its page found (the parent's own "kot.png",
        // which came from elsewhere, is not taken for it).
        QVERIFY(QFile::copy(dir.filePath(QStringLiteral("kot.png")), dir.filePath(QStringLiteral("kotek.png"))));
        const AddedPictures again = AddPictures(folder, {dir.filePath(QStringLiteral("kotek.png")),
                                                         dir.filePath(QStringLiteral("strony.pdf"))});
        QVERIFY(again.Written.isEmpty());
        QVERIFY(again.Failures.isEmpty());
        QCOMPARE(again.Known, (QStringList{"kot 2.png", "strony 1.png"}));
        QCOMPARE(Listing(folder), (QStringList{"kot 2.png", "kot.png", "strony 1.png", "strony 2.png"}));
    }

    // A file whose name is not UTF-8 is read under its own bytes, its page
    // named in UTF-8, and a message about it shows the name as well as it can.
    void nameNotUtf8()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("Obrazki/Moje obrazki"));
        const QByteArray latin2 = QByteArrayLiteral("\xb3\xf3" "d\xbc");
        for (const auto &[name, bytes] : {std::pair{latin2 + ".png", PngOf(House(true))},
                                          std::pair{latin2 + ".txt", QByteArray("To nie obrazek.")}}) {
            const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
            QCOMPARE(::close(fd), 0);
        }
        const QString base = dir.path() + QLatin1Char('/') + NameFromBytes(latin2);
        const AddedPictures added = AddPictures(folder, {base + ".png", base + ".txt"});
        QCOMPARE(added.Written, QStringList{"__d_.png"});
        QCOMPARE(added.Failures,
                 QStringList{QStringLiteral(u"Nie można wczytać obrazka „\uFFFD\uFFFDd\uFFFD.txt”: "
                                            u"to nie jest obrazek ani dokument PDF.")});
        QVERIFY(IsPage(folder + QStringLiteral("/__d_.png")));
    }

    void refusedAddsNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("cause");
        QTest::newRow("truncated JPEG") << "urwany.jpg" << BadFiles::TruncatedJpeg() << "plik jest uszkodzony";
        QTest::newRow("text named .png") << "tekst.png" << BadFiles::TextNamedPng()
                                         << "to nie jest obrazek ani dokument PDF";
        QTest::newRow("PDF with no pages") << "pusty.pdf" << BadFiles::PdfWithoutPages()
                                           << "dokument PDF jest uszkodzony";
        QTest::newRow("30000 x 30000 PNG") << "bomba.png" << BadFiles::BombPng() << "obrazek jest za duży";
    }

    // A refused file leaves the folder as it was, no temporary file
    // included; into a library that does not exist yet it makes no folder.
    void refusedAddsNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(name);
        Write(file, bytes);
        const QString message = QStringLiteral("Nie można wczytać obrazka „%1”: %2.").arg(name, cause);

        const QString folder = dir.filePath(QStringLiteral("Obrazki/Moje obrazki"));
        QVERIFY(QDir().mkpath(folder));
        Write(folder + QStringLiteral("/kot.png"), "a parent's own picture");
        AddedPictures added = AddPictures(folder, {file});
        QVERIFY(added.Written.isEmpty());
        QCOMPARE(added.Failures, QStringList{message});
        QCOMPARE(Listing(folder), QStringList{"kot.png"});

        const QString library = dir.filePath(QStringLiteral("nowa/Obrazki"));
        added = AddPictures(library + QStringLiteral("/Moje obrazki"), {file});
        QCOMPARE(added.Failures, QStringList{message});
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nowa"))));
    }

    // A worker that crashes costs its file one message; the files after it
    // are still added, the library's own formats in the program itself.
    void crashedWorkerCostsOneFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("Obrazki/Moje obrazki"));
        Write(dir.filePath(QStringLiteral("strony.pdf")), HousePdf(2));
        Write(dir.filePath(QStringLiteral("kot.png")), PngOf(House(true)));
        qputenv("BARWIKI_WORKER_PROBE", "crash");
        const AddedPictures added =
            AddPictures(folder, {dir.filePath(QStringLiteral("strony.pdf")), dir.filePath(QStringLiteral("kot.png"))});
        qunsetenv("BARWIKI_WORKER_PROBE");
        QCOMPARE(added.Failures, QStringList{"Nie można wczytać obrazka „strony.pdf”: plik jest uszkodzony albo "
                                             "zbyt złożony."});
        QCOMPARE(added.Written, QStringList{"kot.png"});
        QCOMPARE(Listing(folder), QStringList{"kot.png"});
    }

    void folderThatCannotBeMade()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Write(dir.filePath(QStringLiteral("Obrazki")), "a file where the library should be");
        Write(dir.filePath(QStringLiteral("kot.png")), PngOf(House(true)));
        const AddedPictures added = AddPictures(dir.filePath(QStringLiteral("Obrazki/Moje obrazki")),
                                                {dir.filePath(QStringLiteral("kot.png"))});
        QVERIFY(added.Written.isEmpty());
        QCOMPARE(added.Failures,
                 QStringList{"Nie można dodać obrazka „kot.png”: nie można utworzyć folderu „Moje obrazki” "
                             "(w ścieżce jest plik zamiast folderu)."});
    }

    // A document whose pages do not all fit on the disk leaves none of them.
    void allPagesOrNone()
    {
        FullDisk disk;
        SKIP_WITHOUT_FULL_DISK(disk);
        QTemporaryDir sources;
        QVERIFY(sources.isValid());
        const QString pdf = sources.filePath(QStringLiteral("książeczka.pdf"));
        Write(pdf, HousePdf(12));
        // Room for a page or two, not for twelve.
        Write(disk.filePath(QStringLiteral("zapas")), QByteArray(8192, 'x'));
        disk.fill();
        QVERIFY(QFile::remove(disk.filePath(QStringLiteral("zapas"))));
        const QStringList before = Listing(disk.path());

        const AddedPictures added = AddPictures(disk.path(), {pdf});
        QVERIFY(added.Written.isEmpty());
        QCOMPARE(added.Failures,
                 QStringList{"Nie można dodać obrazka „książeczka.pdf”: brak miejsca na dysku."});
        QCOMPARE(Listing(disk.path()), before);
    }
};

QTEST_MAIN(TestAddPictures)
#include "tst_addpictures.moc"
