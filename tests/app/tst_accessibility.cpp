// What a screen reader is told, through Qt's accessibility: colours in
// words, the swatches as buttons it can press, the canvas named with its
// picture. (The windows as AT-SPI shows them: tests/e2e/e2e_accessibility.py.)

#include "app/UGlowny.h"
#include "colouring/ColourNames.h"
#include "colouring/KoloryWykaz.h"
#include "library/PictureLibrary.h"
#include "tests/TestErrorBoxes.h"
#include "widgets/Controls.h"

#include <QAccessible>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Drives the real main window without a mouse: the tests ask QAccessible for a widget's interface,
// read its role and name, and press it through its action interface, then check the effect in
// ProgramState. Each window test makes its own state and window, so no choice carries over from
// one test to the next. The one thing shared is the list of recorded error messages, emptied
// before each test and required to be empty after it.
class TestAccessibility : public QObject
{
    Q_OBJECT

    QStringList Errors;
    // Declared after Errors because members are built in order of declaration and this one is
    // given a reference to the list.
    RecordErrorBoxes Recorder{Errors};

    // Looks through direct children only and returns the first whose name matches exactly, or
    // null, so callers wrap the result in QVERIFY. Qt owns the interface returned; don't delete
    // it.
    static QAccessibleInterface *Child(QAccessibleInterface *parent, const QString &name)
    {
        for (int i = 0; i < parent->childCount(); ++i) {
            QAccessibleInterface *child = parent->child(i);
            if (child && child->text(QAccessible::Name) == name)
                return child;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // Must come before the path is asked for: in test mode Qt gives a separate test location,
        // and without it the next statement would delete the user's real configuration folder.
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .removeRecursively();
    }
    void init() { Errors.clear(); }
    // Runs after each data row too, so an error box fails the very row that raised it.
    void cleanup() { QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n'))); }

    void colourNames_data()
    {
        QTest::addColumn<QRgb>("rgb");
        QTest::addColumn<QString>("name");
        QTest::newRow("white") << qRgb(255, 255, 255) << "biały";
        QTest::newRow("black") << qRgb(0, 0, 0) << "czarny";
        QTest::newRow("mid grey") << qRgb(128, 128, 128) << "szary";
        QTest::newRow("light grey") << qRgb(200, 200, 200) << "jasnoszary";
        QTest::newRow("red") << qRgb(255, 0, 0) << "czerwony";
        QTest::newRow("dark red") << qRgb(120, 10, 10) << "ciemnoczerwony";
        QTest::newRow("orange") << qRgb(255, 150, 0) << "pomarańczowy";
        // Brown is expected as a word of its own, not as a dark shade of orange.
        QTest::newRow("brown") << qRgb(110, 60, 20) << "brązowy";
        QTest::newRow("yellow") << qRgb(255, 255, 0) << "żółty";
        QTest::newRow("dark green") << qRgb(0, 80, 0) << "ciemnozielony";
        QTest::newRow("light blue, the left colour at start") << qRgb(153, 205, 255) << "jasnoniebieski";
        QTest::newRow("violet") << qRgb(140, 0, 255) << "fioletowy";
        QTest::newRow("magenta") << qRgb(255, 0, 255) << "różowy";
    }
    void colourNames()
    {
        QFETCH(QRgb, rgb);
        // QTEST compares the result with the row's "name" column, so that column needs no QFETCH.
        QTEST(ColourName(ColourFromRgb(qRed(rgb), qGreen(rgb), qBlue(rgb))), "name");
    }

    // The swatch image holds twenty buttons, "kolor N: <colour>", of the set
    // shown; pressing one picks the left colour.
    void swatchesAreButtons()
    {
        ProgramState state;
        TFGlowny w(state);
        w.EndProgram = [] {};
        w.FormShow();
        w.LPaletaClick(7);
        QAccessibleInterface *swatches = QAccessible::queryAccessibleInterface(w.ImPodBarwiki);
        QVERIFY(swatches);
        QCOMPARE(swatches->childCount(), 20);
        // Cells count from 1 and accessible children from 0: cell 1 is child 0, cell 20 is child
        // 19.
        for (int cell = 1; cell <= 20; ++cell) {
            QAccessibleInterface *part = swatches->child(cell - 1);
            QVERIFY(part);
            QCOMPARE(part->role(), QAccessible::Button);
            QCOMPARE(part->text(QAccessible::Name),
                     QStringLiteral("kolor %1: %2").arg(cell).arg(ColourName(SwatchColour(7, cell))));
            QCOMPARE(swatches->indexOfChild(part), cell - 1);
        }
        // Child 13 is cell 14, hence the 14 in the checks below.
        QAccessibleActionInterface *press = swatches->child(13)->actionInterface();
        QVERIFY(press);
        press->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(state.LeftColour, SwatchColour(7, 14));
        QCOMPARE(QAccessible::queryAccessibleInterface(w.LAktGora)->text(QAccessible::Name),
                 QStringLiteral("Kolor lewego przycisku myszy: %1").arg(ColourName(SwatchColour(7, 14))));
    }

    // A hotspot is a button a screen reader presses; the canvas is named
    // with the picture on it.
    void hotspotsAndCanvas()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // QImage::save makes no folders, so the path has to exist first.
        QDir(dir.path()).mkpath(QStringLiteral("Obrazki/Zwierzęta"));
        QImage picture(580, 400, QImage::Format_RGB888);
        picture.fill(Qt::white);
        QVERIFY(picture.save(dir.filePath(QStringLiteral("Obrazki/Zwierzęta/kotek.png"))));
        ProgramState state;
        TFGlowny w(state);
        w.EndProgram = [] {};
        w.FormShow();
        QAccessibleInterface *set = QAccessible::queryAccessibleInterface(w.LPaleta[5]);
        QCOMPARE(set->role(), QAccessible::Button);
        QCOMPARE(set->text(QAccessible::Name), QStringLiteral("Zestaw kolorów: czerwone"));
        set->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // LPaleta counts from 0 and PaletteSet from 1, so entry 5 gives set 6. QTRY_COMPARE keeps
        // the event loop running while it waits, so the press need not take effect at once.
        QTRY_COMPARE(state.PaletteSet, 6);

        // Fetched before a picture is opened and read again afterwards, so the name has to follow
        // the picture.
        QAccessibleInterface *canvas = QAccessible::queryAccessibleInterface(w.ImPodObraz);
        QCOMPARE(canvas->role(), QAccessible::Canvas);
        state.ExeDir = dir.path() + QLatin1Char('/');
        ScanLibrary(state);
        // The list is read after the scan and before the choice, since the 1 passed below is a
        // place in that list, counted from 1; kotek.png is the only picture there.
        ReadFileList(state, QStringLiteral("Zwierzęta"));
        w.OpenChosenPicture(1);
        QCOMPARE(canvas->text(QAccessible::Name), QStringLiteral("Obrazek do kolorowania: kotek"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&w)->role(), QAccessible::Window);
        QVERIFY(Child(QAccessible::queryAccessibleInterface(w.PTlo), QStringLiteral("Nazwa obrazka: kotek")));
    }
};

// Supplies main() with a QApplication, which the widgets need.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
