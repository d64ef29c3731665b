// The windows driven by the keyboard alone: Tab through the controls, the
// focus mark shown once a key is used, the swatches and the canvas's
// crosshair, the browser's arrows and pages, and F11.

#include "app/UAbout.h"
#include "app/UGlowny.h"
#include "app/UMiniatury.h"
#include "browser/ThumbnailCache.h"
#include "colouring/KoloryWykaz.h"
#include "layout/Layout.h"
#include "library/PictureLibrary.h"
#include "tests/TestErrorBoxes.h"
#include "widgets/Controls.h"
#include "widgets/Keyboard.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace M = Layout::Main;

namespace {

// A library of one folder of twelve pictures: white with a black frame, so
// that a press anywhere inside fills the whole middle.
struct ProgramFolder
{
    QTemporaryDir Dir;
    ProgramFolder()
    {
        QDir root(Dir.path());
        root.mkpath(QStringLiteral("Obrazki/Alfabet"));
        root.mkpath(QStringLiteral("Obrazki/Pojazdy"));
        for (int n = 1; n <= 12; ++n) {
            QImage picture(580, 400, QImage::Format_RGB888);
            picture.fill(Qt::black);
            for (int y = 4; y < 396; ++y)
                for (int x = 4; x < 576; ++x)
                    picture.setPixel(x, y, qRgb(255, 255, 255));
            picture.save(root.filePath(QStringLiteral("Obrazki/Alfabet/p%1.png").arg(n, 2, 10, QLatin1Char('0'))));
        }
    }
    QString ExeDir() const { return Dir.path() + QLatin1Char('/'); }
};

struct Program
{
    ProgramState State;
    TFGlowny Main;
    TFMiniatury Browser;
    TFAbout About;

    explicit Program(const ProgramFolder &folder, bool keyboardFromStart = false)
        : Main(State), Browser(State, &Main), About(State, &Main)
    {
        Main.SetWindows(&Browser, &About);
        Main.EndProgram = [] {};
        Main.Options.KeyboardFromStart = keyboardFromStart;
        Browser.SetThumbnailCache(std::make_shared<ThumbnailCache>(folder.ExeDir() + "miniatury"));
        QObject::connect(&Browser, &TFMiniatury::PictureChosen, &Main,
                         [this](int n) { Main.OpenChosenPicture(n); });
        Main.ShowAtStart();
        State.ExeDir = folder.ExeDir();
        ScanLibrary(State);
        Browser.DrawFolderIcons();
        Main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Main));
    }
};

void Keys(QWidget *window, std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys)
{
    for (const auto &[key, modifiers] : keys)
        QTest::keyClick(window, key, modifiers);
}

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

    QStringList Errors;
    RecordErrorBoxes Recorder{Errors};

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .removeRecursively();
    }
    void init() { Errors.clear(); }
    void cleanup() { QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n'))); }

    // Tab and Shift+Tab go through the controls in the order a child meets
    // them, round and back; the mark appears with the first key only.
    void tabOrder()
    {
        ProgramFolder folder;
        Program p(folder);
        TFGlowny &w = p.Main;
        QVERIFY(!w.Mark->isVisible());
        const QList<QWidget *> expected{
            w.LOpenMiniatury, w.LKopiujObrazek, w.LCofnij, w.LPaleta[4], w.LPaleta[5], w.LPaleta[6],
            w.LPaleta[7], w.LPaleta[8], w.LPaleta[9], w.LPaleta[0], w.LPaleta[1], w.LPaleta[2],
            w.LPaleta[3], w.ImPodBarwiki, w.ImPodObraz, w.LResize, w.LHelp, w.LMinimize, w.LClose};
        for (QWidget *control : expected) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), control);
            QVERIFY(w.Mark->isVisible());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected.first());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), expected.last());

        // A mouse press hides the mark again; the window looks as drawn.
        QTest::mouseClick(w.ImPodObraz, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QVERIFY(!w.Mark->isVisible());
    }

    // The parent's option: the mark at once, on the first control, and kept
    // after a mouse press.
    void keyboardFromStart()
    {
        ProgramFolder folder;
        Program p(folder, true);
        QCOMPARE(QApplication::focusWidget(), p.Main.LOpenMiniatury);
        QVERIFY(p.Main.Mark->isVisible());
        QTest::mouseClick(p.Main.ImPodObraz, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QVERIFY(p.Main.Mark->isVisible());
    }

    // On the swatches the arrows move between cells, held in the 4 x 5 grid;
    // Enter picks the left colour, Shift+Enter the right one, Space as Enter.
    void swatches_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("cell");
        QTest::newRow("right, down") << QList<int>{Qt::Key_Right, Qt::Key_Down} << 6;
        QTest::newRow("held at the left and top edges")
            << QList<int>{Qt::Key_Left, Qt::Key_Up, Qt::Key_Right} << 2;
        QTest::newRow("to the last cell, held at the bottom right")
            << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down,
                          Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}
            << 20;
    }
    void swatches()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, cell);
        ProgramFolder folder;
        Program p(folder);
        TFGlowny &w = p.Main;
        w.ImPodBarwiki->setFocus(Qt::TabFocusReason);
        for (int key : keys)
            QTest::keyClick(w.ImPodBarwiki, Qt::Key(key));
        QCOMPARE(w.SwatchCursor, cell);
        QTest::keyClick(w.ImPodBarwiki, Qt::Key_Return);
        QCOMPARE(p.State.LeftColour, SwatchColour(1, cell));
        QCOMPARE(w.LAktGora->colour(), ColourToQRgb(SwatchColour(1, cell)));
        QTest::keyClick(w.ImPodBarwiki, Qt::Key_Left);
        QTest::keyClick(w.ImPodBarwiki, Qt::Key_Return, Qt::ShiftModifier);
        const int left = (cell - 1) % 4 > 0 ? cell - 1 : cell;
        QCOMPARE(p.State.RightColour, SwatchColour(1, left));
        QCOMPARE(w.LAktDol1->colour(), ColourToQRgb(SwatchColour(1, left)));
        QTest::keyClick(w.ImPodBarwiki, Qt::Key_Space);
        QCOMPARE(p.State.LeftColour, SwatchColour(1, left));
    }

    // The crosshair moves by small steps, by large ones with Shift, and
    // stays on the canvas; Enter fills with the left colour, Shift+Enter
    // with the right one, the region under the crosshair.
    void crosshair()
    {
        ProgramFolder folder;
        Program p(folder);
        TFGlowny &w = p.Main;
        ReadFileList(p.State, QStringLiteral("Alfabet"));
        w.OpenChosenPicture(1);
        w.ImPodObraz->setFocus(Qt::TabFocusReason);
        const QPoint start = w.CanvasCursor;
        Keys(w.ImPodObraz, {{Qt::Key_Right, None}, {Qt::Key_Down, Qt::ShiftModifier}});
        QCOMPARE(w.CanvasCursor, start + QPoint(TFGlowny::CrosshairStep, TFGlowny::CrosshairLongStep));
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(w.ImPodObraz, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(w.CanvasCursor.x(), 0);
        // On the black frame nothing is filled.
        QTest::keyClick(w.ImPodObraz, Qt::Key_Return);
        QCOMPARE(w.Canvas.Bitmap().pixel(0, w.CanvasCursor.y()), qRgb(0, 0, 0));
        Keys(w.ImPodObraz, {{Qt::Key_Right, None}, {Qt::Key_Right, None}});
        QTest::keyClick(w.ImPodObraz, Qt::Key_Return);
        QCOMPARE(w.Canvas.Bitmap().pixel(300, 200), ColourToQRgb(p.State.LeftColour));
        p.State.RightColour = ColourFromRgb(200, 30, 40);
        QTest::keyClick(w.ImPodObraz, Qt::Key_Enter, Qt::ShiftModifier);
        QCOMPARE(w.Canvas.Bitmap().pixel(300, 200), ColourToQRgb(p.State.RightColour));
        // The keys a user had before still work: Ctrl+Z undoes the last fill.
        QTest::keyClick(w.ImPodObraz, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.Canvas.Bitmap().pixel(300, 200), ColourToQRgb(p.State.LeftColour));
    }

    // A held Enter presses once: its repeats do nothing, wherever the focus
    // has gone meanwhile.
    void heldEnterPressesOnce()
    {
        ProgramFolder folder;
        Program p(folder);
        TFGlowny &w = p.Main;
        w.ImPodBarwiki->setFocus(Qt::TabFocusReason);
        QTest::keyPress(w.ImPodBarwiki, Qt::Key_Return);
        QCOMPARE(p.State.LeftColour, SwatchColour(1, 1));
        QTest::keyClick(w.ImPodBarwiki, Qt::Key_Right);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(w.ImPodBarwiki, &repeat);
        QCOMPARE(p.State.LeftColour, SwatchColour(1, 1));
        w.LPaleta[4]->setFocus(Qt::TabFocusReason);
        QApplication::sendEvent(w.LPaleta[4], &repeat);
        QTest::qWait(50);
        QCOMPARE(p.State.PaletteSet, 1);
    }

    // Enter on a palette set hotspot switches the set; F11 switches full
    // screen and back.
    void hotspotsAndF11()
    {
        ProgramFolder folder;
        Program p(folder);
        TFGlowny &w = p.Main;
        w.LPaleta[4]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.LPaleta[4], Qt::Key_Return);
        QTRY_COMPARE(p.State.PaletteSet, 5);
        QTest::keyClick(w.LPaleta[4], Qt::Key_F11);
        QCOMPARE(p.State.FullScreen, 1);
        QTest::keyClick(w.LPaleta[4], Qt::Key_F11);
        QCOMPARE(p.State.FullScreen, 0);
    }

    // The browser: opened with Enter, the open folder's button focused, the
    // arrows into the thumbnails, PageDown to the next page, Enter opens the
    // picture there and the browser closes.
    void browser()
    {
        ProgramFolder folder;
        Program p(folder);
        TFGlowny &w = p.Main;
        TFMiniatury &b = p.Browser;
        QVERIFY(p.State.FolderList.size() >= 2);
        bool done = false;
        // The steps inside the browser, run once it is shown (Enter presses
        // the pictogram once its key event is over).
        QTimer shown;
        shown.setInterval(10);
        QObject::connect(&shown, &QTimer::timeout, &b, [&] {
            if (!b.isVisible())
                return;
            shown.stop();
            QTRY_COMPARE(QApplication::focusWidget(), b.ImBut[0]);
            // The folder buttons; "Pojazdy" is empty, so back up to the first.
            QTest::keyClick(b.ImBut[0], Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), b.ImBut[1]);
            // Moving opens nothing.
            QCOMPARE(p.State.CurrentFolder, 1);
            QVERIFY(!b.LMini[0]->isVisible());
            QTest::keyClick(b.ImBut[1], Qt::Key_Up);
            QTest::keyClick(b.ImBut[0], Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(!b.PageComing(), 30000);
            QTest::keyClick(b.ImBut[0], Qt::Key_Right);
            QCOMPARE(QApplication::focusWidget(), b.LMini[0]);
            QTest::keyClick(b.LMini[0], Qt::Key_Right);
            QTest::keyClick(b.LMini[3], Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), b.LMini[4]);
            QTest::keyClick(b.LMini[4], Qt::Key_Left);
            QTest::keyClick(b.LMini[1], Qt::Key_Left);
            QCOMPARE(QApplication::focusWidget(), b.ImBut[0]);
            QTest::keyClick(b.ImBut[0], Qt::Key_PageDown);
            QCOMPARE(p.State.PageStart, CellsPerPage);
            QTRY_VERIFY_WITH_TIMEOUT(!b.PageComing(), 30000);
            QTRY_COMPARE(QApplication::focusWidget(), b.LMini[0]);
            QTest::keyClick(b.LMini[0], Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), b.LMini[1]);
            // Moving chooses nothing yet.
            QVERIFY(b.isVisible());
            QTest::keyClick(b.LMini[1], Qt::Key_Return);
            QTRY_VERIFY(!b.isVisible());
            done = true;
        });
        shown.start();
        // A check that fails inside leaves the browser open: closed here then.
        QTimer::singleShot(60000, &b, [&] { b.reject(); });
        w.LOpenMiniatury->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.LOpenMiniatury, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
        QVERIFY(!b.isVisible());
        QCOMPARE(p.State.CurrentPicture, CellsPerPage + 2);
    }

    // Escape closes the browser, as before.
    void escapeClosesTheBrowser()
    {
        ProgramFolder folder;
        Program p(folder);
        bool closed = false;
        QTimer::singleShot(0, &p.Browser, [&] {
            QTRY_VERIFY(p.Browser.isVisible());
            QTest::keyClick(p.Browser.ImBut[0], Qt::Key_Escape);
            closed = !p.Browser.isVisible();
            // Should it not be closed, the test ends here all the same.
            if (!closed)
                p.Browser.reject();
        });
        p.Main.LOpenMiniaturyClick();
        QVERIFY(closed);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
