// The canvas of the main window: pictures chosen from a library on disk,
// fills and undo driven by mouse presses, and the copy to the clipboard.

#include "app/UGlowny.h"
#include "tests/TestMouse.h"
#include "tests/WorkPictures.h"
#include "widgets/Controls.h"
#include "widgets/ErrorBox.h"
#include "tests/TestErrorBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QRgb Pixel(const QImage &image, QPoint p) { return image.pixel(p); }

} // namespace

class TestCanvas : public QObject
{
    Q_OBJECT

    QStringList Errors;
    RecordErrorBoxes Recorder{Errors};
    QTemporaryDir Library;

    struct Started
    {
        ProgramState State;
        TFGlowny Window;
        Started(const QString &exeDir)
            : Window(State, {[] { return QRect(0, 0, 1920, 1040); }, [] { return QSize(1920, 1080); }})
        {
            Window.EndProgram = [] {};
            Window.FormShow();
            State.ExeDir = exeDir;
            State.FolderList = {"Zwierzęta"};
            State.CurrentFolder = 1;
            State.FileList = {"kot.png", "pies.bmp", "zepsuty.png", "maly.png"};
        }
        void Open(int n) { Window.OpenChosenPicture(n); }
        const QImage &Canvas() const { return Window.Canvas.Bitmap(); }
    };

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        const QString folder = Library.filePath("Obrazki/Zwierzęta");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(TwoRegions(580, 400).save(folder + "/kot.png"));
        QVERIFY(TwoRegions(800, 600).save(folder + "/pies.bmp"));
        QFile broken(folder + "/zepsuty.png");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\x89PNG\r\n\x1a\n broken");
        broken.close();
        QImage small = TwoRegions(100, 80);
        QVERIFY(small.save(folder + "/maly.png"));
        QVERIFY(small.save(folder + "/<b>kot<b>.png"));
    }
    void init() { Errors.clear(); }

    void startPictureTakesNoFillButCopies()
    {
        Started s(Library.path() + '/');
        const QImage before = s.Canvas().copy();
        ClickAt(s.Window.ImPodObraz, Qt::LeftButton, QPoint(10, 10));
        QCOMPARE(s.Canvas(), before);
        QVERIFY(!s.State.UndoAvailable);
        QTest::mouseClick(s.Window.LKopiujObrazek, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888), before);
        QVERIFY(Errors.isEmpty());
    }

    // A name that looks like markup is shown as plain text.
    void captionIsPlainText()
    {
        Started s(Library.path() + '/');
        s.State.FileList.append("<b>kot<b>.png");
        s.Open(5);
        QCOMPARE(s.Window.LNazwaPliku->text(), QString("<b>kot<b>"));
        QCOMPARE(s.Window.LNazwaPliku->textFormat(), Qt::PlainText);
        QVERIFY(Errors.isEmpty());
    }

    void fillUndoAndCaption()
    {
        Started s(Library.path() + '/');
        s.Open(1);
        QCOMPARE(s.Window.LNazwaPliku->text(), QString("kot"));
        QCOMPARE(s.Canvas().size(), QSize(580, 400));
        s.State.LeftColour = ColourFromRgb(255, 0, 0);
        s.State.RightColour = ColourFromRgb(0, 0, 255);

        ClickAt(s.Window.ImPodObraz, Qt::LeftButton, QPoint(20, 20));
        QCOMPARE(Pixel(s.Canvas(), {100, 300}), qRgb(255, 0, 0));
        QCOMPARE(Pixel(s.Canvas(), {500, 300}), qRgb(255, 255, 255));
        ClickAt(s.Window.ImPodObraz, Qt::RightButton, QPoint(30, 30));
        QCOMPARE(Pixel(s.Canvas(), {100, 300}), qRgb(0, 0, 255));
        // The middle button and the black line change nothing.
        ClickAt(s.Window.ImPodObraz, Qt::MiddleButton, QPoint(500, 30));
        ClickAt(s.Window.ImPodObraz, Qt::LeftButton, QPoint(290, 30));
        QCOMPARE(Pixel(s.Canvas(), {500, 300}), qRgb(255, 255, 255));
        QCOMPARE(Pixel(s.Canvas(), {290, 30}), qRgb(0, 0, 0));

        // Undo takes back the right press only, once.
        QTest::mouseClick(s.Window.LCofnij, Qt::LeftButton);
        QCOMPARE(Pixel(s.Canvas(), {100, 300}), qRgb(255, 0, 0));
        QTest::mouseClick(s.Window.LCofnij, Qt::LeftButton);
        QCOMPARE(Pixel(s.Canvas(), {100, 300}), qRgb(255, 0, 0));

        // Copy gives the whole canvas.
        QTest::mouseClick(s.Window.LKopiujObrazek, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888),
                 s.Canvas());
        QVERIFY(Errors.isEmpty());
    }

    // A fill, then another picture, then undo: nothing to undo.
    void openingAPictureClearsUndo()
    {
        Started s(Library.path() + '/');
        s.Open(1);
        ClickAt(s.Window.ImPodObraz, Qt::LeftButton, QPoint(20, 20));
        QVERIFY(s.State.UndoAvailable);
        s.Open(2);
        QVERIFY(!s.State.UndoAvailable);
        QCOMPARE(s.Canvas().size(), QSize(800, 600));
        const QImage before = s.Canvas().copy();
        QTest::mouseClick(s.Window.LCofnij, Qt::LeftButton);
        QCOMPARE(s.Canvas(), before);
    }

    // After an 800 x 600 picture a small one is framed on white inside the
    // visible area; the canvas keeps its size and the copy shows the rest.
    void smallPictureAfterALargeOne()
    {
        Started s(Library.path() + '/');
        s.Open(2);
        s.State.LeftColour = ColourFromRgb(0, 200, 0);
        ClickAt(s.Window.ImPodObraz, Qt::LeftButton, QPoint(500, 20)); // right region, also beyond 580
        s.Open(4);
        QCOMPARE(s.Window.LNazwaPliku->text(), QString("maly"));
        QCOMPARE(s.Canvas().size(), QSize(800, 600));
        QCOMPARE(Pixel(s.Canvas(), {239, 159}), qRgb(0, 0, 0));       // frame corner
        QCOMPARE(Pixel(s.Canvas(), {10, 10}), qRgb(255, 255, 255));     // white margin
        QCOMPARE(Pixel(s.Canvas(), {700, 500}), qRgb(0, 200, 0));       // earlier picture
        // A press in the margin fills the margin up to the frame.
        s.State.LeftColour = ColourFromRgb(250, 250, 0);
        ClickAt(s.Window.ImPodObraz, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(Pixel(s.Canvas(), {575, 395}), qRgb(250, 250, 0));
        QCOMPARE(Pixel(s.Canvas(), {245, 170}), qRgb(255, 255, 255));   // inside the picture
    }

    // A picture that fails to load changes nothing but shows the error box.
    void failedPictureChangesNothing()
    {
        Started s(Library.path() + '/');
        s.Open(1);
        ClickAt(s.Window.ImPodObraz, Qt::LeftButton, QPoint(20, 20));
        const QImage before = s.Canvas().copy();
        Guarded(&s.Window, [&] { s.Window.OpenChosenPicture(3); });
        QCOMPARE(Errors.size(), 1);
        QVERIFY2(Errors.first().contains("zepsuty.png"), qPrintable(Errors.first()));
        QCOMPARE(s.Window.LNazwaPliku->text(), QString("kot"));
        QCOMPARE(s.Canvas(), before);
        QVERIFY(s.State.UndoAvailable);
        QCOMPARE(s.State.CurrentPicture, 1);
    }
};

QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
