// Thumbnail pages drawn as they come, and the thumbnails kept between runs:
// which changes to a picture file make its kept thumbnail unusable, what a
// damaged or unwritable cache costs, the cap, the order the cells appear in,
// and cancelling a page half-way.

#include "browser/ThumbnailCache.h"
#include "browser/ThumbnailField.h"
#include "browser/ThumbnailPage.h"
#include "common/BarwikiError.h"
#include "common/ProgramState.h"
#include "imaging/ImageLoaders.h"
#include "imaging/Resampler.h"
#include "library/PictureLibrary.h"
#include "tests/SameImage.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// A picture of line art on white, different for every number; BMP files of
// one size are always of one length, whatever they show.
QImage Drawing(int number, QSize size = {300, 200})
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(QColor((number * 67) % 200, (number * 29) % 200, (number * 113) % 200), 5));
    p.drawEllipse(QRect(10 + number * 7 % 60, 10, size.width() / 2, size.height() / 2));
    p.drawLine(0, size.height() - 1, size.width() - 1, number * 13 % size.height());
    return image;
}

// A grey card with a white face, standing in for the built-in one.
QImage Card()
{
    QImage card(156, 106, QImage::Format_RGB888);
    card.fill(QColor(128, 128, 128));
    QPainter(&card).fillRect(0, 0, 150, 100, Qt::white);
    return card;
}

QRect CellRect(int j) // j = 0..8
{
    return QRect((j / 3) * 165 + 3, (j % 3) * 110 + 3, 156, 106);
}

// One folder "A" of a library in a temporary program folder, and a cache
// folder beside it.
class Library
{
public:
    Library()
    {
        QVERIFY(Dir.isValid());
        State.ExeDir = Dir.path() + QLatin1Char('/');
        State.CurrentFolder = 1;
        QVERIFY(QDir().mkpath(Folder()));
    }

    QString Folder() const { return State.ExeDir + QStringLiteral("Obrazki/A/"); }
    QString CacheFolder() const { return State.ExeDir + QStringLiteral("cache/miniatury"); }
    QString Path(const QString &name) const { return Folder() + name; }

    void Picture(const QString &name, const QImage &image) const
    {
        QVERIFY2(image.save(Path(name), name.endsWith(QLatin1String(".bmp")) ? "BMP" : "PNG"),
                 qPrintable(name));
    }

    void File(const QString &name, const QByteArray &content) const
    {
        QFile file(Path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }

    // Lists the folder into FileList, as opening it does.
    void Open()
    {
        ScanLibrary(State);
        State.CurrentFolder = 1;
        ReadFileList(State, QStringLiteral("A"));
    }

    // The page as the test expects it: the card and the picture stretched to
    // 146 x 97 with the thumbnail filter in every cell whose picture loads,
    // white where it does not.
    QImage Expected(int start = 0) const
    {
        QImage field = NewThumbnailField();
        QPainter p(&field);
        for (int j = 0; j < 9 && start + j < State.FileList.size(); ++j) {
            QImage picture, thumbnail;
            try {
                LoadPictureFile(Path(State.FileList[start + j]), picture);
            } catch (const BarwikiError &) {
                continue;
            }
            ResampleTo(146, 97, 5, 5.0f, picture, thumbnail);
            p.drawImage(CellRect(j).topLeft(), Card());
            p.drawImage(CellRect(j).topLeft() + QPoint(2, 2), thumbnail);
        }
        return field;
    }

    QTemporaryDir Dir;
    ProgramState State;
};

// Which cells of a drawn page came from the cache: "y" or "n" for each.
QString FromCache(const PageDrawing &page)
{
    QString marks;
    for (const PageCell &cell : page.Cells)
        marks += cell.FromCache ? u'y' : u'n';
    return marks;
}

// The exact times of a file, to put back after changing it.
struct timespec ModificationTime(const QString &path)
{
    struct stat info {};
    stat(QFile::encodeName(path).constData(), &info);
    return info.st_mtim;
}

void SetModificationTime(const QString &path, struct timespec time)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, time};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

class TestThumbnails : public QObject
{
    Q_OBJECT

private slots:
    // A kept thumbnail is used only while the picture file is the very one
    // it was made from; anything wrong with the cache costs only speed.
    void cacheKeys_data();
    void cacheKeys();
    // A full cache loses the entries used longest ago, and nothing else.
    void cacheKeepsToItsCap();
    // Cells appear in cell order, each once, the rest still white, and the
    // finished page is the page drawn all at once, on any number of threads.
    void progressiveDrawing_data();
    void progressiveDrawing();
    // A page found whole in the cache is drawn without opening a picture.
    void cachedPageDrawnWithoutPictures();
    // A pipe or a device in place of a cache entry is passed over at once,
    // as a damaged entry is, and the picture's thumbnail made and kept again.
    void cacheEntryNotAFile_data();
    void cacheEntryNotAFile();
    // A cancelled page draws nothing more and begins no more pictures; its
    // threads stop after the picture they were on.
    void cancelMidPage_data();
    void cancelMidPage();
};

void TestThumbnails::cacheKeys_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("fromCache");   // cells 1 to 3 of the page drawn again
    QTest::newRow("nothing") << "nothing" << "yyy";
    QTest::newRow("size changed, time kept") << "size" << "yny";
    QTest::newRow("time changed, content kept") << "time" << "yny";
    QTest::newRow("same name and size, new content, time kept") << "content" << "yny";
    QTest::newRow("replaced by another file, time kept") << "replaced" << "yny";
    QTest::newRow("damaged entry") << "damaged entry" << "yny";
    QTest::newRow("entry cut short") << "short entry" << "yny";
    QTest::newRow("entry of an older recipe") << "recipe" << "nnn";
    QTest::newRow("cache folder cannot be made") << "unwritable" << "nnn";
}

void TestThumbnails::cacheKeys()
{
    QFETCH(QString, change);
    QFETCH(QString, fromCache);
    Library library;
    for (int n = 1; n <= 3; ++n)
        library.Picture(QStringLiteral("p%1.bmp").arg(n), Drawing(n));
    library.Open();
    if (change == QLatin1String("unwritable")) {
        // A file where the cache folder would be made.
        QVERIFY(QDir().mkpath(library.State.ExeDir + QStringLiteral("cache")));
        QFile blocker(library.CacheFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    auto cache = std::make_shared<ThumbnailCache>(library.CacheFolder());
    QImage first = NewThumbnailField();
    QCOMPARE(FromCache(DrawPage(first, Card(), library.State, 0, 1, cache)), QStringLiteral("nnn"));
    QVERIFY(SameImage(first, library.Expected()));

    const QString p2 = library.Path(QStringLiteral("p2.bmp"));
    const struct timespec time = ModificationTime(p2);
    const QString entry = cache->EntryPath(cache->KeyOf(p2));
    if (change == QLatin1String("size")) {
        library.Picture(QStringLiteral("p2.bmp"), Drawing(2, {302, 200}));
        SetModificationTime(p2, time);
    } else if (change == QLatin1String("time")) {
        SetModificationTime(p2, {time.tv_sec + 1, time.tv_nsec});
    } else if (change == QLatin1String("content")) {
        const qint64 size = QFileInfo(p2).size();
        library.Picture(QStringLiteral("p2.bmp"), Drawing(7));
        QCOMPARE(QFileInfo(p2).size(), size);
        SetModificationTime(p2, time);
    } else if (change == QLatin1String("replaced")) {
        library.Picture(QStringLiteral("new.bmp"), Drawing(8));
        SetModificationTime(library.Path(QStringLiteral("new.bmp")), time);
        QVERIFY(std::rename(QFile::encodeName(library.Path(QStringLiteral("new.bmp"))).constData(),
                            QFile::encodeName(p2).constData()) == 0);
    } else if (change == QLatin1String("damaged entry")) {
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(file.size() / 2));
        const char byte = file.read(1).at(0);
        QVERIFY(file.seek(file.size() / 2));
        file.write(QByteArray(1, char(byte ^ 0x20)));
    } else if (change == QLatin1String("short entry")) {
        QVERIFY(QFile::resize(entry, QFileInfo(entry).size() / 2));
    } else if (change == QLatin1String("recipe")) {
        cache = std::make_shared<ThumbnailCache>(library.CacheFolder(), ThumbnailCacheBytes,
                                                 ThumbnailRecipe + 1);
    }

    // Drawn again, the page is the page of the files as they are now.
    QImage again = NewThumbnailField();
    const PageDrawing page = DrawPage(again, Card(), library.State, 0, 1, cache);
    QCOMPARE(FromCache(page), fromCache);
    QVERIFY(page.ErrorMessage().isEmpty());
    QVERIFY(SameImage(again, library.Expected()));
    if (change == QLatin1String("nothing"))
        QVERIFY(SameImage(again, first));

    // What was made again is kept again, where the cache can be written.
    QImage third = NewThumbnailField();
    const QString expectedThird = change == QLatin1String("unwritable") ? "nnn" : "yyy";
    QCOMPARE(FromCache(DrawPage(third, Card(), library.State, 0, 1, cache)), expectedThird);
    QVERIFY(SameImage(third, library.Expected()));
}

void TestThumbnails::cacheKeepsToItsCap()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/miniatury");
    QImage thumbnail = Drawing(1, {146, 97});
    QByteArray probe = "probe";
    {
        ThumbnailCache measure(folder);
        QVERIFY(measure.Store(probe, thumbnail));
    }
    const qint64 entryBytes = QFileInfo(ThumbnailCache(folder).EntryPath(probe)).size();
    QVERIFY(QFile::remove(ThumbnailCache(folder).EntryPath(probe)));
    QFile other(folder + QStringLiteral("/notatki.txt"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write(QByteArray(int(entryBytes) * 10, 'x'));
    other.close();

    // Room for four entries; a full cache keeps three.
    ThumbnailCache cache(folder, entryBytes * 4 + entryBytes / 2);
    auto key = [](int n) { return QByteArray("key ") + QByteArray::number(n); };
    auto age = [&](int n, int secondsAgo) {
        QFile file(cache.EntryPath(key(n)));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo),
                                 QFileDevice::FileModificationTime));
    };
    for (int n = 1; n <= 4; ++n) {
        QVERIFY(cache.Store(key(n), thumbnail));
        age(n, 1000 - n);
    }
    // Entry 1, the oldest, is looked at: now 2 is the one used longest ago.
    QVERIFY(!cache.Find(key(1)).isNull());
    QVERIFY(cache.Store(key(5), thumbnail));
    QVERIFY(!cache.Find(key(1)).isNull());
    QVERIFY(cache.Find(key(2)).isNull());
    QVERIFY(cache.Find(key(3)).isNull());
    QVERIFY(!cache.Find(key(4)).isNull());
    QVERIFY(!cache.Find(key(5)).isNull());
    // Files that are not entries are never the cache's to remove.
    QVERIFY(other.exists());
}

void TestThumbnails::progressiveDrawing_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("1 thread") << 1;
    QTest::newRow("2 threads") << 2;
    QTest::newRow("3 threads") << 3;
}

void TestThumbnails::progressiveDrawing()
{
    QFETCH(int, threads);
    Library library;
    // Sizes and kinds that take different times, and one that fails.
    library.Picture(QStringLiteral("a.png"), Drawing(1, {900, 700}));
    library.Picture(QStringLiteral("b.bmp"), Drawing(2, {120, 90}));
    library.File(QStringLiteral("c.png"), "not a picture");
    library.Picture(QStringLiteral("d.png"), Drawing(4, {1200, 300}));
    library.Picture(QStringLiteral("e.bmp"), Drawing(5, {50, 400}));
    library.Picture(QStringLiteral("f.png"), Drawing(6, {640, 480}));
    library.Picture(QStringLiteral("g.png"), Drawing(7, {300, 200}));
    library.Picture(QStringLiteral("h.png"), Drawing(8, {1000, 1000}));
    library.Picture(QStringLiteral("i.bmp"), Drawing(9, {333, 222}));
    library.Picture(QStringLiteral("j.png"), Drawing(10));
    library.Open();

    QImage allAtOnce = NewThumbnailField();
    const PageDrawing reference = DrawPage(allAtOnce, Card(), library.State, 0, 1);
    QVERIFY(SameImage(allAtOnce, library.Expected()));

    // Every drawing of the page: once without a cache, then with an empty
    // one, then with all but the broken picture kept.
    auto cache = std::make_shared<ThumbnailCache>(library.CacheFolder());
    for (const bool cached : {false, true, true}) {
        QImage field = NewThumbnailField();
        ThumbnailPage page(field);
        if (cached)
            page.SetCache(cache);
        QList<int> order;
        connect(&page, &ThumbnailPage::CellDrawn, this, [&](const PageCell &cell) {
            order << cell.Index;
            // The cells after it are untouched; the ones before are final.
            for (int j = 0; j < 9; ++j) {
                const QImage now = field.copy(CellRect(j));
                const QImage white = NewThumbnailField().copy(CellRect(j));
                QVERIFY(SameImage(now, j <= cell.Index ? allAtOnce.copy(CellRect(j)) : white));
            }
        });
        QSignalSpy finished(&page, &ThumbnailPage::Finished);
        page.Start(Card(), library.State, 0, threads);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(order, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        QVERIFY(!page.Coming());
        QVERIFY(SameImage(field, allAtOnce));
        QCOMPARE(page.Drawing().ErrorMessage(), reference.ErrorMessage());
        QVERIFY(page.Drawing().ErrorMessage().contains(QStringLiteral("„c.png”")));
        QCOMPARE(page.Drawing().Cells.size(), std::size_t(9));
        for (std::size_t j = 0; j < 9; ++j) {
            QCOMPARE(page.Drawing().Cells[j].Drawn, j != 2);
            QCOMPARE(page.Drawing().Cells[j].Hint, library.State.FileList[int(j)].chopped(4));
        }
        page.WaitForThreads();
    }
}

void TestThumbnails::cachedPageDrawnWithoutPictures()
{
    Library library;
    for (int n = 1; n <= 9; ++n)
        library.Picture(QStringLiteral("p%1.png").arg(n), Drawing(n, {800, 600}));
    library.Open();
    auto cache = std::make_shared<ThumbnailCache>(library.CacheFolder());
    QImage first = NewThumbnailField();
    DrawPage(first, Card(), library.State, 0, 2, cache);

    QImage field = NewThumbnailField();
    ThumbnailPage page(field);
    page.SetCache(cache);
    QSignalSpy finished(&page, &ThumbnailPage::Finished);
    page.Start(Card(), library.State, 0, 2);
    page.Wait();
    QCOMPARE(finished.size(), 1);
    QVERIFY(!page.Coming());
    QCOMPARE(page.PicturesBegun(), 0);
    QCOMPARE(FromCache(page.Drawing()), QStringLiteral("yyyyyyyyy"));
    QVERIFY(SameImage(field, first));
    QVERIFY(SameImage(field, library.Expected()));
}

void TestThumbnails::cacheEntryNotAFile_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("link to a device") << "device";
    QTest::newRow("link to a sound entry") << "link";
}

void TestThumbnails::cacheEntryNotAFile()
{
    QFETCH(QString, entry);
    Library library;
    for (int n = 1; n <= 3; ++n)
        library.Picture(QStringLiteral("p%1.bmp").arg(n), Drawing(n));
    library.Open();
    auto cache = std::make_shared<ThumbnailCache>(library.CacheFolder());
    QImage first = NewThumbnailField();
    DrawPage(first, Card(), library.State, 0, 1, cache);

    const QString p2 = library.Path(QStringLiteral("p2.bmp"));
    const QByteArray path = QFile::encodeName(cache->EntryPath(cache->KeyOf(p2)));
    const QByteArray moved = path + ".sound";
    QCOMPARE(std::rename(path.constData(), moved.constData()), 0);
    if (entry == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (entry == QLatin1String("device"))
        QCOMPARE(::symlink("/dev/zero", path.constData()), 0);   // only ever looked at
    else
        QCOMPARE(::symlink(moved.constData(), path.constData()), 0);

    QImage again = NewThumbnailField();
    const PageDrawing page = DrawPage(again, Card(), library.State, 0, 1, cache);
    QCOMPARE(FromCache(page), QStringLiteral("yny"));
    QVERIFY(page.ErrorMessage().isEmpty());
    QVERIFY(SameImage(again, library.Expected()));
    // Kept again as a file of the cache's own.
    QImage third = NewThumbnailField();
    QCOMPARE(FromCache(DrawPage(third, Card(), library.State, 0, 1, cache)), QStringLiteral("yyy"));
    QVERIFY(QFileInfo(QFile::decodeName(path)).isFile());
    QVERIFY(!QFileInfo(QFile::decodeName(path)).isSymLink());
}

void TestThumbnails::cancelMidPage_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("1 thread") << 1;
    QTest::newRow("2 threads") << 2;
}

void TestThumbnails::cancelMidPage()
{
    QFETCH(int, threads);
    Library library;
    // The first picture small, the others large enough that the page takes a
    // while: the first cell is drawn, and the page cancelled, while most of
    // its pictures are still to be begun, also on a busy machine.
    library.Picture(QStringLiteral("p1.bmp"), Drawing(1));
    for (int n = 2; n <= 9; ++n)
        library.Picture(QStringLiteral("p%1.bmp").arg(n), Drawing(n, {1600, 1200}));
    library.Open();
    auto cache = std::make_shared<ThumbnailCache>(library.CacheFolder());

    QImage field = NewThumbnailField();
    ThumbnailPage page(field);
    page.SetCache(cache);
    int drawn = 0;
    int begunAtCancel = -1;
    connect(&page, &ThumbnailPage::CellDrawn, this, [&](const PageCell &) {
        ++drawn;
        if (begunAtCancel < 0) {
            page.Cancel();
            begunAtCancel = page.PicturesBegun();
        }
    });
    QSignalSpy finished(&page, &ThumbnailPage::Finished);
    page.Start(Card(), library.State, 0, threads);
    // Start draws the cells that are ready before it returns: on a busy
    // machine the small first picture may be, and the page is then cancelled
    // already.
    QVERIFY(page.Coming() || begunAtCancel >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(begunAtCancel >= 0, 30000);
    QVERIFY(!page.Coming());
    // The threads stop after the pictures they were on, without making the rest.
    QTRY_COMPARE_WITH_TIMEOUT(page.BusyThreads(), 0, 30000);
    QVERIFY(begunAtCancel < 9);
    // No picture begun after the cancel.
    QVERIFY(page.PicturesBegun() <= begunAtCancel);
    QTest::qWait(100);
    QCOMPARE(drawn, 1);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(page.Drawing().Cells.size(), std::size_t(1));
    QVERIFY(SameImage(field.copy(CellRect(0)), library.Expected().copy(CellRect(0))));
    for (int j = 1; j < 9; ++j)
        QVERIFY(SameImage(field.copy(CellRect(j)), NewThumbnailField().copy(CellRect(j))));

    // What was made before the cancel is kept; the next page begins the rest.
    QImage again = NewThumbnailField();
    const PageDrawing whole = DrawPage(again, Card(), library.State, 0, threads, cache);
    QCOMPARE(whole.Cells.size(), std::size_t(9));
    QVERIFY(whole.Cells[0].FromCache);
    QVERIFY(SameImage(again, library.Expected()));
}

QTEST_GUILESS_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
