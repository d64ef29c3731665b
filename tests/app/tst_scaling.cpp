// The windows on a dense screen. CTest runs this program once per scale
// factor (QT_SCALE_FACTOR, which Qt reads when the application starts) on a
// large offscreen screen; every case works in the screen's device pixels and
// checks the design's geometry in pixels, presses that land where they show,
// the canvas and thumbnails drawn as blocks, and the skin drawn from the
// renditions for the screen.

#include "app/UAbout.h"
#include "app/UGlowny.h"
#include "app/UMiniatury.h"
#include "browser/ThumbnailCache.h"
#include "browser/ThumbnailField.h"
#include "browser/ThumbnailPage.h"
#include "colouring/KoloryWykaz.h"
#include "colouring/Palette.h"
#include "imaging/ArtworkForScreen.h"
#include "imaging/ImageLoaders.h"
#include "imaging/Resampler.h"
#include "layout/ArtworkNames.h"
#include "layout/Layout.h"
#include "layout/Renditions.h"
#include "library/PictureLibrary.h"
#include "tests/TestErrorBoxes.h"
#include "widgets/Controls.h"
#include "widgets/ErrorBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace M = Layout::Main;
namespace B = Layout::Browser;
namespace A = Layout::About;

namespace {

double Ratio()
{
    return qApp->devicePixelRatio();
}

// The device pixel whose centre a point of a window (in pixels) lies in.
QPoint DevicePixel(QPointF point)
{
    return QPoint(int(std::floor(point.x() * Ratio())), int(std::floor(point.y() * Ratio())));
}

// A press and release of a device pixel of a window, reported as a window
// system reports it: at the device pixel's corner, which Qt turns into pixels.
void ClickDevice(QWidget *window, QPoint device, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    static int timestamp = 0;
    timestamp += 1000; // never a double click
    QWindow *handle = window->windowHandle();
    QVERIFY(handle);
    const QPointF local = QPointF(device) / Ratio();
    const QPointF global = local + QPointF(handle->mapToGlobal(QPoint(0, 0)));
    qt_handleMouseEvent(handle, local, global, button, button, QEvent::MouseButtonPress, modifiers,
                        timestamp);
    qt_handleMouseEvent(handle, local, global, Qt::NoButton, button, QEvent::MouseButtonRelease,
                        modifiers, timestamp + 1);
}

// A click in the middle of a rectangle of a window and one pixel in from each
// of its corners.
QList<QPointF> PressPoints(const QRectF &r)
{
    return {r.center(), r.topLeft() + QPointF(1.5, 1.5), r.topRight() + QPointF(-1.5, 1.5),
            r.bottomLeft() + QPointF(1.5, -1.5), r.bottomRight() + QPointF(-1.5, -1.5)};
}

// A canvas picture of distinct colours: every pixel its own region, none black.
QImage CodedPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 0x80 | ((x >> 8) << 4) | (y >> 8)));
    return image;
}

// The canvas pixel whose colour a device pixel shows, if any.
std::optional<QPoint> Decoded(QRgb c)
{
    if (!(qBlue(c) & 0x80))
        return std::nullopt;
    return QPoint(qRed(c) | (((qBlue(c) >> 4) & 7) << 8), qGreen(c) | ((qBlue(c) & 15) << 8));
}

// The image pixel that device pixel `device` shows for an image whose corner
// lies at device position `origin`: the pixel its centre lies in, or on a
// border the one before it.
int ShownPixel(int device, double origin)
{
    return int(std::ceil((device + 0.5 - origin) / Ratio() - 1e-9)) - 1;
}

// The device pixels whose centres lie in [from, to): on a border, as above.
std::pair<int, int> DeviceSpan(double from, double to)
{
    auto firstAfter = [](double edge) { return int(std::floor(edge - 0.5 + 1e-9)) + 1; };
    return {firstAfter(from), firstAfter(to)};
}

QImage Grab(QWidget *window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A program folder in a temporary directory: a library of one folder of
// twelve pictures, and a help document.
struct ProgramFolder
{
    QTemporaryDir Dir;
    ProgramFolder()
    {
        QDir root(Dir.path());
        root.mkpath(QStringLiteral("Obrazki/Zwierzęta"));
        root.mkpath(QStringLiteral("pomoc"));
        for (int n = 1; n <= 12; ++n) {
            // Stripes of a few colours, so that a thumbnail has edges.
            QImage picture(120, 80, QImage::Format_RGB888);
            for (int x = 0; x < picture.width(); ++x)
                for (int y = 0; y < picture.height(); ++y)
                    picture.setPixel(x, y, (x / 7 + y / 5 + n) % 3 == 0 ? qRgb(255, 255, 255)
                                           : (x / 7) % 2              ? qRgb(200, 40, 30 + n * 10)
                                                                      : qRgb(20, 90 + n * 10, 160));
            picture.save(root.filePath(QStringLiteral("Obrazki/Zwierzęta/p%1.png").arg(n, 2, 10, QLatin1Char('0'))));
        }
        QFile help(root.filePath(QStringLiteral("pomoc/index.htm")));
        help.open(QIODevice::WriteOnly);
        CodedPicture(QSize(700, 450)).save(CodedPath());
    }
    QString ExeDir() const { return Dir.path() + QLatin1Char('/'); }
    // The browser's thumbnail cache, never the user's.
    QString CacheFolder() const { return Dir.filePath(QStringLiteral("miniatury")); }
    // A picture of distinct colours larger than the canvas, outside the library.
    QString CodedPath() const { return Dir.filePath(QStringLiteral("kodowany.png")); }
};

// The three windows, wired as the program's start wires them, started and
// shown on the primary screen, with the library of a program folder.
struct Program
{
    ProgramState State;
    TFGlowny Main;
    TFMiniatury Browser;
    TFAbout About;
    QStringList Opened; // documents the about window asked the desktop to open
    QList<int> Chosen;  // the picture of each choice the browser reported

    explicit Program(const ProgramFolder &folder)
        : Main(State), Browser(State, &Main), About(State, &Main), Folder(folder)
    {
        Main.SetWindows(&Browser, &About);
        Main.EndProgram = [] {};
        Browser.SetThumbnailCache(std::make_shared<ThumbnailCache>(folder.CacheFolder()));
        QObject::connect(&Browser, &TFMiniatury::PictureChosen, &Main, [this](int n) { Chosen << n; });
        About.OpenDocument = [this](const QString &path) { Opened << path; };
        Main.ShowAtStart();
        State.ExeDir = folder.ExeDir();
        ScanLibrary(State);
        Browser.DrawFolderIcons();
        QVERIFY(QTest::qWaitForWindowExposed(&Main));
    }
    ~Program()
    {
        Browser.hide();
        About.hide();
    }

    void ShowBrowser()
    {
        Browser.SetArtworkOrigin(Main.PTlo->mapToGlobal(QPoint(0, 0)));
        Browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Browser));
    }

    // Waits until the page the browser is drawing, if any, is drawn whole.
    void SettleBrowser()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!Browser.PageComing(), 30000);
    }

    // The picture of distinct colours on the canvas, chosen as picture 1, so
    // that presses fill.
    void ShowCodedPicture()
    {
        Main.Canvas.OpenChosenPicture(1, Folder.CodedPath());
        Main.ImPodObraz->update();
        QCOMPARE(Main.Canvas.Bitmap().size(), QSize(700, 450));
    }

    const ProgramFolder &Folder;

    // Click where a point of the main window's artwork lies.
    void ClickArtwork(QPointF point, Qt::MouseButton button = Qt::LeftButton)
    {
        ClickDevice(&Main, DevicePixel(point + Main.PTlo->pos()), button);
    }
};

} // namespace

class TestScaling : public QObject
{
    Q_OBJECT

    // The application's own modal box, kept aside for the error box case;
    // every other case records error boxes instead.
    ErrorBoxFunction ModalBox = SetErrorBoxFunction(nullptr);
    QStringList Errors;
    RecordErrorBoxes Recorder{Errors};
    ProgramFolder Folder;

private slots:
    void initTestCase()
    {
        // The factor CTest gave is the one the windows run at.
        const double factor = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                  ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                  : 1.0;
        QCOMPARE(Ratio(), factor);
        qInfo("device pixel ratio %g, screen %d x %d", Ratio(),
              QGuiApplication::primaryScreen()->geometry().width(),
              QGuiApplication::primaryScreen()->geometry().height());
        QVERIFY(QGuiApplication::primaryScreen()->geometry().width() >= M::ArtworkSize.width());
        QVERIFY(QGuiApplication::primaryScreen()->geometry().height() >= M::ArtworkSize.height());
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).removeRecursively();
        QVERIFY(Folder.Dir.isValid());
    }
    void init() { Errors.clear(); }
    void cleanup() { QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n'))); }

    // Every window keeps its size and place in pixels. (On Wayland the
    // compositor places the windows.)
    void windowsInPixels()
    {
        Program p(Folder);
        const bool placed = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QCOMPARE(p.Main.size(), M::ArtworkSize);
        if (placed)
            QCOMPARE(p.Main.pos(), QPoint((screen.width() - 800) / 2, (screen.height() - 572) / 2));
        QCOMPARE(p.Main.ImPodObraz->geometry().size(), Layout::Canvas::Size);

        p.ShowBrowser();
        QCOMPARE(p.Browser.size(), B::ClientSize);
        if (placed)
            QCOMPARE(p.Browser.pos(), p.Main.pos() + M::BrowserOffset);
        QCOMPARE(p.Browser.Field().deviceIndependentSize().toSize(), B::PPodMiniatury.size());
        QCOMPARE(p.Browser.Field().devicePixelRatio(), Ratio());

        p.About.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.About));
        QCOMPARE(p.About.size(), A::ClientSize);
        if (placed)
            QCOMPARE(p.About.pos(), QPoint((screen.width() - 248) / 2, (screen.height() - 247) / 2));
    }

    // Full screen fills the work area in pixels, with the artwork centred.
    void fullScreen()
    {
        Program p(Folder);
        p.ClickArtwork(QRectF(M::LResize).center());
        QCOMPARE(p.State.FullScreen, 1);
        QTRY_VERIFY(p.Main.windowState() & Qt::WindowMaximized);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_COMPARE(p.Main.size(), area.size());
        QCOMPARE(p.Main.PTlo->pos(), QPoint(CentredPanelOffset(area.width(), 800),
                                            CentredPanelOffset(area.height(), 572)));
        p.ClickArtwork(QRectF(M::LResize).center());
        QCOMPARE(p.State.FullScreen, 0);
        QTRY_COMPARE(p.Main.size(), M::ArtworkSize);
    }

    // A press on each kind of hotspot of every window, in its middle and one
    // pixel in from each corner, does what it does at 1x.
    void hotspotPress_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("main: palette set hotspot") << "LPaleta";
        QTest::newRow("main: undo hotspot") << "LCofnij";
        QTest::newRow("main: swatch picture") << "ImPodBarwiki";
        QTest::newRow("browser: folder button") << "ImBut";
        QTest::newRow("browser: paging arrow") << "ImButDalej";
        QTest::newRow("browser: thumbnail hotspot") << "LMini";
        QTest::newRow("browser: icon chooser") << "ImWyborMiniatury";
        QTest::newRow("about: help hotspot") << "LOpenHelp";
        QTest::newRow("about: close hotspot") << "LCloseAbout";
    }
    void hotspotPress()
    {
        QFETCH(QString, what);
        for (int corner = 0; corner < 5; ++corner) {
            Program p(Folder);
            auto at = [corner](const QRect &r) { return PressPoints(QRectF(r))[corner]; };
            if (what == "LPaleta") {
                p.ClickArtwork(at(M::LPaleta[6]));
                QCOMPARE(p.State.PaletteSet, 7);
                QImage swatches;
                LoadResourceImage(PaletteImageName(7), swatches);
                QCOMPARE(p.Main.ImPodBarwiki->image(), swatches);
            } else if (what == "LCofnij") {
                p.ShowCodedPicture();
                p.ClickArtwork(QPointF(M::PPodObraz.topLeft()) + QPointF(100.5, 50.5));
                QVERIFY(p.State.UndoAvailable);
                const QRgb filled = p.Main.Canvas.Bitmap().pixel(100, 50);
                p.ClickArtwork(at(M::LCofnij));
                QVERIFY(!p.State.UndoAvailable);
                QVERIFY(p.Main.Canvas.Bitmap().pixel(100, 50) != filled);
            } else if (what == "ImPodBarwiki") {
                // Cell (3, 4) of the hit grid, 22 x 22 pixels each.
                const QRect cell(M::PPodBarwiki.topLeft() + QPoint(2 * 22, 3 * 22), QSize(22, 22));
                p.ClickArtwork(at(cell), Qt::RightButton);
                QCOMPARE(p.State.RightColour, PaletteColour(1, 3, 4));
            } else if (what == "ImBut" || what == "ImButDalej" || what == "LMini"
                       || what == "ImWyborMiniatury") {
                p.ShowBrowser();
                const QRect folder(QPoint(B::FolderButtonLeft, B::FolderButtonTops[0]), B::FolderButtonSize);
                if (what == "ImWyborMiniatury") {
                    ClickDevice(&p.Browser, DevicePixel(at(folder)), Qt::LeftButton, Qt::AltModifier);
                    QVERIFY(p.Browser.PWyborMiniatury->isVisible());
                    QCOMPARE(p.Browser.PWyborMiniatury->geometry(),
                             QRect(B::PWyborMiniatury.left(), IconChooserTop(1), 352, 132));
                    // Icon 11: the third column of the second row.
                    const QRect icon = Layout::IconSheet::IconRect(11).translated(
                        p.Browser.PWyborMiniatury->pos());
                    ClickDevice(&p.Browser, DevicePixel(at(icon)));
                    QCOMPARE(p.State.FolderIcons[1], 11);
                    QVERIFY(!p.Browser.PWyborMiniatury->isVisible());
                    QFile::remove(FolderIconPath(p.State, 1));
                    continue;
                }
                ClickDevice(&p.Browser, DevicePixel(what == "ImBut" ? at(folder) : QRectF(folder).center()));
                p.SettleBrowser();
                QCOMPARE(p.State.FileList.size(), 12);
                QCOMPARE(p.State.PageStart, 0);
                if (what == "ImButDalej") {
                    ClickDevice(&p.Browser, DevicePixel(at(B::PButDalej)));
                    QCOMPARE(p.State.PageStart, 9);
                } else if (what == "LMini") {
                    // Cell 5: the middle of the page.
                    const QRect cell = QRect(B::CellCorner(5), B::ThumbnailHotspotSize)
                                           .translated(B::PPodMiniatury.topLeft());
                    ClickDevice(&p.Browser, DevicePixel(at(cell)));
                    QCOMPARE(p.Chosen, QList<int>{5});
                    QVERIFY(!p.Browser.isVisible());
                }
            } else {
                p.About.show();
                QVERIFY(QTest::qWaitForWindowExposed(&p.About));
                if (what == "LOpenHelp") {
                    ClickDevice(&p.About, DevicePixel(at(A::LOpenHelp)));
                    QCOMPARE(p.Opened, QStringList{Folder.ExeDir() + QStringLiteral("pomoc/index.htm")});
                } else {
                    ClickDevice(&p.About, DevicePixel(at(A::LCloseAbout)));
                    QVERIFY(!p.About.isVisible());
                }
            }
        }
    }

    // The hint of a hotspot shows where the hotspot lies.
    void hints_data()
    {
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("hint");
        QTest::newRow("LOpenMiniatury") << M::LOpenMiniatury << "Otwórz miniaturki";
        QTest::newRow("LClose") << M::LClose << "Zakończ pracę z programem";
        QTest::newRow("LMinimize") << M::LMinimize << "Minimalizuj";
    }
    void hints()
    {
        QFETCH(QRect, place);
        QFETCH(QString, hint);
        Program p(Folder);
        const QPointF point = QRectF(place).center();
        // Where Qt looks for the control under a device pixel pressed.
        QWidget *under = p.Main.childAt((QPointF(DevicePixel(point)) / Ratio()).toPoint());
        QVERIFY(under);
        QHelpEvent help(QEvent::ToolTip, under->mapFrom(&p.Main, point.toPoint()),
                        p.Main.mapToGlobal(point.toPoint()));
        QApplication::sendEvent(under, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), hint);
        QToolTip::hideText();
    }

    // Every device pixel of the canvas shows the canvas pixel its centre lies
    // in: blocks of one colour, no smoothing, nothing bled between pixels.
    void canvasDrawnAsBlocks_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("window") << false;
        QTest::newRow("full screen") << true;
    }
    void canvasDrawnAsBlocks()
    {
        QFETCH(bool, fullScreen);
        Program p(Folder);
        if (fullScreen) {
            p.Main.LResizeClick();
            QTRY_COMPARE(p.Main.size(), QGuiApplication::primaryScreen()->availableGeometry().size());
        }
        p.ShowCodedPicture(); // larger than the canvas
        const QImage shown = Grab(&p.Main);
        const QPointF origin = QPointF(p.Main.PTlo->pos() + M::PPodObraz.topLeft()) * Ratio();
        const QRectF area(origin, QSizeF(M::PPodObraz.size()) * Ratio());
        int checked = 0;
        const auto [left, right] = DeviceSpan(area.left(), area.right());
        const auto [top, bottom] = DeviceSpan(area.top(), area.bottom());
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const QPoint want(ShownPixel(x, origin.x()), ShownPixel(y, origin.y()));
                const QRgb got = shown.pixel(x, y);
                if (got != p.Main.Canvas.Bitmap().pixel(want)) {
                    const auto at = Decoded(got);
                    QFAIL(qPrintable(QStringLiteral("device (%1, %2) shows %3, not canvas (%4, %5)")
                                         .arg(x).arg(y)
                                         .arg(at ? QStringLiteral("canvas (%1, %2)").arg(at->x()).arg(at->y())
                                                 : QColor(got).name())
                                         .arg(want.x()).arg(want.y())));
                }
                ++checked;
            }
        QCOMPARE(checked, int(std::lround(area.width())) * int(std::lround(area.height())));
    }

    // A press near each edge of the canvas fills the canvas pixel shown under
    // the device pixel pressed, and a device pixel beside the canvas fills
    // nothing; in the window and full screen, where the canvas may start
    // inside a device pixel.
    void fillNearEachEdge_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<Qt::Edge>("edge");
        for (bool full : {false, true}) {
            const char *mode = full ? "full screen" : "window";
            QTest::addRow("%s, left", mode) << full << Qt::LeftEdge;
            QTest::addRow("%s, right", mode) << full << Qt::RightEdge;
            QTest::addRow("%s, top", mode) << full << Qt::TopEdge;
            QTest::addRow("%s, bottom", mode) << full << Qt::BottomEdge;
        }
    }
    void fillNearEachEdge()
    {
        QFETCH(bool, fullScreen);
        QFETCH(Qt::Edge, edge);
        Program p(Folder);
        if (fullScreen) {
            p.Main.LResizeClick();
            QTRY_COMPARE(p.Main.size(), QGuiApplication::primaryScreen()->availableGeometry().size());
        }
        p.ShowCodedPicture(); // larger than the canvas
        p.State.LeftColour = ColourFromRgb(1, 2, 3);
        const QImage before = p.Main.Canvas.Bitmap();
        const QPointF origin = QPointF(p.Main.PTlo->pos() + M::PPodObraz.topLeft()) * Ratio();
        const QSizeF size = QSizeF(M::PPodObraz.size()) * Ratio();

        const bool vertical = edge == Qt::LeftEdge || edge == Qt::RightEdge;
        // Across the edge: from two device pixels outside to a few inside.
        const double edgeAt = edge == Qt::LeftEdge    ? origin.x()
                              : edge == Qt::RightEdge ? origin.x() + size.width()
                              : edge == Qt::TopEdge   ? origin.y()
                                                      : origin.y() + size.height();
        const int inward = edge == Qt::LeftEdge || edge == Qt::TopEdge ? 1 : -1;
        const int first = int(std::floor(edgeAt)) - 2 * inward;
        const int steps = 4 + 2 * int(std::ceil(Ratio()));
        for (double along : {0.0, 0.004, 0.31, 0.5, 0.77, 0.996}) {
            for (int i = 0; i < steps; ++i) {
                const int across = first + i * inward;
                const int lengthwise = int(std::floor((vertical ? origin.y() + along * size.height()
                                                                : origin.x() + along * size.width())));
                const QPoint device = vertical ? QPoint(across, lengthwise) : QPoint(lengthwise, across);
                const QPoint want(ShownPixel(device.x(), origin.x()), ShownPixel(device.y(), origin.y()));
                const bool onCanvas = QRect(QPoint(0, 0), M::PPodObraz.size()).contains(want);

                ClickDevice(&p.Main, device);
                const QString where = QStringLiteral("device (%1, %2), canvas (%3, %4)")
                                          .arg(device.x()).arg(device.y()).arg(want.x()).arg(want.y());
                QVERIFY2(p.State.UndoAvailable == onCanvas, qPrintable(where));
                if (onCanvas) {
                    QVERIFY2(p.State.UndoPoint == want, qPrintable(where + QStringLiteral(" filled at (%1, %2)")
                                                                   .arg(p.State.UndoPoint.x())
                                                                   .arg(p.State.UndoPoint.y())));
                    QCOMPARE(p.Main.Canvas.Bitmap().pixel(want), qRgb(1, 2, 3));
                    p.Main.LCofnijClick();
                }
                QVERIFY(!p.State.UndoAvailable);
                QCOMPARE(p.Main.Canvas.Bitmap(), before);
            }
        }
    }

    // Copy gives the canvas bitmap at its own size, whatever the screen.
    void copyGivesTheCanvasBitmap()
    {
        Program p(Folder);
        p.ShowCodedPicture();
        p.ClickArtwork(QRectF(M::LKopiujObrazek).center());
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(700, 450));
        QCOMPARE(copied.convertToFormat(QImage::Format_RGB888), p.Main.Canvas.Bitmap());
    }

    // The skin is drawn from the renditions for the screen, device pixel for
    // device pixel: nowhere an enlarged 1x picture. Compared where no other
    // control lies over the picture.
    void skinFromRenditions_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QPoint>("place");    // of the picture in the window
        QTest::addColumn<QRect>("part");      // of the picture shown, 1x pixels; empty: all
        QTest::addColumn<QRect>("compared");  // of the part, 1x pixels
        const QString main = QString::fromLatin1(ArtworkNames::GlownyTlo);
        const QString sheet = QString::fromLatin1(ArtworkNames::IkonyFolderPicture);
        QTest::newRow("main background: title band")
            << "main" << main << QPoint(0, 0) << QRect() << M::TitleBand;
        QTest::newRow("main background: menu") << "main" << main << QPoint(0, 0) << QRect() << M::MenuBox;
        QTest::newRow("main background: palette sets")
            << "main" << main << QPoint(0, 0) << QRect() << M::SetEmblems;
        QTest::newRow("swatches") << "main" << QStringLiteral(":/named/PODSTAWA") << M::PPodBarwiki.topLeft()
                                  << QRect() << QRect(QPoint(0, 0), M::PPodBarwiki.size());
        QTest::newRow("browser background: heading")
            << "browser" << QString::fromLatin1(ArtworkNames::MiniaturyTlo) << QPoint(0, 0) << QRect()
            << QRect(0, 0, B::ClientSize.width(), 36);
        QTest::newRow("close arrow") << "browser" << QString::fromLatin1(ArtworkNames::Wstecz)
                                     << B::PPodClose.topLeft() << QRect() << QRect(QPoint(0, 0), B::ArrowSize);
        QTest::newRow("folder button") << "browser" << sheet
                                       << QPoint(B::FolderButtonLeft, B::FolderButtonTops[0])
                                       << Layout::IconSheet::IconRect(1)
                                       << QRect(QPoint(0, 0), B::FolderButtonSize);
        QTest::newRow("about picture") << "about" << QString::fromLatin1(ArtworkNames::About) << QPoint(0, 0)
                                       << QRect() << QRect(QPoint(0, 0), A::ClientSize);
    }
    void skinFromRenditions()
    {
        QFETCH(QString, window);
        QFETCH(QString, picture);
        QFETCH(QPoint, place);
        QFETCH(QRect, part);
        QFETCH(QRect, compared);
        Program p(Folder);
        QWidget *w = &p.Main;
        if (window == "browser") {
            p.ShowBrowser();
            w = &p.Browser;
        } else if (window == "about") {
            p.About.show();
            QVERIFY(QTest::qWaitForWindowExposed(&p.About));
            w = &p.About;
        }
        const QImage shown = Grab(w);
        const QImage want = (Ratio() == 1.0 ? (part.isEmpty() ? QImage(picture) : QImage(picture).copy(part))
                                            : ArtworkForScreen(picture, Ratio(), part))
                                .convertToFormat(QImage::Format_RGB32);
        QVERIFY(!want.isNull());
        // Where a control's corner falls inside a device pixel, the picture
        // is placed at the nearer device pixel, half way rounding up; the
        // device pixels along the compared region's edges are left out.
        const QPoint origin(int(std::floor(place.x() * Ratio() + 0.5)), int(std::floor(place.y() * Ratio() + 0.5)));
        const QRect region = QRect(QPointF(compared.topLeft() * Ratio()).toPoint(),
                                   Renditions::RenditionSize(compared.size(), Ratio()))
                                 .intersected(want.rect())
                                 .adjusted(1, 1, -1, -1);
        int differing = 0;
        QPoint firstDiffering;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                if (shown.pixel(origin.x() + x, origin.y() + y) != want.pixel(x, y) && !differing++)
                    firstDiffering = QPoint(x, y);
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 of %2 device pixels differ, the first at (%3, %4)")
                                                .arg(differing).arg(region.width() * region.height())
                                                .arg(firstDiffering.x()).arg(firstDiffering.y())));
    }

    // Thumbnails keep the design's 146 x 97 pixels, each drawn as a block of
    // device pixels, on a field drawn for the screen: cell by cell as the
    // pictures are made, or from the thumbnails an earlier run kept.
    void thumbnailsAsBlocks_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("made as the page comes") << false;
        QTest::newRow("kept by an earlier run") << true;
    }
    void thumbnailsAsBlocks()
    {
        QFETCH(bool, kept);
        const QPoint folderButton = DevicePixel(
            QRectF(QRect(QPoint(B::FolderButtonLeft, B::FolderButtonTops[0]), B::FolderButtonSize)).center());
        QDir(Folder.CacheFolder()).removeRecursively();
        if (kept) {
            Program earlier(Folder);
            earlier.ShowBrowser();
            ClickDevice(&earlier.Browser, folderButton);
            earlier.SettleBrowser();
            earlier.Browser.Thumbnails().WaitForThreads();
        }
        Program p(Folder);
        p.ShowBrowser();
        ClickDevice(&p.Browser, folderButton);
        if (kept) {
            // Drawn from the kept thumbnails, read on the worker threads,
            // without a picture being opened.
            QTRY_VERIFY_WITH_TIMEOUT(!p.Browser.PageComing(), 30000);
            QCOMPARE(p.Browser.Thumbnails().PicturesBegun(), 0);
        }
        p.SettleBrowser();
        const PageDrawing &page = p.Browser.Thumbnails().Drawing();
        QCOMPARE(int(page.Cells.size()), CellsPerPage);
        for (const PageCell &cell : page.Cells) {
            QVERIFY(cell.Drawn);
            QCOMPARE(cell.FromCache, kept);
        }
        QCOMPARE(p.State.FileList.size(), 12);
        QImage picture, thumbnail;
        LoadPictureFile(PictureFilePath(p.State, 4), picture);
        ResampleTo(ThumbnailWidth, ThumbnailHeight, ThumbnailFilter, ThumbnailSupport, picture, thumbnail);
        QCOMPARE(thumbnail.size(), QSize(146, 97));

        const QImage &field = p.Browser.Field();
        const QPointF origin = QPointF(B::CellCorner(4) + B::ThumbnailOffset) * Ratio();
        const QRectF area(origin, QSizeF(146, 97) * Ratio());
        const auto [left, right] = DeviceSpan(area.left(), area.right());
        const auto [top, bottom] = DeviceSpan(area.top(), area.bottom());
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const QPoint want(ShownPixel(x, origin.x()), ShownPixel(y, origin.y()));
                QVERIFY2(field.pixel(x, y) == thumbnail.pixel(want),
                         qPrintable(QStringLiteral("field (%1, %2)").arg(x).arg(y)));
            }

        // The window shows the field device pixel for device pixel.
        const QPoint corner = B::PPodMiniatury.topLeft() * Ratio();
        if (QPointF(B::PPodMiniatury.topLeft()) * Ratio() == QPointF(corner)) {
            const QImage shown = Grab(&p.Browser).copy(QRect(corner, field.size()));
            QCOMPARE(shown, field.convertToFormat(QImage::Format_RGB32));
        }
    }

    // The error box: the application's caption and the message, on the screen.
    void errorBox()
    {
        Program p(Folder);
        QString caption, text;
        QRect geometry;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            caption = box->windowTitle();
            text = box->text();
            geometry = box->frameGeometry();
            box->accept();
        });
        const ErrorBoxFunction recorder = SetErrorBoxFunction(ModalBox);
        ShowErrorBox(&p.Main, QStringLiteral("Nie można wczytać obrazka"));
        SetErrorBoxFunction(recorder);
        QCOMPARE(caption, QStringLiteral("Barwiki 1.0"));
        QCOMPARE(text, QStringLiteral("Nie można wczytać obrazka."));
        QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(geometry));
    }
};

QTEST_MAIN(TestScaling)
#include "tst_scaling.moc"
