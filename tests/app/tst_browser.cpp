// The thumbnail browser and the folder icon chooser, driven with real mouse
// events on the real controls over a small library built by the test.

#include "app/UGlowny.h"
#include "app/UMiniatury.h"
#include "browser/ThumbnailCache.h"
#include "browser/ThumbnailField.h"
#include "browser/ThumbnailPage.h"
#include "common/BarwikiError.h"
#include "common/Texts.h"
#include "imaging/ImageLoaders.h"
#include "imaging/Resampler.h"
#include "layout/ArtworkNames.h"
#include "layout/Layout.h"
#include "library/PictureLibrary.h"
#include "tests/ChildPeakMemory.h"
#include "tests/SameImage.h"
#include "tests/TestErrorBoxes.h"
#include "tools/samples/GifWriter.h"
#include "widgets/Controls.h"
#include "widgets/ErrorBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(Qt::MouseButtons)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace B = Layout::Browser;

namespace {

// A picture of one colour, distinct for every number.
QImage Plain(int number, QSize size = {30, 20})
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor((number * 37) % 256, (number * 91 + 40) % 256, (number * 53 + 90) % 256));
    return image;
}

// A program folder in a temporary directory with its Obrazki library.
class Library
{
public:
    Library() { QVERIFY(Dir.isValid()); }

    QString ExeDir() const { return Dir.path() + QLatin1Char('/'); }
    QString Root() const { return ExeDir() + QStringLiteral("Obrazki/"); }

    void Folder(const QString &name) const { QVERIFY(QDir().mkpath(Root() + name)); }

    // Pictures "p01.png" .. in a new folder, picture n of the plain colour n.
    void FolderOf(const QString &name, int pictures) const
    {
        Folder(name);
        for (int n = 1; n <= pictures; ++n)
            Picture(name + QStringLiteral("/p%1.png").arg(n, 2, 10, QLatin1Char('0')), Plain(n));
    }

    void Picture(const QString &relative, const QImage &image) const
    {
        const QString path = Root() + relative;
        if (path.endsWith(QLatin1String(".gif"))) {
            File(relative, EncodeBlackWhiteGif(image));
            return;
        }
        QVERIFY2(image.save(path, path.endsWith(QLatin1String(".bmp")) ? "BMP" : "PNG"),
                 qPrintable(path));
    }

    void File(const QString &relative, const QByteArray &content) const
    {
        QFile file(Root() + relative);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        file.write(content);
    }

    QByteArray Read(const QString &relative) const
    {
        QFile file(Root() + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir Dir;
};

// The browser as the program sets it up at start-up, over a library.
struct Browser
{
    ProgramState State;
    TFMiniatury Window;
    QList<int> Chosen;   // the picture of each choice the browser reported
    // What the browser's owner does with a choice: by default what the main
    // window does to the state, then the browser closes.
    std::function<void(int)> Owner = [this](int n) {
        State.CurrentPicture = n;
        Window.accept();
    };

    explicit Browser(const Library &library) : Window(State)
    {
        State.ExeDir = library.ExeDir();
        State.CurrentFolder = 1;
        ScanLibrary(State);
        State.CurrentPicture = -1;
        Window.DrawFolderIcons();
        Window.SetArtworkOrigin(QPoint(40, 30));
        // Thumbnails are kept beside the library, never in the user's cache.
        Window.SetThumbnailCache(std::make_shared<ThumbnailCache>(library.ExeDir() + QStringLiteral("cache")));
        QObject::connect(&Window, &TFMiniatury::PictureChosen, &Window, [this](int n) {
            Chosen << n;
            Guarded(&Window, [&] { Owner(n); });
        });
        Window.show();
    }
    ~Browser() { Window.hide(); }

    QString PicturePath(int index) const
    {
        return LibraryRoot(State) + State.FolderList[State.CurrentFolder - 1] + QLatin1Char('/')
               + State.FileList[index];
    }
};

// A press (and its release) with every part of the state given.
void Press(QWidget *widget, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers, QPoint point = {5, 5},
           QEvent::Type type = QEvent::MouseButtonPress)
{
    const QPointF local(point), global(widget->mapToGlobal(point));
    QMouseEvent press(type, local, global, button, buttons, modifiers);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, buttons & ~button,
                        modifiers);
    QApplication::sendEvent(widget, &release);
}

// Waits until the page coming, if any, is drawn whole.
void Settle(Browser &b)
{
    QTRY_VERIFY_WITH_TIMEOUT(!b.Window.PageComing(), 30000);
}

// A press on a folder button, and the page it opened drawn whole.
void PressFolder(Browser &b, int n, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Press(b.Window.ImBut[std::size_t(n - 1)], Qt::LeftButton, Qt::LeftButton, modifiers);
    Settle(b);
}

// A click on an arrow, and the page it turned to drawn whole.
void Click(Browser &b, QWidget *arrow)
{
    QTest::mouseClick(arrow, Qt::LeftButton);
    Settle(b);
}

bool AllWhite(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
        }
    }
    return true;
}

// A PNG file with its later pixel-data chunks left out, every chunk whole.
QByteArray WithoutLastIdatChunks(const QByteArray &png)
{
    QByteArray out = png.left(8);
    qsizetype pos = 8;
    int idat = 0;
    QList<QByteArray> chunks;
    while (pos + 12 <= png.size()) {
        const auto *u = reinterpret_cast<const uchar *>(png.constData() + pos);
        const qsizetype length = (qsizetype(u[0]) << 24) | (u[1] << 16) | (u[2] << 8) | u[3];
        chunks << png.mid(pos, length + 12);
        idat += chunks.last().mid(4, 4) == "IDAT";
        pos += length + 12;
    }
    int kept = 0;
    for (const QByteArray &chunk : chunks) {
        if (chunk.mid(4, 4) == "IDAT" && ++kept > std::max(1, idat / 2))
            continue;
        out += chunk;
    }
    return out;
}

QImage Resource(const char *name)
{
    QImage image;
    LoadResourceImage(QString::fromLatin1(name), image);
    return image;
}

// What cell k shows for a picture file: the card at the
// corner, the picture stretched by the Lanczos filter at corner + (2, 2).
QImage ExpectedThumbnail(const QString &path)
{
    QImage picture, thumbnail;
    LoadPictureFile(path, picture);
    ResampleTo(146, 97, 5, 5.0f, picture, thumbnail);
    return thumbnail;
}

QImage CellThumbnail(const QImage &field, int k)
{
    return field.copy(QRect(B::CellCorner(k) + QPoint(2, 2), QSize(146, 97)));
}

QImage CellCard(const QImage &field, int k)
{
    return field.copy(QRect(B::CellCorner(k), B::CardSize));
}

QStringList VisibleHotspots(const Browser &b)
{
    QStringList shown;
    for (Hotspot *h : b.Window.LMini) {
        if (h->isVisible())
            shown << h->objectName() + QLatin1Char('=') + h->toolTip();
    }
    return shown;
}

QStringList ExpectedHotspots(int first, int count)
{
    QStringList shown;
    for (int j = 0; j < count; ++j)
        shown << QStringLiteral("LMini%1=p%2").arg(j + 1).arg(first + j + 1, 2, 10, QLatin1Char('0'));
    return shown;
}

// The field holding one of its texts, drawn from the test's own copy of the
// texts, in the field's face, green, from x = 30.
QImage ReferenceField(bool clown, const QList<QPair<int, QString>> &lines)
{
    QImage field = NewThumbnailField();
    if (clown) {
        QPainter(&field).drawImage(QPoint(260, 20), Resource(ArtworkNames::Klown));
    }
    QPainter p(&field);
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setPointSize(8);
    p.setFont(font);
    p.setPen(QColor(0, 128, 0));
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    for (const auto &[y, text] : lines)
        p.drawText(QRect(30, y, 460, 330 - y), Qt::AlignLeft | Qt::AlignTop, text);
    return field;
}

} // namespace

class TestBrowser : public QObject
{
    Q_OBJECT

    QStringList Errors;
    RecordErrorBoxes Recorder{Errors};

    // Takes the errors shown so far; cleanup() fails on any left unclaimed.
    QStringList TakeErrors() { return std::exchange(Errors, {}); }

    // Windows made without a cache of their own keep thumbnails under here.
    QTemporaryDir UserCache;

private slots:
    void initTestCase()
    {
        QVERIFY(UserCache.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(UserCache.path()));
    }
    void init() { Errors.clear(); }
    void cleanup() { QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n'))); }

    // Every control at its place with its parent, cursor and hint.
    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("hand");
        QTest::addColumn<QString>("hint");
        auto row = [](const char *name, const char *parent, QRect rect, bool hand = false,
                      const QString &hint = {}) {
            QTest::newRow(name) << name << parent << rect << hand << hint;
        };
        row("PPodTlo", "FMiniatury", {0, 0, 607, 458});
        row("ImTlo", "PPodTlo", {0, 0, 607, 458});
        row("PPodMiniatury", "PPodTlo", {85, 45, 490, 330});
        row("ImMiniatury", "PPodMiniatury", {0, 0, 490, 330});
        row("LMini1", "PPodMiniatury", {3, 3, 150, 100}, true);
        row("LMini3", "PPodMiniatury", {3, 223, 150, 100}, true);
        row("LMini5", "PPodMiniatury", {168, 113, 150, 100}, true);
        row("LMini7", "PPodMiniatury", {333, 3, 150, 100}, true);
        row("LMini9", "PPodMiniatury", {333, 223, 150, 100}, true);
        const int tops[] = {39, 95, 151, 208, 263, 319, 375};
        for (int n = 1; n <= 7; ++n) {
            const QByteArray panel = "PBut" + QByteArray::number(n);
            const QByteArray image = "ImBut" + QByteArray::number(n);
            QTest::newRow(panel) << QString(panel) << "PPodTlo" << QRect(12, tops[n - 1], 44, 44)
                                 << false << QString();
            // The folder name replaces "Folder" only once DrawFolderIcons
            // runs; this library has no folders.
            QTest::newRow(image) << QString(image) << QString(panel) << QRect(0, 0, 44, 44) << true
                                 << QStringLiteral("Folder");
        }
        row("PButWstecz", "PPodTlo", {488, 386, 29, 29});
        row("ImButWstecz", "PButWstecz", {0, 0, 29, 29}, true, QStringLiteral("Poprzednie obrazki"));
        row("PButDalej", "PPodTlo", {536, 386, 29, 29});
        row("ImButDalej", "PButDalej", {0, 0, 29, 29}, true, QStringLiteral("Następne obrazki"));
        row("PPodClose", "PPodTlo", {88, 384, 29, 29});
        row("ImClose", "PPodClose", {0, 0, 29, 29}, true, QStringLiteral("Zamknij to okno"));
        row("PWyborMiniatury", "PPodTlo", {77, 49, 352, 132});
        row("ImWyborMiniatury", "PWyborMiniatury", {0, 0, 352, 132});
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, rect);
        QFETCH(bool, hand);
        QFETCH(QString, hint);
        ProgramState state;
        TFMiniatury window(state);
        QWidget *control = window.findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->geometry(), rect);
        QCOMPARE(control->cursor().shape(), hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QCOMPARE(control->toolTip(), hint);
    }

    void windowAndStacking()
    {
        ProgramState state;
        TFMiniatury window(state);
        QCOMPARE(window.size(), QSize(607, 458));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window.ImTlo->image().size(), QSize(607, 458));
        QCOMPARE(window.ImButWstecz->image().size(), QSize(29, 29));
        QVERIFY(SameImage(window.ImClose->image(), window.ImButWstecz->image()));
        QVERIFY(SameImage(window.ImWyborMiniatury->image(), Resource(ArtworkNames::IkonyFolder)));
        // Hotspots start hidden; so does the chooser.
        for (Hotspot *h : window.LMini)
            QVERIFY(h->isHidden());
        QVERIFY(window.PWyborMiniatury->isHidden());

        // Later siblings lie on top: the chooser above the thumbnail panel
        // and the close button, PBut4 created last of all.
        const QObjectList order = window.PPodTlo->children();
        QCOMPARE(order.last(), window.PBut[3]);
        const qsizetype chooser = order.indexOf(window.PWyborMiniatury);
        QVERIFY(chooser > order.indexOf(window.PPodMiniatury));
        QVERIFY(chooser > order.indexOf(window.PPodClose));
        QVERIFY(order.indexOf(window.PBut[4]) < chooser);
        QVERIFY(order.indexOf(window.ImTlo) < order.indexOf(window.PPodMiniatury));
    }

    // Shown modally by exec(); the close button ends the showing.
    void modalShowing()
    {
        Library library;
        library.FolderOf(QStringLiteral("A"), 1);
        Browser b(library);
        b.Window.hide();
        bool wasModal = false;
        QTimer::singleShot(0, &b.Window, [&] {
            wasModal = QApplication::activeModalWidget() == &b.Window;
            QTest::mouseClick(b.Window.ImClose, Qt::LeftButton);
        });
        b.Window.exec();
        QVERIFY(wasModal);
        QVERIFY(!b.Window.isVisible());
    }

    // The page of a folder and its arrows, turned with real clicks.
    void paging_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("turns");
        QTest::addColumn<int>("cells");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("9: one page") << 9 << 0 << 9 << false << false;
        QTest::newRow("10: first page") << 10 << 0 << 9 << false << true;
        QTest::newRow("10: second page") << 10 << 1 << 1 << true << false;
        QTest::newRow("18: second page") << 18 << 1 << 9 << true << false;
        QTest::newRow("19: second page") << 19 << 1 << 9 << true << true;
        QTest::newRow("19: third page") << 19 << 2 << 1 << true << false;
    }
    void paging()
    {
        QFETCH(int, pictures);
        QFETCH(int, turns);
        QFETCH(int, cells);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        Library library;
        library.FolderOf(QStringLiteral("A"), pictures);
        Browser b(library);
        PressFolder(b, 1);
        for (int t = 0; t < turns; ++t)
            Click(b, b.Window.ImButDalej);

        const int start = 9 * turns;
        QCOMPARE(b.State.PageStart, start);
        QCOMPARE(VisibleHotspots(b), ExpectedHotspots(start, cells));
        QCOMPARE(b.Window.PButWstecz->isVisible(), previous);
        QCOMPARE(b.Window.PButDalej->isVisible(), next);
        const QImage &field = b.Window.Field();
        const QImage card = Resource(ArtworkNames::PodMiniature);
        for (int k = 1; k <= 9; ++k) {
            if (k <= cells) {
                QVERIFY2(SameImage(CellThumbnail(field, k), ExpectedThumbnail(b.PicturePath(start + k - 1))),
                         qPrintable(QString::number(k)));
                // The card's shadow strips around the thumbnail.
                QVERIFY(SameImage(CellCard(field, k).copy(148, 0, 8, 106), card.copy(148, 0, 8, 106)));
                QVERIFY(SameImage(CellCard(field, k).copy(0, 99, 156, 7), card.copy(0, 99, 156, 7)));
            } else {
                QVERIFY(AllWhite(CellCard(field, k)));
            }
        }
        // Going back draws the first page again.
        if (turns == 1) {
            Click(b, b.Window.ImButWstecz);
            QCOMPARE(b.State.PageStart, 0);
            QCOMPARE(VisibleHotspots(b), ExpectedHotspots(0, 9));
            QVERIFY(!b.Window.PButWstecz->isVisible());
            QVERIFY(b.Window.PButDalej->isVisible());
        }
    }

    // The drawn page does not depend on how many threads loaded it.
    void pageIsTheSameOnAnyNumberOfThreads()
    {
        Library library;
        library.Folder(QStringLiteral("A"));
        library.Picture(QStringLiteral("A/a.png"), Plain(1, {640, 480}));
        library.Picture(QStringLiteral("A/b.gif"), Plain(0, {200, 100}));
        library.Picture(QStringLiteral("A/c.bmp"), Plain(3, {90, 300}));
        library.File(QStringLiteral("A/d.png"), "not a picture");
        library.Picture(QStringLiteral("A/e.png"), Plain(5, {641, 480}));
        library.Picture(QStringLiteral("A/f.png"), Plain(6, {640, 480}));
        ProgramState state;
        state.ExeDir = library.ExeDir();
        ScanLibrary(state);
        state.CurrentFolder = 1;
        ReadFileList(state, state.FolderList[0]);
        const QImage card = Resource(ArtworkNames::PodMiniature);

        QImage one = NewThumbnailField();
        const PageDrawing alone = DrawPage(one, card, state, 0, 1);
        for (int threads : {2, 3, 9}) {
            QImage many = NewThumbnailField();
            const PageDrawing shared = DrawPage(many, card, state, 0, threads);
            QVERIFY(SameImage(one, many));
            QCOMPARE(shared.ErrorMessage(), alone.ErrorMessage());
        }
        QCOMPARE(alone.Cells.size(), std::size_t(6));
        QVERIFY(!alone.Cells[3].Drawn);
        QVERIFY(alone.ErrorMessage().contains(QStringLiteral("„d.png”")));
    }

    // Nine large pictures on nine threads decode within the page's memory
    // budget, not all at once: 16-bit 4000 x 4000 pictures (48 MB as 24-bit
    // bitmaps, and Qt's reader once took 128 MB more for each) would
    // otherwise need well over a gigabyte together.
    void largePicturesDecodeWithinThePageBudget()
    {
        if (MemoryIsInstrumented)
            QSKIP("the sanitizers change what memory costs");
        Library library;
        library.Folder(QStringLiteral("A"));
        {
            QImage deep(4000, 4000, QImage::Format_RGBX64);
            for (int y = 0; y < deep.height(); ++y) {
                auto *line = reinterpret_cast<QRgba64 *>(deep.scanLine(y));
                for (int x = 0; x < deep.width(); ++x)
                    line[x] = QRgba64::fromRgba64(quint16(y * 16), quint16(x * 16), 40000, 65535);
            }
            QImageWriter writer(library.Root() + QStringLiteral("A/1.png"), "png");
            writer.setQuality(80);
            QVERIFY2(writer.write(deep), qPrintable(writer.errorString()));
        }
        for (int n = 2; n <= 9; ++n)
            QVERIFY(QFile::copy(library.Root() + QStringLiteral("A/1.png"),
                                library.Root() + QStringLiteral("A/%1.png").arg(n)));
        ProgramState state;
        state.ExeDir = library.ExeDir();
        ScanLibrary(state);
        state.CurrentFolder = 1;
        ReadFileList(state, state.FolderList[0]);
        const QImage card = Resource(ArtworkNames::PodMiniature);

        const qint64 growth = PeakGrowthInChild([&] {
            QImage field = NewThumbnailField();
            const PageDrawing page = DrawPage(field, card, state, 0, 9);
            if (page.Cells.size() != 9 || !page.ErrorMessage().isEmpty())
                throw std::runtime_error("page not drawn");
        });
        QVERIFY2(growth > 0, "the page was not drawn");
        QVERIFY2(growth < PageLoadBudget,
                 qPrintable(QStringLiteral("%1 MB for a page").arg(growth >> 20)));
    }

    // Pictures decoded into the bitmaps of the one before give the bytes of
    // a fresh load, whatever came before: other sizes, other formats, a
    // failure.
    void reusedDecodeBuffers()
    {
        Library library;
        library.Folder(QStringLiteral("A"));
        QImage lines(500, 400, QImage::Format_RGB888);
        lines.fill(Qt::white);
        QPainter(&lines).drawEllipse(50, 50, 300, 200);
        QImage alpha(500, 400, QImage::Format_ARGB32);
        alpha.fill(qRgba(200, 10, 10, 100));
        const QList<QPair<QString, QImage>> files{
            {QStringLiteral("1.png"), lines},
            {QStringLiteral("2.png"), Plain(2, {500, 400})},
            {QStringLiteral("3.png"), alpha},
            {QStringLiteral("4.gif"), lines},
            {QStringLiteral("5.png"), Plain(5, {500, 400}).convertToFormat(QImage::Format_Grayscale8)},
            {QStringLiteral("6.bmp"), Plain(6, {500, 400})},
            {QStringLiteral("7.png"), Plain(7, {20, 10})},
        };
        for (const auto &[name, image] : files)
            library.Picture(QStringLiteral("A/") + name, image);
        library.File(QStringLiteral("A/bad.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + "broken");
        // Whole chunks, but the pixel data stops half-way: rows that are never
        // decoded must not show the picture decoded before.
        QImage noise(500, 400, QImage::Format_RGB888);
        std::uint32_t seed = 1;
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width() * 3; ++x) {
                seed = seed * 1664525u + 1013904223u;
                noise.scanLine(y)[x] = uchar(seed >> 24);
            }
        }
        QVERIFY(noise.save(library.Root() + QStringLiteral("A/noise.png")));
        library.File(QStringLiteral("A/short.png"), WithoutLastIdatChunks(library.Read(QStringLiteral("A/noise.png"))));

        PictureBuffers buffers;
        QStringList order{"1.png", "2.png", "bad.png", "1.png", "3.png", "2.png", "short.png", "noise.png",
                          "4.gif", "5.png", "2.png", "6.bmp", "7.png", "1.png"};
        for (const QString &name : order) {
            const QString path = library.Root() + QStringLiteral("A/") + name;
            QImage fresh;
            bool freshFailed = false, reusedFailed = false;
            try {
                LoadPictureFile(path, fresh);
            } catch (const BarwikiError &) {
                freshFailed = true;
            }
            try {
                LoadPictureFile(path, buffers);
            } catch (const BarwikiError &) {
                reusedFailed = true;
            }
            QCOMPARE(reusedFailed, freshFailed);
            if (!freshFailed)
                QVERIFY2(SameImage(buffers.Picture, fresh), qPrintable(name));
            // What the buffers keep is a 24-bit picture, or nothing after a
            // failure that let the last one go.
            if (!buffers.Picture.isNull() || !reusedFailed)
                QCOMPARE(buffers.Picture.format(), QImage::Format_RGB888);
        }
    }

    // Hotspot k on the page that starts at 9 chooses picture 9 + k.
    void choosingAPicture()
    {
        Library library;
        library.FolderOf(QStringLiteral("A"), 18);
        Browser b(library);
        PressFolder(b, 1);
        Click(b, b.Window.ImButDalej);
        PressFolder(b, 1, Qt::AltModifier);
        QVERIFY(b.Window.PWyborMiniatury->isVisible());
        // The chooser covers hotspot 4's cell; press it where it is not.
        QTest::mouseClick(b.Window.LMini[3], Qt::LeftButton, {}, QPoint(140, 90));
        QCOMPARE(b.Chosen, QList<int>{13});
        QCOMPARE(b.State.CurrentPicture, 13);
        QCOMPARE(b.State.FileList[12], QStringLiteral("p13.png"));
        QVERIFY(b.Window.PWyborMiniatury->isHidden());
        QVERIFY(!b.Window.isVisible());
    }

    // A chosen picture that cannot be put on the canvas leaves the choice as
    // it was, the browser open and one error.
    void chosenPictureFails()
    {
        Library library;
        library.FolderOf(QStringLiteral("A"), 5);
        Browser b(library);
        b.State.CurrentPicture = 2;
        PressFolder(b, 1);
        b.Owner = [](int) {
            throw BarwikiError(QStringLiteral("Nie można wczytać obrazka „p03.png”: plik jest uszkodzony."));
        };
        QTest::mouseClick(b.Window.LMini[2], Qt::LeftButton);
        QCOMPARE(TakeErrors(),
                 QStringList{QStringLiteral("Nie można wczytać obrazka „p03.png”: plik jest uszkodzony.")});
        QCOMPARE(b.State.CurrentPicture, 2);
        QVERIFY(b.Window.isVisible());
        QCOMPARE(VisibleHotspots(b), ExpectedHotspots(0, 5));
    }

    // Only Alt with the left button alone opens the chooser; every other
    // press opens the folder.
    void folderPress_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::MouseButtons>("buttons");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<bool>("chooser");
        const Qt::MouseButton L = Qt::LeftButton, R = Qt::RightButton, M = Qt::MiddleButton;
        const Qt::KeyboardModifiers alt = Qt::AltModifier;
        QTest::newRow("Alt+left") << L << Qt::MouseButtons(L) << alt << false << true;
        QTest::newRow("left") << L << Qt::MouseButtons(L) << Qt::KeyboardModifiers() << false << false;
        QTest::newRow("right") << R << Qt::MouseButtons(R) << Qt::KeyboardModifiers() << false << false;
        QTest::newRow("middle") << M << Qt::MouseButtons(M) << Qt::KeyboardModifiers() << false << false;
        QTest::newRow("Alt+right") << R << Qt::MouseButtons(R) << alt << false << false;
        QTest::newRow("Ctrl+left") << L << Qt::MouseButtons(L) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << false;
        QTest::newRow("Shift+left") << L << Qt::MouseButtons(L) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << false;
        QTest::newRow("Ctrl+Alt+left") << L << Qt::MouseButtons(L) << (alt | Qt::ControlModifier) << false << false;
        QTest::newRow("Shift+Alt+left") << L << Qt::MouseButtons(L) << (alt | Qt::ShiftModifier) << false << false;
        QTest::newRow("Alt+left, right held") << L << (L | R) << alt << false << false;
        QTest::newRow("Alt+left, second press of a double click") << L << Qt::MouseButtons(L) << alt << true << false;
    }
    void folderPress()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::MouseButtons, buttons);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, doubleClick);
        QFETCH(bool, chooser);
        Library library;
        library.FolderOf(QStringLiteral("A"), 3);
        library.FolderOf(QStringLiteral("B"), 2);
        Browser b(library);
        Press(b.Window.ImBut[1], button, buttons, modifiers, {5, 5},
              doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress);
        Settle(b);
        QCOMPARE(b.Window.PWyborMiniatury->isVisible(), chooser);
        if (chooser) {
            QCOMPARE(b.Window.ChooserFolder, 2);
            QCOMPARE(b.State.CurrentFolder, 1);
            QVERIFY(b.State.FileList.isEmpty());
            QVERIFY(VisibleHotspots(b).isEmpty());
        } else {
            QCOMPARE(b.State.CurrentFolder, 2);
            QCOMPARE(VisibleHotspots(b), ExpectedHotspots(0, 2));
        }
    }

    void folderButtons_data()
    {
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("buttons");
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("seven") << 7 << 7;
        QTest::newRow("eight") << 8 << 7;
    }
    void folderButtons()
    {
        QFETCH(int, folders);
        QFETCH(int, buttons);
        Library library;
        for (int f = 1; f <= folders; ++f)
            library.Folder(QStringLiteral("Folder %1").arg(f));
        library.File(QStringLiteral("Folder 2/Ico.dat"), "24\r\n");
        Browser b(library);
        const QImage sheet = Resource(ArtworkNames::IkonyFolder);
        for (int n = 1; n <= 7; ++n) {
            QCOMPARE(b.Window.PBut[std::size_t(n - 1)]->isVisible(), n <= buttons);
            if (n > buttons)
                continue;
            QCOMPARE(b.Window.ImBut[std::size_t(n - 1)]->toolTip(), QStringLiteral("Folder %1").arg(n));
            const int icon = n == 2 ? 24 : n;
            QVERIFY(SameImage(b.Window.ImBut[std::size_t(n - 1)]->image(),
                              sheet.copy(Layout::IconSheet::IconRect(icon))));
        }
        // The start screen; no folder has been opened, so no arrows.
        QVERIFY(!b.Window.PButWstecz->isVisible());
        QVERIFY(!b.Window.PButDalej->isVisible());
        QVERIFY(VisibleHotspots(b).isEmpty());
        // The folder column pages only when the buttons cannot hold every folder.
        QVERIFY(!b.Window.PButFolderUp->isVisible());
        QCOMPARE(b.Window.PButFolderDown->isVisible(), folders > 7);
    }

    // A library of twelve folders: every folder is reached, seven buttons at
    // a time, through the folder column's arrows.
    void folderPages()
    {
        Library library;
        for (int f = 1; f <= 12; ++f)
            library.FolderOf(QStringLiteral("Folder %1").arg(f), f == 10 ? 2 : 1);
        Browser b(library);
        const QImage sheet = Resource(ArtworkNames::IkonyFolder);
        auto shows = [&](int first, int count) {
            for (int n = 1; n <= 7; ++n) {
                QCOMPARE(b.Window.PBut[std::size_t(n - 1)]->isVisible(), n <= count);
                if (n > count)
                    continue;
                const int f = first + n - 1;
                QCOMPARE(b.Window.ImBut[std::size_t(n - 1)]->toolTip(), QStringLiteral("Folder %1").arg(f));
                QVERIFY(SameImage(b.Window.ImBut[std::size_t(n - 1)]->image(),
                                  sheet.copy(Layout::IconSheet::IconRect(f))));
            }
        };
        shows(1, 7);
        QVERIFY(!b.Window.PButFolderUp->isVisible());
        QCOMPARE(b.Window.ImButFolderDown->toolTip(), Texts::HintFoldersAfter);

        Click(b, b.Window.ImButFolderDown);
        shows(8, 5);
        QVERIFY(b.Window.PButFolderUp->isVisible());
        QVERIFY(!b.Window.PButFolderDown->isVisible());
        QCOMPARE(b.Window.ImButFolderUp->toolTip(), Texts::HintFoldersBefore);

        // The third button of the second page is the tenth folder.
        PressFolder(b, 3);
        QCOMPARE(b.State.CurrentFolder, 10);
        QCOMPARE(b.State.FileList, (QStringList{"p01.png", "p02.png"}));
        QCOMPARE(VisibleHotspots(b).size(), 2);

        Click(b, b.Window.ImButFolderUp);
        shows(1, 7);
        QCOMPARE(b.State.CurrentFolder, 10);
    }

    // Seven folders of the parent's keep their buttons, pixel for pixel, when
    // the program makes its own two folders: those come after them.
    void programsFoldersAfterTheParents()
    {
        Library library;
        for (const char *name : {"Auta", "Bajki", "Dinozaury", "Morze", "Ogród", "Pojazdy", "Zwierzęta"})
            library.Folder(QString::fromUtf8(name));
        library.File(QStringLiteral("Morze/Ico.dat"), "21\r\n");
        Browser b(library);
        const QRect column(0, 0, 70, Layout::Browser::ClientSize.height() - 30);
        const QImage before = b.Window.grab(column).toImage();
        QVERIFY(!b.Window.PButFolderDown->isVisible());

        library.Folder(QStringLiteral("Moje prace"));
        library.Folder(QStringLiteral("Moje obrazki"));
        ScanLibrary(b.State);
        b.Window.DrawFolderIcons();
        b.Window.ShowFolderButtons();
        QCOMPARE(b.State.FolderList.mid(7), (QStringList{"Moje obrazki", "Moje prace"}));
        QVERIFY(SameImage(b.Window.grab(column).toImage(), before));
        QVERIFY(b.Window.PButFolderDown->isVisible());
        Click(b, b.Window.ImButFolderDown);
        QCOMPARE(b.Window.ImBut[0]->toolTip(), QStringLiteral("Moje obrazki"));
        QCOMPARE(b.Window.ImBut[1]->toolTip(), QStringLiteral("Moje prace"));
    }

    // The texts of the field, exactly: the no-folders text, the start
    // screen, the empty folder.
    void fieldTexts()
    {
        {
            Library library;
            library.Folder(QString());   // Obrazki itself, without folders
            Browser b(library);
            for (QWidget *panel : b.Window.PBut)
                QVERIFY(!panel->isVisible());
            QVERIFY(!b.Window.PButWstecz->isVisible() && !b.Window.PButDalej->isVisible());
            const QImage expected = ReferenceField(false, {
                {30, QStringLiteral("W folderze Obrazki brak folderów z obrazkami")},
                {50, QStringLiteral("lub brak wogóle folderu Obrazki.")},
                {70, QStringLiteral("Program nie może więc działać.")},
                {110, QStringLiteral("Sprawdź, czy wymienione foldery istnieją.")},
                {130, QStringLiteral("Po szczegóły sięgnij do pliku pomocy.")},
            });
            QVERIFY(SameImage(b.Window.Field(), expected));
            // The colour is green RGB(0, 128, 0) where the glyphs are solid.
            bool green = false;
            for (int x = 30; x < 330 && !green; ++x)
                for (int y = 30; y < 42 && !green; ++y)
                    green = b.Window.Field().pixel(x, y) == qRgb(0, 128, 0);
            QVERIFY(green);
        }
        Library library;
        library.FolderOf(QStringLiteral("A"), 12);
        library.Folder(QStringLiteral("B"));
        Browser b(library);
        const QImage start = ReferenceField(true, {
            {180, QStringLiteral("Po lewej stronie widzisz ikony folderów,")},
            {200, QStringLiteral("a każdy z nich to zbiór obrazków.")},
            {220, QStringLiteral("Wybierz jedną z ikon, by je zobaczyć.")},
            {240, QStringLiteral("Klikając na miniaturkę otworzysz duży obrazek.")},
            {260, QStringLiteral("Jeśli obrazków jest dużo, w dolnym prawym rogu")},
            {280, QStringLiteral("zobaczysz strzałki. Klikaj w nie, by zobaczyć więcej.")},
            {310, QStringLiteral("POWODZENIA. BAW SIĘ Z NAMI.")},
        });
        QVERIFY(SameImage(b.Window.Field(), start));

        // An empty folder after a folder of several pages.
        PressFolder(b, 1);
        Click(b, b.Window.ImButDalej);
        QCOMPARE(b.State.PageStart, 9);
        PressFolder(b, 2);
        QCOMPARE(b.State.PageStart, 0);
        QVERIFY(b.State.FileList.isEmpty());
        QVERIFY(VisibleHotspots(b).isEmpty());
        QVERIFY(!b.Window.PButWstecz->isVisible() && !b.Window.PButDalej->isVisible());
        const QImage empty = ReferenceField(true, {
            {170, QStringLiteral("Wybrany folder jest pusty.")},
            {190, QStringLiteral("Wybierz inny.")},
        });
        QVERIFY(SameImage(b.Window.Field(), empty));
    }

    // After a choice, the next showing keeps the page; without one, it
    // shows the start screen with the arrows of the page drawn last.
    void reopening()
    {
        Library library;
        library.FolderOf(QStringLiteral("A"), 12);
        Browser b(library);
        PressFolder(b, 1);
        Click(b, b.Window.ImButDalej);
        const QImage page = b.Window.Field();

        QTest::mouseClick(b.Window.ImClose, Qt::LeftButton);
        QVERIFY(!b.Window.isVisible());
        b.Window.show();
        QVERIFY(VisibleHotspots(b).isEmpty());
        QVERIFY(!SameImage(b.Window.Field(), page));
        QVERIFY(b.Window.PButWstecz->isVisible());
        QVERIFY(!b.Window.PButDalej->isVisible());
        Click(b, b.Window.ImButWstecz);
        QCOMPARE(VisibleHotspots(b), ExpectedHotspots(0, 9));
        Click(b, b.Window.ImButDalej);
        QCOMPARE(b.Window.Field(), page);

        QTest::mouseClick(b.Window.LMini[1], Qt::LeftButton);
        QCOMPARE(b.Chosen, QList<int>{11});
        QVERIFY(!b.Window.isVisible());
        b.Window.show();
        QVERIFY(SameImage(b.Window.Field(), page));
        QCOMPARE(VisibleHotspots(b), ExpectedHotspots(9, 3));
        QVERIFY(b.Window.PButWstecz->isVisible());
        QVERIFY(!b.Window.PButDalej->isVisible());
    }

    // A long picture is stretched to the whole thumbnail, not letter-boxed.
    void stretchedThumbnail()
    {
        Library library;
        library.Folder(QStringLiteral("A"));
        QImage wide(1000, 100, QImage::Format_RGB888);
        wide.fill(QColor(220, 0, 0));
        QPainter(&wide).fillRect(500, 0, 500, 100, QColor(0, 0, 220));
        library.Picture(QStringLiteral("A/wide.png"), wide);
        Browser b(library);
        PressFolder(b, 1);
        const QImage &field = b.Window.Field();
        const QImage card = Resource(ArtworkNames::PodMiniature);
        // Card at (3, 3): its top-left pixels and its shadow; thumbnail at (5, 5).
        QCOMPARE(field.pixel(3, 3), card.pixel(0, 0));
        QCOMPARE(field.pixel(3 + 153, 3 + 50), card.pixel(153, 50));
        QCOMPARE(field.pixel(3 + 80, 3 + 104), card.pixel(80, 104));
        QVERIFY(SameImage(CellThumbnail(field, 1), ExpectedThumbnail(b.PicturePath(0))));
        auto near = [&](int x, int y, QColor c) {
            const QColor p = field.pixelColor(5 + x, 5 + y);
            return qAbs(p.red() - c.red()) < 8 && qAbs(p.green() - c.green()) < 8
                && qAbs(p.blue() - c.blue()) < 8;
        };
        for (int y : {0, 48, 96}) {
            QVERIFY(near(0, y, QColor(220, 0, 0)));
            QVERIFY(near(60, y, QColor(220, 0, 0)));
            QVERIFY(near(85, y, QColor(0, 0, 220)));
            QVERIFY(near(145, y, QColor(0, 0, 220)));
        }
        QCOMPARE(b.Window.LMini[0]->toolTip(), QStringLiteral("wide"));
    }

    // At the main window's artwork corner + (133, 49) in both window modes.
    void position_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("windowed") << false;
        QTest::newRow("full screen") << true;
    }
    void position()
    {
        QFETCH(bool, fullScreen);
        ProgramState state;
        TFGlowny main(state, {[] { return QRect(0, 0, 1920, 1040); }, [] { return QSize(1920, 1080); }});
        TFMiniatury browser(state, &main);
        // The main window gives its artwork's corner before each showing.
        auto giveOrigin = [&] { browser.SetArtworkOrigin(main.PTlo->mapToGlobal(QPoint(0, 0))); };
        if (fullScreen) {
            main.FullScreenMode();
        } else {
            main.WindowedMode();
            main.move(150, 80);
        }
        main.showNormal();
        if (fullScreen)
            main.FullScreenMode();
        QCOMPARE(main.PTlo->pos() != QPoint(0, 0), fullScreen);
        const QPoint expected = main.geometry().topLeft() + main.PTlo->pos() + QPoint(133, 49);
        giveOrigin();
        browser.show();
        QCOMPARE(browser.pos(), expected);
        browser.hide();
        // Again at the next showing, wherever the main window went.
        if (!fullScreen) {
            main.move(10, 20);
            giveOrigin();
        browser.show();
            QCOMPARE(browser.pos(), QPoint(143, 69));
            browser.hide();
        }
    }

    // A press on the sheet picks the icon under it for the folder.
    void chooserIcon_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("icon");
        QTest::newRow("0,0") << QPoint(0, 0) << 1;
        QTest::newRow("43,43") << QPoint(43, 43) << 1;
        QTest::newRow("44,0") << QPoint(44, 0) << 2;
        QTest::newRow("351,0") << QPoint(351, 0) << 8;
        QTest::newRow("0,44") << QPoint(0, 44) << 9;
        QTest::newRow("351,131") << QPoint(351, 131) << 24;
    }
    void chooserIcon()
    {
        QFETCH(QPoint, point);
        QFETCH(int, icon);
        Library library;
        library.FolderOf(QStringLiteral("A"), 1);
        Browser b(library);
        PressFolder(b, 1, Qt::AltModifier);
        // Any button: this one with the right. (QTest would take (0, 0) for the centre.)
        Press(b.Window.ImWyborMiniatury, Qt::RightButton, Qt::RightButton, Qt::NoModifier, point);
        QCOMPARE(b.State.FolderIcons[1], icon);
        QCOMPARE(library.Read(QStringLiteral("A/Ico.dat")), QByteArray::number(icon) + "\r\n");
        QVERIFY(SameImage(b.Window.ImBut[0]->image(),
                          Resource(ArtworkNames::IkonyFolder).copy(Layout::IconSheet::IconRect(icon))));
        QVERIFY(b.Window.PWyborMiniatury->isHidden());
    }

    void chooserTop_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<int>("top");
        QTest::newRow("1") << 1 << 39;
        QTest::newRow("3") << 3 << 151;
        QTest::newRow("4") << 4 << 207;
        QTest::newRow("5") << 5 << 263;
        QTest::newRow("7") << 7 << 263;
    }
    void chooserTop()
    {
        QFETCH(int, folder);
        QFETCH(int, top);
        Library library;
        for (int f = 1; f <= 7; ++f)
            library.Folder(QStringLiteral("F%1").arg(f));
        Browser b(library);
        PressFolder(b, folder, Qt::AltModifier);
        QVERIFY(b.Window.PWyborMiniatury->isVisible());
        QCOMPARE(b.Window.PWyborMiniatury->geometry(), QRect(77, top, 352, 132));
    }

    // A choice repaints only its folder's button; the chooser moved to
    // another folder chooses for that one.
    void choiceForOneFolder()
    {
        Library library;
        for (int f = 1; f <= 5; ++f)
            library.Folder(QStringLiteral("F%1").arg(f));
        Browser b(library);
        std::array<QImage, 7> before;
        for (int n = 0; n < 7; ++n)
            before[std::size_t(n)] = b.Window.ImBut[std::size_t(n)]->image();

        PressFolder(b, 2, Qt::AltModifier);
        PressFolder(b, 3, Qt::AltModifier);
        QCOMPARE(b.Window.PWyborMiniatury->y(), 151);
        // Icon 5, as folder 5 has: two folders may share an icon.
        QTest::mouseClick(b.Window.ImWyborMiniatury, Qt::LeftButton, {}, QPoint(44 * 4 + 10, 10));
        QCOMPARE(b.State.FolderIcons[3], 5);
        QCOMPARE(library.Read(QStringLiteral("F3/Ico.dat")), QByteArray("5\r\n"));
        for (int n = 1; n <= 7; ++n) {
            const QImage &now = b.Window.ImBut[std::size_t(n - 1)]->image();
            QCOMPARE(SameImage(now, before[std::size_t(n - 1)]), n != 3);
            if (n <= 5)
                QCOMPARE(b.Window.ImBut[std::size_t(n - 1)]->toolTip(), QStringLiteral("F%1").arg(n));
        }
        QVERIFY(SameImage(b.Window.ImBut[2]->image(), b.Window.ImBut[4]->image()));
        for (const char *other : {"F1", "F2", "F4", "F5"})
            QVERIFY(!QFile::exists(library.Root() + other + QStringLiteral("/Ico.dat")));

        // Other clicks close the chooser without a choice.
        PressFolder(b, 1, Qt::AltModifier);
        QTest::mouseClick(b.Window.ImTlo, Qt::LeftButton, {}, QPoint(590, 440));
        QVERIFY(b.Window.PWyborMiniatury->isHidden());
        PressFolder(b, 1, Qt::AltModifier);
        QTest::mouseClick(b.Window.ImMiniatury, Qt::LeftButton, {}, QPoint(480, 320));
        QVERIFY(b.Window.PWyborMiniatury->isHidden());
        PressFolder(b, 1, Qt::AltModifier);
        b.Window.hide();
        b.Window.show();
        QVERIFY(b.Window.PWyborMiniatury->isHidden());
    }

    // A failed write keeps the icon, the button and the open chooser.
    void chooserWriteFails()
    {
        Library library;
        for (int f = 1; f <= 3; ++f)
            library.Folder(QStringLiteral("F%1").arg(f));
        Browser b(library);
        const QImage button = b.Window.ImBut[2]->image();
        QVERIFY(QDir(library.Root() + QStringLiteral("F3")).removeRecursively());
        PressFolder(b, 3, Qt::AltModifier);
        QTest::mouseClick(b.Window.ImWyborMiniatury, Qt::LeftButton, {}, QPoint(300, 100));
        const QStringList errors = TakeErrors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("„F3”")), qPrintable(errors[0]));
        QCOMPARE(b.State.FolderIcons[3], 3);
        QVERIFY(SameImage(b.Window.ImBut[2]->image(), button));
        QVERIFY(b.Window.PWyborMiniatury->isVisible());
    }

    // In the installed samples, read only, a choice changes the button until
    // the program ends and writes nothing; why is told at the first choice only.
    void chooserInReadOnlySamples()
    {
        Library library;
        for (int f = 1; f <= 3; ++f)
            library.Folder(QStringLiteral("F%1").arg(f));
        library.File(QStringLiteral("F2/Ico.dat"), "7\r\n");
        Browser b(library);
        const QString reason = QStringLiteral("Nie można utworzyć biblioteki obrazków w folderze „/x” (y)");
        b.State.LibraryReadOnly = reason;
        const QImage button = b.Window.ImBut[1]->image();

        PressFolder(b, 2, Qt::AltModifier);
        QTest::mouseClick(b.Window.ImWyborMiniatury, Qt::LeftButton, {}, QPoint(300, 100));
        QCOMPARE(TakeErrors(), QStringList{reason});
        QCOMPARE(b.State.FolderIcons[2], 23);
        QVERIFY(!SameImage(b.Window.ImBut[1]->image(), button));
        QVERIFY(b.Window.PWyborMiniatury->isHidden());

        PressFolder(b, 3, Qt::AltModifier);
        QTest::mouseClick(b.Window.ImWyborMiniatury, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(TakeErrors(), QStringList{});
        QCOMPARE(b.State.FolderIcons[3], 1);
        QCOMPARE(library.Read(QStringLiteral("F2/Ico.dat")), QByteArray("7\r\n"));
        QVERIFY(!QFile::exists(library.Root() + QStringLiteral("F3/Ico.dat")));
    }

    // Pictures that cannot be loaded leave their own cells white and hidden;
    // the rest of the page, the arrows and one error box follow.
    void brokenPictures_data()
    {
        QTest::addColumn<QList<int>>("broken");   // 1-based numbers on the first page
        QTest::addColumn<QStringList>("named");
        QTest::newRow("one in the middle") << QList<int>{5} << QStringList{"p05.png"};
        QTest::newRow("first and last") << QList<int>{1, 9} << QStringList{"p01.png", "p09.png"};
    }
    void brokenPictures()
    {
        QFETCH(QList<int>, broken);
        QFETCH(QStringList, named);
        Library library;
        library.FolderOf(QStringLiteral("A"), 12);
        for (int n : broken)
            library.File(QStringLiteral("A/p%1.png").arg(n, 2, 10, QLatin1Char('0')), "not a picture");
        Browser b(library);
        PressFolder(b, 1);

        const QStringList errors = TakeErrors();
        QCOMPARE(errors.size(), 1);
        for (const QString &name : named)
            QVERIFY2(errors[0].contains(QStringLiteral("„%1”").arg(name)), qPrintable(errors[0]));
        if (named.size() == 1) {
            QCOMPARE(errors[0], QStringLiteral("Nie można wczytać obrazka „%1”: to nie jest obrazek PNG.")
                                    .arg(named[0]));
        }
        QStringList expected = ExpectedHotspots(0, 9);
        for (int n : broken)
            expected.removeAll(QStringLiteral("LMini%1=p%2").arg(n).arg(n, 2, 10, QLatin1Char('0')));
        QCOMPARE(VisibleHotspots(b), expected);
        for (int k = 1; k <= 9; ++k) {
            if (broken.contains(k))
                QVERIFY(AllWhite(CellCard(b.Window.Field(), k)));
            else
                QVERIFY(SameImage(CellThumbnail(b.Window.Field(), k), ExpectedThumbnail(b.PicturePath(k - 1))));
        }
        QVERIFY(b.Window.PButDalej->isVisible());
        QVERIFY(b.Window.isVisible());

        // The next page is whole; coming back reports the same pictures again.
        Click(b, b.Window.ImButDalej);
        QVERIFY(TakeErrors().isEmpty());
        QCOMPARE(VisibleHotspots(b), ExpectedHotspots(9, 3));
        Click(b, b.Window.ImButWstecz);
        QCOMPARE(TakeErrors(), errors);
        QVERIFY(!b.Window.PButWstecz->isVisible());
    }

    // A press while a page is still coming is handled at once and drops the
    // rest of that page: the page pressed for is drawn whole, nothing of the
    // old one appears after it, and no thread goes on with its pictures.
    void pressWhilePageComing_data()
    {
        QTest::addColumn<QString>("press");
        QTest::newRow("another folder") << "folder";
        QTest::newRow("next page") << "next";
        QTest::newRow("close, then show again after a choice") << "close";
        QTest::newRow("window destroyed") << "destroy";
    }
    void pressWhilePageComing()
    {
        QFETCH(QString, press);
        Library library;
        library.Folder(QStringLiteral("A"));
        for (int n = 1; n <= 12; ++n)
            library.Picture(QStringLiteral("A/p%1.png").arg(n, 2, 10, QLatin1Char('0')), Plain(n, {900, 700}));
        library.FolderOf(QStringLiteral("B"), 3);
        auto b = std::make_unique<Browser>(library);
        b->State.CurrentPicture = 1;   // chosen before: a showing keeps the page
        // The press returns while the page is still being drawn.
        Press(b->Window.ImBut[0], Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(b->Window.PageComing());
        QVERIFY(b->Window.PButDalej->isVisible());

        int expectedFolder = 1, expectedStart = 0, cells = 9;
        if (press == QLatin1String("folder")) {
            Press(b->Window.ImBut[1], Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            expectedFolder = 2;
            cells = 3;
        } else if (press == QLatin1String("next")) {
            QTest::mouseClick(b->Window.ImButDalej, Qt::LeftButton);
            expectedStart = 9;
            cells = 3;
        } else if (press == QLatin1String("close")) {
            QTest::mouseClick(b->Window.ImClose, Qt::LeftButton);
            QVERIFY(!b->Window.isVisible());
            QVERIFY(!b->Window.PageComing());
            QTRY_COMPARE_WITH_TIMEOUT(b->Window.Thumbnails().BusyThreads(), 0, 30000);
            b->Window.show();
        } else {
            b.reset();
            return;
        }
        Settle(*b);
        QTRY_COMPARE_WITH_TIMEOUT(b->Window.Thumbnails().BusyThreads(), 0, 30000);
        QTest::qWait(50);
        QCOMPARE(b->State.CurrentFolder, expectedFolder);
        QCOMPARE(b->State.PageStart, expectedStart);
        QCOMPARE(VisibleHotspots(*b), ExpectedHotspots(expectedStart, cells));
        QCOMPARE(b->Window.PButWstecz->isVisible(), expectedStart > 0);
        QCOMPARE(b->Window.PButDalej->isVisible(), press == QLatin1String("close"));
        const QImage &field = b->Window.Field();
        for (int k = 1; k <= 9; ++k) {
            if (k <= cells)
                QVERIFY(SameImage(CellThumbnail(field, k), ExpectedThumbnail(b->PicturePath(expectedStart + k - 1))));
            else
                QVERIFY(AllWhite(CellCard(field, k)));
        }
    }

    // A page seen before is drawn from the thumbnails kept, without opening a
    // picture; so is it after a restart. The kept thumbnails are read on the
    // worker threads, so the page comes after the press, not inside it.
    void cachedPage()
    {
        Library library;
        library.Folder(QStringLiteral("A"));
        for (int n = 1; n <= 9; ++n)
            library.Picture(QStringLiteral("A/p%1.png").arg(n, 2, 10, QLatin1Char('0')), Plain(n, {900, 700}));
        library.FolderOf(QStringLiteral("B"), 1);
        QImage page;
        {
            Browser b(library);
            PressFolder(b, 1);
            b.Window.Thumbnails().WaitForThreads();
            page = b.Window.Field();
            QCOMPARE(QDir(library.ExeDir() + QStringLiteral("cache")).entryList(QDir::Files).size(), 9);
        }
        Browser b(library);
        PressFolder(b, 2);
        const int begun = b.Window.Thumbnails().PicturesBegun();
        Press(b.Window.ImBut[0], Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!b.Window.PageComing(), 30000);
        QCOMPARE(b.Window.Thumbnails().PicturesBegun(), begun);
        QVERIFY(SameImage(b.Window.Field(), page));
        QCOMPARE(VisibleHotspots(b), ExpectedHotspots(0, 9));
    }
};

QTEST_MAIN(TestBrowser)
#include "tst_browser.moc"
