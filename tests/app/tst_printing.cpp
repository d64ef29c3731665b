// Printing the canvas: the main window's Ctrl+P with the dialog replaced by a
// PDF file, which poppler's pdfinfo and pdftoppm then read back.

#include "app/Printing.h"
#include "app/UGlowny.h"
#include "library/PictureLibrary.h"
#include "tests/TestErrorBoxes.h"
#include "tests/TestMouse.h"
#include "widgets/Controls.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

namespace {

// Left half red, right half blue, a black line between: which way up and
// how far across the picture went is easy to see on the page.
QImage Halves(int w, int h)
{
    // A new QImage holds undefined pixels, so the fills below have to cover the whole of it.
    QImage image(w, h, QImage::Format_RGB888);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, QColor(220, 0, 0));
    // The right part takes w - w / 2, so an odd width leaves no column unpainted: 5 splits into 2
    // and 3.
    p.fillRect(w / 2, 0, w - w / 2, h, QColor(0, 0, 220));
    p.fillRect(w / 2 - 2, 0, 4, h, Qt::black);
    return image;
}

// The standard output of a program that ran to a good end, else nothing.
std::optional<QString> Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that is not installed fails here as well, since waitForFinished returns false when
    // the process did not start.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Compares channel by channel, because rendering to a page and back need not keep colours exact.
bool Near(QRgb a, QColor b, int tolerance = 40)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
        && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// The bounding box of the pixels that are not white.
QRect Inked(const QImage &page)
{
    // Starts as a null rectangle; uniting it with the first inked pixel gives that pixel, and a
    // blank page leaves it null.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (!Near(page.pixel(x, y), Qt::white, 12))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace



// pictureRect checks the placing by numbers alone, printsOnePage follows a picture from the
// library through Ctrl+P to the finished page, and calledOff checks the refusal. ChoosePrinter
// takes the dialog's place in the last two: it sets up the printer and returns whether to go on.
class TestPrinting : public QObject
{
    Q_OBJECT

    QStringList Errors;
    RecordErrorBoxes Recorder{Errors};

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup() { QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n'))); }

    void pictureRect_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("placed");
        // The width limits: 400 * 1000 / 580 is 689.6, cut to 689, and (1000 - 689) / 2 is cut to
        // 155.
        QTest::newRow("wide picture, tall area") << QSize(580, 400) << QRect(0, 0, 1000, 1000)
                                                 << QRect(0, 155, 1000, 689);
        // The height limits: 400 * 500 / 800 = 250 wide, and the left edge is 10 + (1000 - 250) /
        // 2 = 385, counted from the area's own corner.
        QTest::newRow("tall picture, wide area") << QSize(400, 800) << QRect(10, 20, 1000, 500)
                                                 << QRect(385, 20, 250, 500);
        QTest::newRow("same shape, larger") << QSize(100, 50) << QRect(0, 0, 400, 200)
                                            << QRect(0, 0, 400, 200);
        QTest::newRow("same shape, smaller") << QSize(2480, 3508) << QRect(0, 0, 620, 877)
                                             << QRect(0, 0, 620, 877);
        // An empty picture gives a null rectangle rather than a division by zero.
        QTest::newRow("no picture") << QSize(0, 0) << QRect(0, 0, 400, 200) << QRect();
    }
    void pictureRect()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, area);
        QFETCH(QRect, placed);
        QCOMPARE(PrintedPictureRect(picture, area), placed);
    }

    // The coloured picture on one page, turned to its shape, as large as
    // the page takes it, with its colours.
    void printsOnePage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("the picture area") << QSize(580, 400) << true;
        QTest::newRow("an A4 page drawn upright") << QSize(620, 877) << false;
        // Landscape is for pictures wider than high, so a square stays upright.
        QTest::newRow("square") << QSize(600, 600) << false;
    }
    void printsOnePage()
    {
        QFETCH(QSize, size);
        QFETCH(bool, landscape);
        QTemporaryDir dir;
        const QString exeDir = dir.path() + '/';
        // Saving an image does not create folders, so they are made first.
        QVERIFY(QDir().mkpath(exeDir + "Obrazki/Zwierzęta"));
        QVERIFY(Halves(size.width(), size.height()).save(exeDir + "Obrazki/Zwierzęta/kot.png"));

        ProgramState state;
        TFGlowny window(state, {[] { return QRect(0, 0, 1920, 1040); }, [] { return QSize(1920, 1080); }});
        window.EndProgram = [] {};
        window.FormShow();
        // Replaced after FormShow, because the start-up sets ExeDir itself; ScanLibrary then has
        // to run on the new folder.
        state.ExeDir = exeDir;
        ScanLibrary(state);
        state.FileList = {"kot.png"};
        // Pictures are counted from 1, so this opens the single name in the list.
        window.OpenChosenPicture(1);
        QCOMPARE(window.Canvas.Bitmap().size(), size);

        const QString pdf = dir.filePath("wydruk.pdf");
        int asked = 0;
        QPageLayout::Orientation offered = QPageLayout::Portrait;
        window.ChoosePrinter = [&](QPrinter &printer) {
            ++asked;
            // What the dialog would show: the orientation already chosen.
            offered = printer.pageLayout().orientation();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        window.show();
        // Keyboard shortcuts reach an active window, so wait for that before the key is sent.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(asked, 1);
        QCOMPARE(offered, landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        QVERIFY(QFileInfo(pdf).size() > 0);

        // If the program fails, its place is taken by a text that cannot match, and the message
        // says why.
        const QString info = Run("pdfinfo", {pdf}).value_or("pdfinfo failed");
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
        const QRegularExpressionMatch page =
            QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
        QVERIFY(page.hasMatch());
        // Width and height in points; the page itself has to be turned, not just the printer's
        // setting.
        QCOMPARE(page.captured(1).toDouble() > page.captured(2).toDouble(), landscape);

        // At 40 dots per inch the page stays small enough to scan pixel by pixel; -singlefile
        // keeps the page number out of the file name.
        QVERIFY(Run("pdftoppm", {"-r", "40", "-png", "-singlefile", pdf, dir.filePath("strona")}));
        const QImage sheet(dir.filePath("strona.png"));
        QVERIFY(!sheet.isNull());
        const QRect ink = Inked(sheet);
        // Fitted: it reaches across the printable width or height, with the
        // picture's proportions, centred.
        const double ratio = double(ink.width()) / ink.height();
        // The margin allows for edges rounded to whole pixels; the first row expects 580 / 400 =
        // 1.45.
        QVERIFY2(std::abs(ratio - double(size.width()) / size.height()) < 0.03,
                 qPrintable(QString::number(ratio)));
        QVERIFY(ink.width() > sheet.width() * 0.85 || ink.height() > sheet.height() * 0.85);
        QVERIFY(std::abs(ink.center().x() - sheet.width() / 2) <= 3);
        // A quarter of the way in from either side is well clear of the black line, and red on the
        // left shows that the picture is not mirrored.
        QVERIFY(Near(sheet.pixel(ink.left() + ink.width() / 4, ink.center().y()), QColor(220, 0, 0)));
        QVERIFY(Near(sheet.pixel(ink.right() - ink.width() / 4, ink.center().y()), QColor(0, 0, 220)));
    }

    // Called off in the dialog: nothing is printed.
    void calledOff()
    {
        QTemporaryDir dir;
        ProgramState state;
        TFGlowny window(state, {[] { return QRect(0, 0, 1920, 1040); }, [] { return QSize(1920, 1080); }});
        window.EndProgram = [] {};
        window.FormShow();
        window.ChoosePrinter = [&](QPrinter &printer) {
            // The printer is made fully ready before the refusal, so printing in spite of it would
            // leave a file to be found.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath("wydruk.pdf"));
            return false;
        };
        window.PrintCanvas();
        QVERIFY(!QFileInfo::exists(dir.filePath("wydruk.pdf")));
    }
};

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
