// Full screen with the parent's option to fill the screen: the panel drawn at
// the largest scale that fits, margins black, and every press acting on what
// is drawn under it. CTest runs this program on screens of a few sizes (and
// one dense screen), each an offscreen screen the window is maximised on.

#include "app/UGlowny.h"
#include "colouring/KoloryWykaz.h"
#include "layout/Layout.h"
#include "tests/TestErrorBoxes.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cmath>

namespace M = Layout::Main;

namespace {

double Ratio()
{
    return qApp->devicePixelRatio();
}

// A press and release of a device pixel of a window, as the window system
// reports it: at the device pixel's corner, which Qt turns into pixels.
void ClickDevice(QWidget *window, QPoint device, Qt::MouseButton button)
{
    static int timestamp = 0;
    timestamp += 1000; // never a double click
    QWindow *handle = window->windowHandle();
    QVERIFY(handle);
    const QPointF local = QPointF(device) / Ratio();
    const QPointF global = local + QPointF(handle->mapToGlobal(QPoint(0, 0)));
    qt_handleMouseEvent(handle, local, global, button, button, QEvent::MouseButtonPress,
                        Qt::NoModifier, timestamp);
    qt_handleMouseEvent(handle, local, global, Qt::NoButton, button, QEvent::MouseButtonRelease,
                        Qt::NoModifier, timestamp + 1);
}

QImage Grab(QWidget *window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The device pixel at the centre of a rectangle of the panel's design pixels.
QPoint DeviceCentre(const TFGlowny &w, const QRect &design)
{
    const QRectF onPanel = QRectF(design.topLeft() * w.PanelScale, design.size() * w.PanelScale);
    const QPointF centre = w.PTlo->mapTo(&w, onPanel.center());
    return QPoint(int(std::floor(centre.x() * Ratio())), int(std::floor(centre.y() * Ratio())));
}

} // namespace

class TestFillScreen : public QObject
{
    Q_OBJECT

    QStringList Errors;
    RecordErrorBoxes Recorder{Errors};

    // The window started in full screen on the primary screen, shown.
    struct Started
    {
        ProgramState State;
        TFGlowny Window;
        explicit Started(bool fill) : Window(State)
        {
            Window.EndProgram = [] {};
            Window.Options.FillScreen = fill;
            Window.FormShow();
            State.FullScreen = 1;
            Window.FullScreenMode();
            Window.show();
        }
    };

    // The scale the panel must have on this screen.
    static double Expected(QSize window)
    {
        return std::min(window.width() / 800.0, window.height() / 572.0);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .removeRecursively();
        qInfo("screen %dx%d at %g device pixels per pixel",
              QGuiApplication::primaryScreen()->geometry().width(),
              QGuiApplication::primaryScreen()->geometry().height(), Ratio());
    }
    void init() { Errors.clear(); }
    void cleanup() { QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n'))); }

    void panelFillsTheScreen()
    {
        Started s(true);
        TFGlowny &w = s.Window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        QTRY_COMPARE(w.size(), screen);
        QCOMPARE(w.PanelScale, Expected(w.size()));
        qInfo("panel scale %.4f: %dx%d pixels of %dx%d", w.PanelScale, w.PTlo->width(),
              w.PTlo->height(), w.width(), w.height());
        if (screen.width() >= 1920 && screen.height() >= 1080)
            QVERIFY(w.PanelScale >= 1.75);
        QCOMPARE(w.PTlo->size(), ScaledRect(QRect(QPoint(0, 0), M::ArtworkSize), w.PanelScale).size());
        // Centred, touching two opposite edges of the window.
        QCOMPARE(w.PTlo->x(), CentredPanelOffset(w.width(), w.PTlo->width()));
        QCOMPARE(w.PTlo->y(), CentredPanelOffset(w.height(), w.PTlo->height()));
        QVERIFY(w.PTlo->width() >= w.width() - 1 || w.PTlo->height() >= w.height() - 1);

        // The margins black, the skin drawn from its rendition: a pixel of
        // the title band's green at the panel's top and bottom lines.
        const QImage shot = Grab(&w);
        if (w.PTlo->x() > 0) {
            QCOMPARE(QColor(shot.pixel(0, shot.height() / 2)), QColor(Qt::black));
            QCOMPARE(QColor(shot.pixel(shot.width() - 1, shot.height() / 2)), QColor(Qt::black));
        }
        const QPoint title = DeviceCentre(w, QRect(300, 0, 10, 4));
        QVERIFY(QColor(shot.pixel(title)) != QColor(Qt::black));
    }

    // Every hotspot of the window is where its pictogram is drawn: a press at
    // the centre of its 1x place, scaled, reaches it.
    void hotspotsWhereDrawn()
    {
        Started s(true);
        TFGlowny &w = s.Window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const std::pair<QWidget *, QRect> hotspots[] = {
            {w.LOpenMiniatury, M::LOpenMiniatury}, {w.LKopiujObrazek, M::LKopiujObrazek},
            {w.LCofnij, M::LCofnij}, {w.LClose, M::LClose}, {w.LHelp, M::LHelp},
            {w.LMinimize, M::LMinimize}, {w.LResize, M::LResize}, {w.LPaleta[0], M::LPaleta[0]},
            {w.LPaleta[9], M::LPaleta[9]}, {w.ImPodObraz, M::PPodObraz}, {w.ImPodBarwiki, M::PPodBarwiki}};
        for (const auto &[control, design] : hotspots) {
            const QPoint centre = QPointF(QPointF(DeviceCentre(w, design)) / Ratio()).toPoint();
            QCOMPARE(w.childAt(centre), control);
            // Its area grew with the panel.
            QVERIFY(control->width() >= int(design.width() * w.PanelScale));
        }
    }

    // A press on a swatch picks the colour drawn there, with either button.
    void swatchPressPicksWhatIsDrawn_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("cell 1, left") << 1 << Qt::LeftButton;
        QTest::newRow("cell 7, right") << 7 << Qt::RightButton;
        QTest::newRow("cell 20, left") << 20 << Qt::LeftButton;
    }
    void swatchPressPicksWhatIsDrawn()
    {
        QFETCH(int, cell);
        QFETCH(Qt::MouseButton, button);
        Started s(true);
        TFGlowny &w = s.Window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect square = Layout::Swatch::SquareRect(cell).translated(M::PPodBarwiki.topLeft());
        const QPoint device = DeviceCentre(w, square);
        const QRgb drawn = Grab(&w).pixel(device);
        ClickDevice(&w, device, button);
        const Colour picked = button == Qt::LeftButton ? s.State.LeftColour : s.State.RightColour;
        QCOMPARE(ColourToQRgb(picked), ColourToQRgb(SwatchColour(1, cell)));
        // The swatch's rendition shows that colour there (smoothed only at its edges).
        QCOMPARE(QColor(drawn), QColor(ColourToQRgb(picked)));
    }

    // A press on the last device pixel of a white region before a black line
    // fills that region: the pixel pressed shows the colour afterwards. A
    // press landing one canvas pixel further would hit the line and fill
    // nothing.
    void regionPressFillsWhatIsDrawn()
    {
        Started s(true);
        TFGlowny &w = s.Window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // White strips between black lines of one pixel, at uneven spacing,
        // so that the lines fall on every phase of the blocks.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QImage strips(M::PPodObraz.size(), QImage::Format_RGB888);
        strips.fill(Qt::white);
        for (int x = 5, gap = 3; x < strips.width(); x += gap, gap = gap % 9 + 2) {
            for (int y = 0; y < strips.height(); ++y)
                strips.setPixel(x, y, qRgb(0, 0, 0));
        }
        const QString path = dir.filePath(QStringLiteral("paski.png"));
        QVERIFY(strips.save(path));
        w.Canvas.OpenChosenPicture(1, path);
        w.ImPodObraz->update();
        const QImage before = Grab(&w);
        const QRect canvas(w.ImPodObraz->mapTo(&w, QPoint(0, 0)) * Ratio(),
                           w.ImPodObraz->size() * Ratio());
        // Along rows through the canvas, the first white device pixel with a
        // black one right after it.
        std::optional<QPoint> pressed;
        for (int y = canvas.top() + canvas.height() / 3; y < canvas.bottom() && !pressed; y += 7) {
            for (int x = canvas.left() + 20; x < canvas.right() - 20; ++x) {
                if (before.pixel(x, y) == qRgb(255, 255, 255) && before.pixel(x + 1, y) == qRgb(0, 0, 0)) {
                    pressed = QPoint(x, y);
                    break;
                }
            }
        }
        QVERIFY2(pressed, "a white device pixel beside a line");
        // And the first white device pixel after that line, with the right
        // button: a press landing one canvas pixel before it would hit the line.
        QPoint after = *pressed + QPoint(1, 0);
        while (before.pixel(after) == qRgb(0, 0, 0))
            after.rx() += 1;
        s.State.RightColour = ColourFromRgb(250, 120, 10);
        ClickDevice(&w, *pressed, Qt::LeftButton);
        ClickDevice(&w, after, Qt::RightButton);
        const QImage filled = Grab(&w);
        QCOMPARE(QColor(filled.pixel(*pressed)), QColor(ColourToQRgb(s.State.LeftColour)));
        QCOMPARE(QColor(filled.pixel(after)), QColor(ColourToQRgb(s.State.RightColour)));
        // The line between stays black, drawn as blocks of whole canvas pixels.
        QCOMPARE(QColor(filled.pixel(*pressed + QPoint(1, 0))), QColor(Qt::black));
        QCOMPARE(QColor(filled.pixel(after - QPoint(1, 0))), QColor(Qt::black));
    }

    // With the option off, full screen is what it always was: the panel at its
    // size on black.
    void optionOffKeepsThePanelsSize()
    {
        Started s(false);
        TFGlowny &w = s.Window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.PanelScale, 1.0);
        QCOMPARE(w.PTlo->size(), M::ArtworkSize);
        QCOMPARE(w.LClose->geometry(), M::LClose);
        QCOMPARE(w.ImPodObraz->zoom(), 1.0);
    }

    // Back to the window: everything at its design place and size again.
    void windowModeIsUnscaled()
    {
        Started s(true);
        TFGlowny &w = s.Window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.LResizeClick();
        QCOMPARE(s.State.FullScreen, 0);
        QCOMPARE(w.PanelScale, 1.0);
        QCOMPARE(w.PTlo->geometry(), QRect(QPoint(0, 0), M::ArtworkSize));
        QCOMPARE(w.LOpenMiniatury->geometry(), M::LOpenMiniatury);
        QCOMPARE(w.PPodObraz->geometry(), M::PPodObraz);
        QCOMPARE(w.ImPodObraz->geometry(), QRect(QPoint(0, 0), M::PPodObraz.size()));
        QCOMPARE(w.LNazwaPliku->font().pixelSize(), 11);
    }
};

QTEST_MAIN(TestFillScreen)
#include "tst_fillscreen.moc"
