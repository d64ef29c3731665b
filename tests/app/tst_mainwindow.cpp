// The main window driven with real mouse events on its real controls.

#include "app/UGlowny.h"
#include "colouring/KoloryWykaz.h"
#include "layout/Layout.h"
#include "tests/TestErrorBoxes.h"
#include "tests/TestMouse.h"
#include "widgets/Controls.h"
#include "widgets/ErrorBox.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Starts the real main window against a made-up screen, sends mouse events to its widgets, and
// compares ProgramState with what those widgets show. Nearly every test builds its own Started,
// which owns the state and the window and runs the start-up through FormShow, so colours and modes
// are not carried over in memory. The settings file is shared, though: a click on LClose writes it
// and the next start reads it back, so a test that stores full screen has to store windowed mode
// again before it ends. Error boxes are collected in Errors, and any left there fail the test in
// cleanup.
Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {

// Both values are captured by copy, so the returned functions outlive the arguments and give the
// same answer on any machine, whatever display the tests run on.
ScreenInfo FixedScreen(QRect workArea, QSize screen)
{
    return {[workArea] { return workArea; }, [screen] { return screen; }};
}

QRgb Rgb(Colour c) { return ColourToQRgb(c); }

// The control of the panel that a press at the point reaches: the topmost
// visible child there, as Qt hands a press to the last child shown above the
// others.
QWidget *PressedControl(QWidget *panel, QPoint point)
{
    // Qt keeps siblings in stacking order with the topmost last, which is why the search runs from
    // the end and stops at its first hit.
    const QObjectList children = panel->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        // Children that are not widgets give null here and are passed over.
        auto *child = qobject_cast<QWidget *>(*it);
        // isHidden rather than isVisible: a child of a window not yet on the screen counts as not
        // visible, yet it would take the press once shown. geometry() is in the panel's
        // coordinates, as the point is.
        if (child && !child->isHidden() && child->geometry().contains(point))
            return child;
    }
    // Null means the point lies on the bare panel; the caller reports it as "nothing".
    return nullptr;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

    QStringList Errors;
    // Must stay below Errors, because members are built in the order of declaration and the
    // recorder is given that list.
    RecordErrorBoxes Recorder{Errors};

    // A started window on a 1920 x 1080 screen whose work area is 1920 x 1040.
    struct Started
    {
        // Declared before the window, which is built on it and destroyed first. Window and test
        // share this one object: a test sets a field here and then calls the window, or clicks and
        // reads the field back.
        ProgramState State;
        TFGlowny Window;
        explicit Started(QRect workArea = {0, 0, 1920, 1040}, QSize screen = {1920, 1080})
            : Window(State, FixedScreen(workArea, screen))
        {
            // Set before the start-up so that closing the window runs this empty function; tests
            // that care about the end put a counter here afterwards.
            Window.EndProgram = [] {};
            Window.FormShow();
        }
    };

private slots:
    void initTestCase()
    {
        // Settings go to a private test folder, never the user's own.
        QStandardPaths::setTestModeEnabled(true);
        // Test mode has to be on before this line, otherwise the location would be the user's real
        // configuration folder and its whole contents would be deleted. Clearing it gives the
        // first start no stored settings.
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .removeRecursively();
    }
    void init() { Errors.clear(); }
    // A test that expects an error box has to check it and clear Errors itself, or it fails here.
    void cleanup() { QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n'))); }

    void startUpState()
    {
        Started s;
        QCOMPARE(s.State.LeftColour, ColourFromRgb(153, 205, 255));
        QCOMPARE(s.State.RightColour, ColourFromRgb(255, 255, 255));
        QCOMPARE(s.State.PaletteSet, 1);
        QCOMPARE(s.State.CurrentPicture, -1);
        // LAktGora shows the left button's colour; LAktDol1 and LAktDol2 both show the right
        // button's.
        QCOMPARE(s.Window.LAktGora->colour(), qRgb(153, 205, 255));
        QCOMPARE(s.Window.LAktDol1->colour(), qRgb(255, 255, 255));
        QCOMPARE(s.Window.LAktDol2->colour(), qRgb(255, 255, 255));
        QCOMPARE(s.Window.ImPodBarwiki->image().size(), Layout::Swatch::ImageSize);
        QCOMPARE(s.Window.ImPodObraz->image().size(), Layout::Canvas::StartPictureSize);
        // The window is exactly as large as the artwork, 800 x 572, so the panel needs no offset.
        QCOMPARE(s.Window.size(), QSize(800, 572));
        QCOMPARE(s.Window.PTlo->pos(), QPoint(0, 0));
        // Paths are made by appending straight to ExeDir, so the slash has to be part of it.
        QVERIFY(s.State.ExeDir.endsWith('/'));
    }

    // What a user meets at each place of the window: the control a press there
    // reaches (anywhere inside its area, up to its edges), the pointer's shape
    // and the hint.
    void controls_data()
    {
        // Rectangles are in the coordinates of PTlo and given as left, top, width and height. The
        // one of LOpenMiniatury, QRect(27, 88, 33, 33), thus covers x 27 to 59 and y 88 to 120.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("hint");
        const int hand = Qt::PointingHandCursor, arrow = Qt::ArrowCursor;
        QTest::newRow("LOpenMiniatury") << "LOpenMiniatury" << QRect(27, 88, 33, 33) << hand << "Otwórz miniaturki";
        QTest::newRow("LKopiujObrazek") << "LKopiujObrazek" << QRect(86, 89, 33, 33) << hand << "Kopiuj obrazek";
        // The space at the end belongs to the hint; the comparison is exact.
        QTest::newRow("LCofnij") << "LCofnij" << QRect(139, 88, 33, 33) << hand << "Cofnij ostatnie zalanie ";
        QTest::newRow("LClose") << "LClose" << QRect(779, 6, 13, 13) << hand << "Zakończ pracę z programem";
        QTest::newRow("LHelp") << "LHelp" << QRect(745, 6, 13, 13) << hand << "Pomoc";
        QTest::newRow("LMinimize") << "LMinimize" << QRect(764, 8, 13, 13) << hand << "Minimalizuj";
        QTest::newRow("LResize") << "LResize" << QRect(717, 6, 18, 14) << hand << "Pomoc";
        QTest::newRow("LListwaGorna") << "LListwaGorna" << QRect(8, 4, 697, 17) << arrow << "";
        QTest::newRow("LPaleta1") << "LPaleta1" << QRect(89, 478, 17, 18) << hand << "";
        QTest::newRow("LPaleta10") << "LPaleta10" << QRect(32, 417, 17, 18) << hand << "";
        QTest::newRow("LAktGora") << "LAktGora" << QRect(21, 477, 23, 23) << arrow << "";
        // This piece covers x 46 to 58 and y 488 to 501, and LAktDol2 covers x 36 to 58 and y 502
        // to 510: they meet without overlapping and form an L around the corner of LAktGora.
        QTest::newRow("LAktDol1") << "LAktDol1" << QRect(46, 488, 13, 14) << arrow << "";
        QTest::newRow("LAktDol2") << "LAktDol2" << QRect(36, 502, 23, 9) << arrow << "";
        QTest::newRow("LNazwaPliku") << "LNazwaPliku" << QRect(224, 60, 529, 15) << arrow << "";
        QTest::newRow("PPodObraz") << "PPodObraz" << QRect(202, 96, 580, 400) << arrow << "";
        QTest::newRow("PPodBarwiki") << "PPodBarwiki" << QRect(86, 293, 91, 118) << arrow << "";
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(int, cursor);
        QFETCH(QString, hint);
        Started s;
        TFGlowny &w = s.Window;
        // Names count the palette labels from 1 while the array counts from 0, so LPaleta10 is
        // LPaleta[9].
        const QHash<QString, QWidget *> byName{
            {"LOpenMiniatury", w.LOpenMiniatury}, {"LKopiujObrazek", w.LKopiujObrazek},
            {"LCofnij", w.LCofnij}, {"LClose", w.LClose}, {"LHelp", w.LHelp},
            {"LMinimize", w.LMinimize}, {"LResize", w.LResize}, {"LListwaGorna", w.LListwaGorna},
            {"LPaleta1", w.LPaleta[0]}, {"LPaleta10", w.LPaleta[9]}, {"LAktGora", w.LAktGora},
            {"LAktDol1", w.LAktDol1}, {"LAktDol2", w.LAktDol2}, {"LNazwaPliku", w.LNazwaPliku},
            {"PPodObraz", w.PPodObraz}, {"PPodBarwiki", w.PPodBarwiki}};
        QWidget *control = byName.value(name);
        // A name in the table that has no entry in the hash gives null; stop here instead of
        // calling through it below.
        QVERIFY(control);
        // QRect's corners are the last pixels inside it, so all five points must reach the
        // control.
        for (const QPoint point : {rect.center(), rect.topLeft(), rect.topRight(),
                                   rect.bottomLeft(), rect.bottomRight()}) {
            QWidget *reached = PressedControl(w.PTlo, point);
            QVERIFY2(reached == control,
                     qPrintable(QStringLiteral("(%1, %2) reaches %3")
                                    .arg(point.x()).arg(point.y())
                                    .arg(reached ? QString::fromLatin1(reached->metaObject()->className()) : QStringLiteral("nothing"))));
        }
        // Just outside its area a press no longer reaches it.
        const QPoint middle = rect.center();
        // One pixel beyond the middle of each side. For LCofnij, whose middle is (155, 104), these
        // are (138, 104), (172, 104), (155, 87) and (155, 121). Another control may lie there, so
        // the check is just that it is not this one.
        for (const QPoint point : {QPoint(rect.left() - 1, middle.y()), QPoint(rect.right() + 1, middle.y()),
                                   QPoint(middle.x(), rect.top() - 1), QPoint(middle.x(), rect.bottom() + 1)})
            QVERIFY(PressedControl(w.PTlo, point) != control);
        QCOMPARE(int(control->cursor().shape()), cursor);
        QCOMPARE(control->toolTip(), hint);
    }

    // The two panels lie above every label.
    void stacking()
    {
        Started s;
        // A position in this list is a position in the stack: the higher index lies on top.
        const QObjectList children = s.Window.PTlo->children();
        const qsizetype canvas = children.indexOf(s.Window.PPodObraz);
        const qsizetype swatches = children.indexOf(s.Window.PPodBarwiki);
        // The casts give the braced list a single element type, as the labels may be of different
        // classes.
        for (QWidget *label : {static_cast<QWidget *>(s.Window.LCofnij),
                               static_cast<QWidget *>(s.Window.LResize),
                               static_cast<QWidget *>(s.Window.LAktGora)}) {
            QVERIFY(children.indexOf(label) < canvas);
            QVERIFY(children.indexOf(label) < swatches);
        }
    }

    // The 22 x 22 hit grid over the swatch image, with its fifth column and
    // sixth row that fall outside the painted squares.
    void swatchHitGrid_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("cell");
        // With column and row counted from 0 as x / 22 and y / 22, the expected cell is row * 4 +
        // column + 1. The fifth column therefore runs on into the next row: (88, 0) gives 5 and
        // (88, 22) gives 9. Results above 20 become cell 1: (88, 88) would be 21 and (90, 117)
        // would be 25.
        QTest::newRow("origin") << 1 << QPoint(0, 0) << 1;
        QTest::newRow("column 5 row 1") << 1 << QPoint(88, 0) << 5;
        QTest::newRow("column 5 row 2") << 1 << QPoint(88, 22) << 9;
        QTest::newRow("column 5 row 5 gives cell 1") << 1 << QPoint(88, 88) << 1;
        QTest::newRow("row 6") << 1 << QPoint(0, 110) << 1;
        QTest::newRow("bottom right corner") << 1 << QPoint(90, 117) << 1;
        // 66 is the first pixel of the fourth column and row, 3 * 4 + 3 + 1 = 16; one pixel less
        // on both axes gives 2 * 4 + 2 + 1 = 11.
        QTest::newRow("66,66") << 1 << QPoint(66, 66) << 16;
        QTest::newRow("65,65") << 1 << QPoint(65, 65) << 11;
        // The hit grid does not follow the painted squares exactly: y 66 already counts as the
        // fourth row, 3 * 4 + 1 + 1 = 14.
        QTest::newRow("lowest rows of a third-row square") << 3 << QPoint(30, 66) << 14;
        QTest::newRow("last cell") << 7 << QPoint(87, 87) << 16;
        QTest::newRow("cell 20") << 7 << QPoint(70, 100) << 20;
        QTest::newRow("set 10 cell 17") << 10 << QPoint(0, 100) << 17;
    }
    void swatchHitGrid()
    {
        QFETCH(int, set);
        QFETCH(QPoint, point);
        QFETCH(int, cell);
        Started s;
        // The set is chosen by a click on its label, so the test also covers the way from label to
        // swatch image.
        QTest::mouseClick(s.Window.LPaleta[set - 1], Qt::LeftButton);
        QCOMPARE(s.State.PaletteSet, set);
        // Sets and cells are numbered from 1, the table from 0.
        const Colour expected = PaletteTable[set - 1][cell - 1];

        ClickAt(s.Window.ImPodBarwiki, Qt::LeftButton, point);
        QCOMPARE(s.State.LeftColour, expected);
        QCOMPARE(s.Window.LAktGora->colour(), Rgb(expected));

        ClickAt(s.Window.ImPodBarwiki, Qt::RightButton, point);
        QCOMPARE(s.State.RightColour, expected);
        QCOMPARE(s.Window.LAktDol1->colour(), Rgb(expected));
        QCOMPARE(s.Window.LAktDol2->colour(), Rgb(expected));
    }

    // The point lies in cell 6, 1 * 4 + 1 + 1, where the left or right button would pick a colour,
    // so it is the button alone that leaves both colours at their start values.
    void middleButtonPicksNothing()
    {
        Started s;
        QTest::mouseClick(s.Window.ImPodBarwiki, Qt::MiddleButton, {}, QPoint(30, 30));
        QCOMPARE(s.State.LeftColour, ColourFromRgb(153, 205, 255));
        QCOMPARE(s.State.RightColour, ColourFromRgb(255, 255, 255));
        QCOMPARE(s.Window.LAktGora->colour(), qRgb(153, 205, 255));
        QCOMPARE(s.Window.LAktDol2->colour(), qRgb(255, 255, 255));
    }

    void switchingSetsKeepsColours()
    {
        Started s;
        QTest::mouseClick(s.Window.ImPodBarwiki, Qt::LeftButton, {}, QPoint(30, 5));   // cell 2
        QTest::mouseClick(s.Window.ImPodBarwiki, Qt::RightButton, {}, QPoint(50, 50)); // cell 11
        // Kept as a copy, to prove that choosing another set really redraws the swatches.
        const QImage set1 = s.Window.ImPodBarwiki->image();
        QTest::mouseClick(s.Window.LPaleta[3], Qt::LeftButton);
        QCOMPARE(s.State.PaletteSet, 4);
        QVERIFY(s.Window.ImPodBarwiki->image() != set1);
        // Going to set 4 and back must leave both chosen colours alone; they are values of their
        // own, not positions in the set on show.
        QTest::mouseClick(s.Window.LPaleta[0], Qt::LeftButton);
        QCOMPARE(s.State.LeftColour, PaletteTable[0][1]);
        QCOMPARE(s.State.RightColour, PaletteTable[0][10]);
        QCOMPARE(s.Window.LAktGora->colour(), Rgb(PaletteTable[0][1]));
        QCOMPARE(s.Window.LAktDol1->colour(), Rgb(PaletteTable[0][10]));
        // A following press picks from the set now shown.
        QTest::mouseClick(s.Window.LPaleta[4], Qt::LeftButton);
        // The same point as in the first press, still cell 2, but now looked up in set 5.
        QTest::mouseClick(s.Window.ImPodBarwiki, Qt::LeftButton, {}, QPoint(30, 5));
        QCOMPARE(s.State.LeftColour, PaletteTable[4][1]);
    }

    void panelCentring_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("artwork");
        QTest::addColumn<int>("offset");
        // The offset is half the difference, and an exact half goes to the even neighbour: (1023 -
        // 800) / 2 = 111.5 gives 112, while (1009 - 572) / 2 = 218.5 gives 218. Plain rounding up
        // would pass the first row and fail the second.
        QTest::newRow("1023 wide: 111.5 to even 112") << 1023 << 800 << 112;
        QTest::newRow("1009 high: 218.5 to even 218") << 1009 << 572 << 218;
        QTest::newRow("571 high: -0.5 to 0") << 571 << 572 << 0;
        // A window smaller than the artwork gives a negative offset, which is kept and not cut to
        // 0.
        QTest::newRow("570 high: -1") << 570 << 572 << -1;
        QTest::newRow("1920 wide") << 1920 << 800 << 560;
        QTest::newRow("1040 high") << 1040 << 572 << 234;
    }
    void panelCentring()
    {
        QFETCH(int, window);
        QFETCH(int, artwork);
        QFETCH(int, offset);
        QCOMPARE(CentredPanelOffset(window, artwork), offset);
    }

    void fullScreenOnWorkArea()
    {
        Started s;
        // Setting the field changes nothing on the screen; FullScreenMode applies it.
        s.State.FullScreen = 1;
        s.Window.FullScreenMode();
        // The height is that of the work area, 1040, not of the screen, 1080. The panel is centred
        // in it: (1920 - 800) / 2 = 560 and (1040 - 572) / 2 = 234.
        QCOMPARE(s.Window.size(), QSize(1920, 1040));
        QVERIFY(s.Window.windowState() & Qt::WindowMaximized);
        QCOMPARE(s.Window.PTlo->pos(), QPoint(560, 234));
    }

    // The first showing centres the window on the screen.
    void centredAtFirstShowing()
    {
        ProgramState state;
        // Built by hand, because Started would already have run FormShow, and this test goes
        // through ShowAtStart.
        TFGlowny window(state, FixedScreen({0, 0, 1920, 1040}, {1920, 1080}));
        window.EndProgram = [] {};
        window.ShowAtStart();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Centred on the whole screen, not the work area: (1080 - 572) / 2 = 254, where the work
        // area would give 234.
        QCOMPARE(window.pos(), QPoint(560, 254));
        QCOMPARE(window.size(), QSize(800, 572));
    }

    void toggleTwiceReturnsToWindow()
    {
        Started s;
        s.Window.move(100, 50);
        QTest::mouseClick(s.Window.LResize, Qt::LeftButton);
        // The click both changes the stored mode and applies it, with no call to FullScreenMode
        // from the test.
        QCOMPARE(s.State.FullScreen, 1);
        QVERIFY(s.Window.windowState() & Qt::WindowMaximized);
        QTest::mouseClick(s.Window.LResize, Qt::LeftButton);
        QCOMPARE(s.State.FullScreen, 0);
        QCOMPARE(s.Window.windowState(), Qt::WindowNoState);
        QCOMPARE(s.Window.size(), QSize(800, 572));
        QCOMPARE(s.Window.PTlo->pos(), QPoint(0, 0));
    }

    // A stored mode other than 0 and 1 starts full screen; the first toggle
    // makes it 1 and stays full screen, the second switches to the window.
    void storedModeOtherThanZeroOrOne()
    {
        Started s;
        s.State.FullScreen = 2;
        s.Window.FullScreenMode();
        // The toggle leads to 0 from 1, and to 1 from the other values tried here, 0 and 2.
        QTest::mouseClick(s.Window.LResize, Qt::LeftButton);
        QCOMPARE(s.State.FullScreen, 1);
        QVERIFY(s.Window.windowState() & Qt::WindowMaximized);
        QTest::mouseClick(s.Window.LResize, Qt::LeftButton);
        QCOMPARE(s.State.FullScreen, 0);
        QCOMPARE(s.Window.windowState(), Qt::WindowNoState);
    }

    void dragByTheTopStrip_data()
    {
        // A column of this type works because of the metatype declared at the top.
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("moves");
        QTest::newRow("left, windowed") << Qt::LeftButton << false << true;
        QTest::newRow("right, windowed") << Qt::RightButton << false << true;
        QTest::newRow("left, full screen") << Qt::LeftButton << true << false;
    }
    void dragByTheTopStrip()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, fullScreen);
        QFETCH(bool, moves);
        Started s;
        if (fullScreen) {
            s.State.FullScreen = 1;
            s.Window.FullScreenMode();
        }
        s.Window.move(200, 100);
        // Read back instead of assumed, so the check holds even if the window system places the
        // window elsewhere.
        const QPoint start = s.Window.pos();
        Hotspot *strip = s.Window.LListwaGorna;
        // Positions are given on the screen: the strip moves with the window.
        const QPoint grab = strip->mapToGlobal(QPoint(300, 8));
        QTest::mousePress(strip, button, {}, strip->mapFromGlobal(grab));
        // The steps are offsets from the grab point, not from one another, so the window ends 600
        // right and 200 down, not 650 and 235. Each one is mapped to the strip afresh, since the
        // step before may have moved the window and the strip with it.
        for (const QPoint step : {QPoint(10, 5), QPoint(40, 30), QPoint(600, 200)})
            QTest::mouseMove(strip, strip->mapFromGlobal(grab + step));
        QTest::mouseRelease(strip, button, {}, strip->mapFromGlobal(grab + QPoint(600, 200)));
        QCOMPARE(s.Window.pos(), moves ? start + QPoint(600, 200) : start);
        QVERIFY(!s.Window.Dragging);
        // A move after the release drags nothing.
        QTest::mouseMove(strip, QPoint(5, 5));
        QCOMPARE(s.Window.pos(), moves ? start + QPoint(600, 200) : start);
    }

    void closeHotspotEndsTheProgram()
    {
        Started s;
        int ended = 0;
        // A counter instead of a flag, so that ending twice would fail as well.
        s.Window.EndProgram = [&] { ++ended; };
        QTest::mouseClick(s.Window.LClose, Qt::LeftButton);
        QCOMPARE(ended, 1);
    }

    // The mode survives a restart only through the close hotspot.
    void windowModeSurvivesRestart()
    {
        const QString file =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + "/NovApp/Barwiki/Barwiki.ini";
        // Earlier tests may have left the file behind, and a mode stored there would spoil the
        // first start.
        QFile::remove(file);
        {
            Started first;
            QCOMPARE(first.State.SettingsPath, file);
            // The file was removed just above and nothing has been closed yet, so the start-up
            // itself wrote it.
            QVERIFY(QFile::exists(file));
            QCOMPARE(first.State.FullScreen, 0);
            QTest::mouseClick(first.Window.LResize, Qt::LeftButton);
            QCOMPARE(first.State.FullScreen, 1);
        }
        {
            // Closed by other means: nothing was stored.
            Started second;
            QCOMPARE(second.State.FullScreen, 0);
            QTest::mouseClick(second.Window.LResize, Qt::LeftButton);
            QTest::mouseClick(second.Window.LClose, Qt::LeftButton);
            // Compares the exact length, so a change in what is written to the file shows up here.
            QCOMPARE(QFileInfo(file).size(), 28);
        }
        Started third;
        QCOMPARE(third.State.FullScreen, 1);
        QVERIFY(third.Window.windowState() & Qt::WindowMaximized);
        QCOMPARE(third.Window.PTlo->pos(), QPoint(560, 234));
        // Back to windowed mode and stored, since later tests read the same file and expect a
        // window of 800 x 572.
        QTest::mouseClick(third.Window.LResize, Qt::LeftButton);
        QTest::mouseClick(third.Window.LClose, Qt::LeftButton);
    }

    // A save that fails shows the error box and the program stays open.
    void failedSaveKeepsTheProgramOpen()
    {
        Started s;
        QTemporaryDir dir;
        // An ordinary file stands where the settings path needs a folder, so the folders below it
        // cannot be created, whatever rights the test runs with.
        QFile blocker(dir.filePath("plik"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Set after the start-up, which fills in SettingsPath itself.
        s.State.SettingsPath = dir.filePath("plik/NovApp/Barwiki/Barwiki.ini");
        int ended = 0;
        s.Window.EndProgram = [&] { ++ended; };
        QTest::mouseClick(s.Window.LClose, Qt::LeftButton);
        QCOMPARE(ended, 0);
        QCOMPARE(Errors.size(), 1);
        QVERIFY(Errors.first().contains("Barwiki.ini"));
        // The box was expected; left in the list it would fail cleanup.
        Errors.clear();
    }

    void pressOutsideHotspotsDoesNothing()
    {
        Started s;
        const ProgramState before = s.State;
        // Both points miss the areas listed in controls_data: the lowest ends at y 510 and the
        // leftmost begins at x 8.
        QTest::mouseClick(s.Window.ImTlo, Qt::LeftButton, {}, QPoint(400, 540));
        QTest::mouseClick(s.Window.ImTlo, Qt::RightButton, {}, QPoint(5, 200));
        QCOMPARE(s.State.LeftColour, before.LeftColour);
        QCOMPARE(s.State.PaletteSet, before.PaletteSet);
        QCOMPARE(s.State.FullScreen, before.FullScreen);
        QCOMPARE(s.Window.size(), QSize(800, 572));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
