// The about window: its picture and hotspots, where it appears, and what its
// two hotspots do, driven with mouse events on the real controls.

#include "app/UAbout.h"
#include "app/UGlowny.h"
#include "common/ProgramState.h"
#include "common/Texts.h"
#include "layout/ArtworkNames.h"
#include "tests/TestErrorBoxes.h"
#include "tests/TestMouse.h"
#include "widgets/Controls.h"
#include "widgets/ErrorBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>


// Checks the about window by building it on an injected screen size, sending mouse events to its
// two hotspots and comparing what it then shows, opens or reports. Slots ending in "_data" supply
// rows to the slot of the same name, which Qt Test runs once per row. Error messages raised during
// a run collect in one list that is emptied before a run and must be empty after it, so a test
// expecting a message has to compare and clear it itself. Most tests replace the desktop's opener
// with a recorder; one keeps the window's own opener and puts a fake xdg-open on the path.
class TestAbout : public QObject
{
    Q_OBJECT

    QStringList Errors;
    // Declared after Errors because it keeps a reference to that list: it is built after the list
    // and destroyed before it.
    RecordErrorBoxes Recorder{Errors};

    // An about window on a fixed screen that records what it asks the desktop
    // to open.
    struct Fixture
    {
        // Must stay ahead of Window, which is constructed from it and so has to be destroyed
        // first.
        ProgramState State;
        TFAbout Window;
        QStringList Opened;
        explicit Fixture(QSize screen = {1920, 1080}, QWidget *parent = nullptr)
            : Window(State, parent)
        {
            // A fixed answer makes the expected positions independent of the machine running the
            // test.
            Window.ScreenSize = [screen] { return screen; };
            Window.OpenDocument = [this](const QString &path) { Opened << path; };
        }
    };

private slots:
    void init() { Errors.clear(); }
    // Runs after each data row too, so an unexpected error box fails the row that caused it.
    void cleanup() { QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n'))); }

    void pictureAndHotspots()
    {
        Fixture f;
        TFAbout &w = f.Window;
        QVERIFY(!w.isVisible());
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(w.minimumSize(), QSize(248, 247));
        QCOMPARE(w.maximumSize(), QSize(248, 247));

        QCOMPARE(w.Image1->geometry(), QRect(0, 0, 248, 247));
        // The picture is larger than its control, so its last 2 columns and 3 rows are cut off.
        QCOMPARE(w.Image1->image().size(), QSize(250, 250));
        QCOMPARE(w.LOpenHelp->geometry(), QRect(178, 178, 39, 15));
        QCOMPARE(w.LCloseAbout->geometry(), QRect(14, 207, 25, 25));
        for (QWidget *h : {static_cast<QWidget *>(w.LOpenHelp), static_cast<QWidget *>(w.LCloseAbout)}) {
            QCOMPARE(h->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(h->toolTip().isEmpty());
        }
        QCOMPARE(w.Image1->cursor().shape(), Qt::ArrowCursor);

        // What shows is the picture's top-left 248 x 247, unscaled; the
        // hotspots paint nothing over it.
        w.show();
        // Both sides are brought to one pixel format because QImage's comparison also looks at the
        // format.
        const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage picture = QImage(QString::fromLatin1(ArtworkNames::About))
                                   .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), QSize(248, 247));
        QCOMPARE(shown, picture.copy(QRect(0, 0, 248, 247)));
    }

    void centredAtFirstShowing_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QPoint>("place");
        // Half the space left over: (1920 - 248) / 2 = 836 and (1080 - 247) / 2 = 416.5, cut to
        // 416.
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QPoint(836, 416);
        QTest::newRow("1280 x 800") << QSize(1280, 800) << QPoint(516, 276);
        QTest::newRow("odd sizes round down") << QSize(1025, 769) << QPoint(388, 261);
        QTest::newRow("exactly the window") << QSize(248, 247) << QPoint(0, 0);
        // Centring would give negative coordinates, (200 - 248) / 2 = -24, so the expected place
        // stops at 0 to keep the top-left corner on the screen.
        QTest::newRow("smaller than the window") << QSize(200, 100) << QPoint(0, 0);
    }
    void centredAtFirstShowing()
    {
        QFETCH(QSize, screen);
        QFETCH(QPoint, place);
        Fixture f(screen);
        f.Window.show();
        QCOMPARE(f.Window.pos(), place);
    }

    void placeKeptForLaterShowings()
    {
        ProgramState mainState;
        TFGlowny main(mainState, {[] { return QRect(0, 0, 1920, 1040); },
                                  [] { return QSize(1920, 1080); }});
        // Created after its parent so that it is destroyed first and detaches itself; the other
        // way round, the parent would try to delete a window that is a member of this fixture.
        Fixture f({1920, 1080}, &main);
        main.show();

        f.Window.open();
        QCOMPARE(f.Window.pos(), QPoint(836, 416));
        f.Window.LCloseAboutClick();
        QVERIFY(!f.Window.isVisible());

        // The main window dragged elsewhere, then full screen; the screen is
        // not even asked again.
        main.move(300, 200);
        // Centring on this size would give (276, 176), so a position computed anew would be
        // noticed.
        f.Window.ScreenSize = [] { return QSize(800, 600); };
        f.Window.open();
        QCOMPARE(f.Window.pos(), QPoint(836, 416));
        f.Window.LCloseAboutClick();

        main.LResizeClick();
        QVERIFY(main.windowState() & Qt::WindowMaximized);
        f.Window.open();
        QCOMPARE(f.Window.pos(), QPoint(836, 416));
        f.Window.LCloseAboutClick();
    }

    void openHelp_data()
    {
        // What lies in the program folder, and whether the desktop is asked.
        QTest::addColumn<QString>("helpFolderEntry");
        QTest::addColumn<bool>("asked");
        QTest::newRow("help document present") << "pomoc/index.htm" << true;
        QTest::newRow("no pomoc folder") << "" << false;
        QTest::newRow("pomoc folder without index.htm") << "pomoc/inny.htm" << false;
        // The trailing slash tells the test to make a folder of that name; an empty entry makes
        // nothing at all.
        QTest::newRow("index.htm is a folder") << "pomoc/index.htm/" << false;
    }
    void openHelp()
    {
        QFETCH(QString, helpFolderEntry);
        QFETCH(bool, asked);
        QTemporaryDir exeDir;
        QVERIFY(exeDir.isValid());
        if (helpFolderEntry.endsWith('/')) {
            QVERIFY(QDir(exeDir.path()).mkpath(helpFolderEntry));
        } else if (!helpFolderEntry.isEmpty()) {
            QVERIFY(QDir(exeDir.path()).mkpath(QStringLiteral("pomoc")));
            QFile file(exeDir.filePath(helpFolderEntry));
            // Opening for writing is enough to create the file; it stays empty and is closed at
            // the end of this block.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        Fixture f;
        f.Window.open();
        // The start-up sequence sets the program folder after the window
        // exists; the click reads it then.
        f.State.ExeDir = exeDir.path() + '/';
        // The corner pixel and the centre are both clicked, so a present document must be
        // requested twice.
        ClickAt(f.Window.LOpenHelp, Qt::LeftButton, QPoint(0, 0));
        ClickAt(f.Window.LOpenHelp, Qt::LeftButton, f.Window.LOpenHelp->rect().center());

        const QString path = exeDir.path() + QStringLiteral("/pomoc/index.htm");
        const QStringList expected = asked ? QStringList{path, path} : QStringList();
        QCOMPARE(f.Opened, expected);
        QVERIFY(f.Window.isVisible());
        QVERIFY(f.Window.isModal());
    }

    // The desktop's own opener: when it finds no program for the page, the
    // parent is told in an error box that names the file.
    void helpWithoutWebBrowser_data()
    {
        QTest::addColumn<int>("openerExit");
        QTest::addColumn<bool>("told");
        QTest::newRow("opened") << 0 << false;
        QTest::newRow("no program for web pages") << 3 << true;
    }
    // Uses a plain window, not the fixture, because the fixture replaces the opener that is under
    // test here.
    void helpWithoutWebBrowser()
    {
        QFETCH(int, openerExit);
        QFETCH(bool, told);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("pomoc")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        QFile(dir.filePath(QStringLiteral("pomoc/index.htm"))).open(QIODevice::WriteOnly);
        // An xdg-open of the test's own, first on the path, as a desktop
        // without a web browser has it: it ends with an error.
        const QString opener = dir.filePath(QStringLiteral("bin/xdg-open"));
        {
            // The inner block closes the script before it is run: its text must be on disk, and
            // Linux refuses to execute a file still open for writing.
            QFile script(opener);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The script writes its first argument to a file "asked" beside itself, then ends with
            // the row's exit code.
            script.write("#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/asked\"\nexit "
                         + QByteArray::number(openerExit) + "\n");
        }
        QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))) + ':' + path);

        ProgramState state;
        state.ExeDir = dir.path() + '/';
        TFAbout window(state);
        window.ScreenSize = [] { return QSize(1920, 1080); };
        window.open();
        ClickAt(window.LOpenHelp, Qt::LeftButton, window.LOpenHelp->rect().center());
        const QString asked = dir.filePath(QStringLiteral("bin/asked"));
        // The opener runs as a separate process, so the test keeps handling events until its trace
        // appears.
        QTRY_VERIFY(QFile::exists(asked));
        // The opener has ended once no process of the window is left.
        QTRY_VERIFY(window.findChildren<QProcess *>().isEmpty());
        qputenv("PATH", path);

        const QString help = dir.filePath(QStringLiteral("pomoc/index.htm"));
        QFile record(asked);
        QVERIFY(record.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(record.readAll()).trimmed(), help);
        QCOMPARE(Errors, told ? QStringList{Texts::CannotOpenHelp.arg(help)} : QStringList());
        // The expected message has been compared; left in the list, it would fail cleanup().
        Errors.clear();
        QVERIFY(window.isVisible());
    }

    void closedByItsHotspotFromAModalShowing()
    {
        QTemporaryDir exeDir;
        QVERIFY(QDir(exeDir.path()).mkpath(QStringLiteral("pomoc")));
        QFile help(exeDir.filePath(QStringLiteral("pomoc/index.htm")));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();

        Fixture f;
        f.State.ExeDir = exeDir.path() + '/';
        // The second round shows that the same window can be run again after being closed.
        for (int showing = 1; showing <= 2; ++showing) {
            bool modalWhileShown = false, openAfterHelp = false;
            // exec() blocks until the window closes, so the clicks are queued beforehand and run
            // inside its event loop. The captured locals outlive that call.
            QTimer::singleShot(0, &f.Window, [&] {
                modalWhileShown = QApplication::activeModalWidget() == &f.Window;
                ClickAt(f.Window.LOpenHelp, Qt::LeftButton, QPoint(5, 5));
                openAfterHelp = f.Window.isVisible()
                                && QApplication::activeModalWidget() == &f.Window;
                ClickAt(f.Window.LCloseAbout, Qt::LeftButton, QPoint(12, 12));
            });
            // A close that failed would leave exec() running: give up after a while.
            QTimer failsafe;
            failsafe.setSingleShot(true);
            // The code -1 differs from Rejected, so giving up makes the comparison after exec()
            // fail instead of hanging the run.
            connect(&failsafe, &QTimer::timeout, &f.Window, [&] { f.Window.done(-1); });
            failsafe.start(5000);

            QCOMPARE(f.Window.exec(), int(QDialog::Rejected));
            QVERIFY(modalWhileShown);
            QVERIFY(openAfterHelp);
            QVERIFY(!f.Window.isVisible());
            // The list is kept across rounds: one request after the first, two after the second.
            QCOMPARE(f.Opened.size(), showing);
        }
    }

    void executablesFolderWithoutProgramFolder()
    {
        // Without a state, or before the start-up sequence has set ExeDir.
        const QString expected =
            QCoreApplication::applicationDirPath() + QStringLiteral("/pomoc/index.htm");
        TFAbout withoutState;
        QCOMPARE(withoutState.HelpDocumentPath(), expected);
        // Here a state exists but its ExeDir is untouched, and the path must match that of a
        // window with no state.
        Fixture beforeStartUp;
        QCOMPARE(beforeStartUp.Window.HelpDocumentPath(), expected);
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
