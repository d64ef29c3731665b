// Keeping the child's works, driven through the main window and the browser
// as the child uses them: choose, colour, undo, close, choose the work again.

#include "app/UGlowny.h"
#include "app/UMiniatury.h"
#include "browser/ThumbnailCache.h"
#include "common/Texts.h"
#include "library/PictureLibrary.h"
#include "tests/FullDisk.h"
#include "tests/TestErrorBoxes.h"
#include "tests/TestMouse.h"
#include "tests/WorkPictures.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// A program folder with a small library: "Zwierzęta" holds kot.png and
// żółw.png, "Ogród" (unless the library must be small) kot.bmp, all of two
// regions.
void MakeLibrary(const QString &exeDir, bool small = false)
{
    QVERIFY(QDir().mkpath(exeDir + "Obrazki/Zwierzęta"));
    QVERIFY(TwoRegions(580, 400).save(exeDir + "Obrazki/Zwierzęta/kot.png"));
    QVERIFY(TwoRegions(600, 420).save(exeDir + "Obrazki/Zwierzęta/żółw.png"));
    if (small)
        return;
    QVERIFY(QDir().mkpath(exeDir + "Obrazki/Ogród"));
    QVERIFY(TwoRegions(620, 400).save(exeDir + "Obrazki/Ogród/kot.bmp"));
}

// The main window and its browser over a library, started as the program
// starts them; works that the library cannot take go to fallback.
struct Started
{
    // The browser's thumbnail cache, never the user's; it outlives the
    // browser, whose threads may still be keeping thumbnails in it.
    QTemporaryDir Thumbnails;
    ProgramState State;
    TFGlowny Window;
    TFMiniatury Browser;
    int Ended = 0;

    Started(const QString &exeDir, const QString &fallback)
        : Window(State, {[] { return QRect(0, 0, 1920, 1040); }, [] { return QSize(1920, 1080); }}),
          Browser(State, &Window)
    {
        Window.EndProgram = [this] { ++Ended; };
        Window.SetWindows(&Browser, nullptr);
        Browser.SetThumbnailCache(std::make_shared<ThumbnailCache>(Thumbnails.path()));
        Window.FormShow();
        State.ExeDir = exeDir;
        ScanLibrary(State);
        Browser.DrawFolderIcons();
        Window.Works.FallbackFolder = fallback;
    }
    ~Started() { Window.Works.SaveAndWait(false); }

    // Chooses a picture the way the child does: opens the browser, presses
    // the folder's button, then the thumbnail.
    void Choose(const QString &folder, const QString &file)
    {
        QTimer::singleShot(0, &Browser, [this, folder, file] {
            const int f = int(State.FolderList.indexOf(folder)) + 1;
            QVERIFY2(f >= 1 && f <= FolderButtonCount, qPrintable(folder));
            ClickAt(Browser.ImBut[std::size_t(f - 1)], Qt::LeftButton, QPoint(5, 5));
            // The thumbnail's hotspot shows once its cell is drawn.
            QTRY_VERIFY_WITH_TIMEOUT(!Browser.PageComing(), 30000);
            const int n = int(State.FileList.indexOf(file)) + 1;
            QVERIFY2(n >= 1 && n <= 9, qPrintable(file));
            QTest::mouseClick(Browser.LMini[std::size_t(n - 1)], Qt::LeftButton);
        });
        // Whatever happens, the modal browser does not outlive the step.
        QTimer::singleShot(0, &Browser, [this] { if (Browser.isVisible()) Browser.reject(); });
        Window.LOpenMiniaturyClick();
        QCOMPARE(State.FolderList.value(State.CurrentFolder - 1), folder);
        QCOMPARE(State.FileList.value(State.CurrentPicture - 1), file);
    }

    void Colour(QPoint point, QColor colour, Qt::MouseButton button = Qt::LeftButton)
    {
        (button == Qt::LeftButton ? State.LeftColour : State.RightColour) =
            ColourFromRgb(colour.red(), colour.green(), colour.blue());
        ClickAt(Window.ImPodObraz, button, point);
    }

    QImage Canvas() const { return Window.Canvas.Bitmap().copy(); }
};

} // namespace

class TestWorks : public QObject
{
    Q_OBJECT

    QStringList Errors;
    RecordErrorBoxes Recorder{Errors};
    QTemporaryDir Program;
    QString ExeDir;
    QString Works;     // the library's works folder
    QTemporaryDir Home;
    QString Fallback;  // where works go when the library is not writable

private slots:
    void initTestCase()
    {
        // The settings file goes to a private test folder, never the user's.
        QStandardPaths::setTestModeEnabled(true);
        ExeDir = Program.path() + '/';
        Works = ExeDir + "Obrazki/Moje prace";
        Fallback = Home.filePath("Obrazy/Barwiki/Moje prace");
        MakeLibrary(ExeDir);
    }
    void init()
    {
        Errors.clear();
        QDir(Works).removeRecursively();
        QDir(Home.path()).removeRecursively();
        QDir().mkpath(Home.path());
    }
    void cleanup()
    {
        QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
        // Nothing ever goes to the fallback folder while the library takes it.
        QVERIFY(!QFileInfo::exists(Fallback));
    }

    // A picture only looked at, or pressed without a pixel changing, is no
    // work: nothing is written, whatever ends the picture's turn.
    void notColouredNotSaved_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("only looked at") << "look";
        QTest::newRow("press on the outline") << "outline";
        QTest::newRow("white on white") << "white";
        QTest::newRow("the start picture pressed") << "start";
    }
    void notColouredNotSaved()
    {
        QFETCH(QString, what);
        Started s(ExeDir, Fallback);
        if (what != "start")
            s.Choose("Zwierzęta", "kot.png");
        if (what == "outline")
            s.Colour(QPoint(289, 100), Qt::red);
        if (what == "white")
            s.Colour(QPoint(100, 100), Qt::white, Qt::RightButton);
        if (what == "start")
            s.Colour(QPoint(100, 100), Qt::red);
        QVERIFY(!s.Window.Works.SaveTimer.isActive());
        QTest::keyClick(&s.Window, Qt::Key_S, Qt::ControlModifier);
        s.Choose("Zwierzęta", "żółw.png");
        s.Window.close();
        QVERIFY(!QFileInfo::exists(Works));
    }

    // The first change starts the two-second timer; further changes do not
    // push it back, so steady colouring is still saved every two seconds.
    void savedWithinTwoSeconds()
    {
        Started s(ExeDir, Fallback);
        QTimer &timer = s.Window.Works.SaveTimer;
        QCOMPARE(timer.interval(), 2000);
        QVERIFY(timer.isSingleShot());
        s.Choose("Zwierzęta", "kot.png");
        s.Colour(QPoint(20, 20), Qt::red);
        QVERIFY(timer.isActive());
        QTest::qWait(300);
        const int left = timer.remainingTime();
        s.Colour(QPoint(400, 20), Qt::blue);
        QVERIFY(timer.remainingTime() <= left);
        const QImage coloured = s.Canvas();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Works + "/kot.png"), 3000);
        QTRY_COMPARE(Decoded(Works + "/kot.png"), coloured);
        QCOMPARE(Entries(Works), QStringList{"kot.png"});
        // An undo is a change like a fill.
        QTest::mouseClick(s.Window.LCofnij, Qt::LeftButton);
        QVERIFY(timer.isActive());
    }

    // Saved at once, without the timer, when the child moves on.
    void savedAtOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("another picture opened") << "open";
        QTest::newRow("Ctrl+S") << "ctrl+s";
        QTest::newRow("close hotspot") << "LClose";
        QTest::newRow("window closed by the window system") << "close";
    }
    void savedAtOnce()
    {
        QFETCH(QString, how);
        Started s(ExeDir, Fallback);
        s.Window.show();
        QVERIFY(QTest::qWaitForWindowActive(&s.Window));
        s.Choose("Zwierzęta", "kot.png");
        s.Colour(QPoint(20, 20), Qt::red);
        const QImage coloured = s.Canvas();
        if (how == "open") {
            s.Choose("Zwierzęta", "żółw.png");
            s.Window.Works.SaveAndWait();
        } else if (how == "ctrl+s") {
            // The offscreen platform leaves the closed browser the active
            // window; a desktop gives the activation back to the main window.
            QApplication::setActiveWindow(&s.Window);
            QTest::keyClick(&s.Window, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!s.Window.Works.Record().Unsaved());
            s.Window.Works.SaveAndWait();
        } else if (how == "LClose") {
            QTest::mouseClick(s.Window.LClose, Qt::LeftButton);
            QCOMPARE(s.Ended, 1);
        } else {
            s.Window.close();
        }
        QVERIFY(!s.Window.Works.SaveTimer.isActive());
        QCOMPARE(Decoded(Works + "/kot.png"), coloured);
        QCOMPARE(Entries(Works), QStringList{"kot.png"});
    }

    // Two pictures of one name make two works; each keeps its own file for
    // the rest of its turn.
    void sameNameTwoWorks()
    {
        Started s(ExeDir, Fallback);
        s.Choose("Zwierzęta", "kot.png");
        s.Colour(QPoint(20, 20), Qt::red);
        const QImage first = s.Canvas();
        s.Choose("Ogród", "kot.bmp");
        s.Colour(QPoint(20, 20), Qt::green);
        s.Window.Works.SaveAndWait();
        s.Colour(QPoint(500, 20), Qt::blue);
        const QImage second = s.Canvas();
        s.Window.Works.SaveAndWait();
        QCOMPARE(Entries(Works), (QStringList{"kot 2.png", "kot.png"}));
        QCOMPARE(Decoded(Works + "/kot.png"), first);
        QCOMPARE(Decoded(Works + "/kot 2.png"), second);
    }

    // The works folder shows up in the browser once made; the work chosen
    // there comes back pixel for pixel, like any picture for the state, and
    // what is coloured further goes back into its own file. Undoing every
    // fill deletes nothing.
    void reopenedFromTheBrowser()
    {
        Started s(ExeDir, Fallback);
        s.Choose("Zwierzęta", "kot.png");
        s.Colour(QPoint(20, 20), Qt::red);
        const QImage work = s.Canvas();
        s.Window.Works.SaveAndWait();
        QCOMPARE(s.State.FolderList, (QStringList{"Ogród", "Zwierzęta"}));

        // Folders are listed again before the browser shows; the folder the
        // browser had open keeps its button.
        s.Choose("Moje prace", "kot.png");
        // The works folder comes after the parent's folders.
        QCOMPARE(s.State.FolderList, (QStringList{"Ogród", "Zwierzęta", "Moje prace"}));
        QCOMPARE(s.Browser.ImBut[2]->toolTip(), QString("Moje prace"));
        QCOMPARE(s.Canvas(), work);
        QCOMPARE(s.Window.LNazwaPliku->text(), QString("kot"));
        QCOMPARE(s.State.CurrentPicture, 1);
        QCOMPARE(s.State.FileList, QStringList{"kot.png"});
        QVERIFY(!s.State.UndoAvailable);
        QTest::mouseClick(s.Window.LCofnij, Qt::LeftButton);
        QCOMPARE(s.Canvas(), work);

        // Coloured further: saved back, no copy.
        s.Colour(QPoint(500, 300), Qt::blue);
        const QImage more = s.Canvas();
        QVERIFY(more != work);
        s.Window.Works.SaveAndWait();
        QCOMPARE(Entries(Works), QStringList{"kot.png"});
        QCOMPARE(Decoded(Works + "/kot.png"), more);

        // Undone: the file stays, with the state the undo left.
        QTest::mouseClick(s.Window.LCofnij, Qt::LeftButton);
        s.Window.Works.SaveAndWait();
        QCOMPARE(Entries(Works), QStringList{"kot.png"});
        QCOMPARE(Decoded(Works + "/kot.png"), work);
    }

    // A library that cannot be written sends works to the fallback folder,
    // and so do the installed samples, which are never written to; when the
    // fallback fails too, one error box per picture names the cause, and the
    // canvas stays as the child left it.
    void libraryNotWritable_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("fallbackFull");
        QTest::newRow("full disk, the fallback takes the work") << "full" << false;
        QTest::newRow("read-only samples") << "samples" << false;
        QTest::newRow("full disk, nowhere to write") << "full" << true;
    }
    void libraryNotWritable()
    {
        QFETCH(QString, library);
        QFETCH(bool, fallbackFull);
        FullDisk libraryDisk, fallbackDisk;
        SKIP_WITHOUT_FULL_DISK(libraryDisk);
        SKIP_WITHOUT_FULL_DISK(fallbackDisk);
        QString exeDir = ExeDir;
        if (library == "full") {
            exeDir = libraryDisk.path() + '/';
            MakeLibrary(exeDir, true);
            libraryDisk.fill();
        }
        const QString fallback =
            fallbackFull ? fallbackDisk.filePath("Barwiki/Moje prace") : Fallback;
        if (fallbackFull)
            fallbackDisk.fill();

        Started s(exeDir, fallback);
        if (library == "samples")
            s.State.LibraryReadOnly = "pliki programu są tylko do odczytu";
        s.Choose("Zwierzęta", "kot.png");
        s.Colour(QPoint(20, 20), Qt::red);
        QVERIFY(!s.Window.Works.SaveAndWait() || fallbackFull);
        s.Colour(QPoint(500, 20), Qt::blue);
        const QImage coloured = s.Canvas();
        s.Window.Works.SaveAndWait();
        QVERIFY(!QFileInfo::exists(exeDir + "Obrazki/Moje prace"));
        if (!fallbackFull) {
            QCOMPARE(Entries(Fallback), QStringList{"kot.png"});
            QCOMPARE(Decoded(Fallback + "/kot.png"), coloured);
            QDir(Home.path()).removeRecursively();
            return;
        }
        QCOMPARE(Errors.size(), 1);
        QCOMPARE(Errors.first(),
                 Texts::CannotKeepWork.arg("kot", exeDir + "Obrazki/Moje prace", fallback,
                                           Texts::CauseDiskFull, Texts::CauseDiskFull));
        QCOMPARE(s.Canvas(), coloured);
        QVERIFY(!QFileInfo::exists(fallbackDisk.filePath("Barwiki")));

        // Reported already for this picture: the close hotspot ends the program.
        QTest::mouseClick(s.Window.LClose, Qt::LeftButton);
        QCOMPARE(Errors.size(), 1);
        QCOMPARE(s.Ended, 1);
        // A new picture that cannot be kept: shown at the close hotspot,
        // which then leaves the program open; the second press ends it.
        s.Choose("Zwierzęta", "żółw.png");
        s.Colour(QPoint(20, 20), Qt::green);
        QTest::mouseClick(s.Window.LClose, Qt::LeftButton);
        QCOMPARE(Errors.size(), 2);
        QVERIFY(Errors.last().contains("„żółw”"));
        QCOMPARE(s.Ended, 1);
        QTest::mouseClick(s.Window.LClose, Qt::LeftButton);
        QCOMPARE(s.Ended, 2);
        Errors.clear();
    }
};

QTEST_MAIN(TestWorks)
#include "tst_works.moc"
