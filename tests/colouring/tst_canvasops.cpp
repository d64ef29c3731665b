// The canvas: placing pictures, presses that fill, the one-level undo.

#include "colouring/Canvas.h"
#include "common/Files.h"

#include <QTest>

namespace {

constexpr Colour White = ColourFromRgb(255, 255, 255);
constexpr Colour Black = 0;
constexpr Colour LeftC = ColourFromRgb(153, 205, 255);
constexpr Colour RightC = ColourFromRgb(255, 128, 0);
constexpr Colour Green = ColourFromRgb(0, 255, 0);
constexpr Colour AlmostBlack = ColourFromRgb(1, 0, 0);

void Put(QImage &image, int x, int y, Colour c)
{
    uchar *p = image.scanLine(y) + 3 * x;
    p[0] = uchar(ColourRed(c));
    p[1] = uchar(ColourGreen(c));
    p[2] = uchar(ColourBlue(c));
}

Colour Get(const QImage &image, QPoint p)
{
    const uchar *b = image.constScanLine(p.y()) + 3 * p.x();
    return ColourFromRgb(b[0], b[1], b[2]);
}

void FillBox(QImage &image, QRect r, Colour c)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            Put(image, x, y, c);
}

// A picture whose every pixel is a colour of its own (never white or black),
// so a pixel drawn from the wrong place shows.
QImage Pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Put(image, x, y, ColourFromRgb(1 + x % 251, 1 + y % 241, 1 + (x / 251 + 7 * (y / 241)) % 200));
    return image;
}

QImage Solid(int w, int h, Colour c)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(ColourToQColor(c));
    return image;
}

// The colouring fixture, 580 x 400 on a white ground:
// - a black line down column 290 splits it into a left and a right half;
// - the top-left 100 x 100 of the left half is already LeftC, with no
//   outline between it and the white around it;
// - the right half holds a black box outline around an RGB(1, 0, 0) inside.
const QPoint PointA(200, 300);  // white, left half
const QPoint PointB(350, 300);  // white, right half
const QPoint PointQ(50, 50);    // LeftC block in the left half
const QPoint PointP(450, 150);  // inside the RGB(1, 0, 0) box
const QPoint PointK(290, 200);  // on the black line

QImage Fixture(Colour ground = White)
{
    QImage image = Solid(580, 400, ground);
    FillBox(image, QRect(290, 0, 1, 400), Black);
    FillBox(image, QRect(0, 0, 100, 100), LeftC);
    FillBox(image, QRect(400, 100, 101, 101), Black);
    FillBox(image, QRect(401, 101, 99, 99), AlmostBlack);
    return image;
}

ProgramState ColouringState()
{
    ProgramState state;
    state.LeftColour = LeftC;
    state.RightColour = RightC;
    state.UndoColour = White;
    state.CurrentPicture = 1;
    return state;
}

} // namespace

class TestCanvasOps : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void canvasKeepsSizeOfLastLargePicture();
    void pressInMarginFillsUpToFrame();
    void fillAndUndo_data();
    void fillAndUndo();
    void undoRecordFields();
    void pressesThatDoNotQualify();
    void caption_data();
    void caption();
};

void TestCanvasOps::placement_data()
{
    QTest::addColumn<QSize>("canvasSize");
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<bool>("replaces");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");

    const QSize start(580, 400);
    const QSize large(800, 600);
    QTest::newRow("580x400") << start << QSize(580, 400) << true << 0 << 0;
    QTest::newRow("800x600") << start << QSize(800, 600) << true << 0 << 0;
    QTest::newRow("579x400") << start << QSize(579, 400) << false << 0 << 0;
    QTest::newRow("580x399") << start << QSize(580, 399) << false << 0 << 0;
    QTest::newRow("300x200") << start << QSize(300, 200) << false << 140 << 100;
    QTest::newRow("101x101") << start << QSize(101, 101) << false << 239 << 149;
    QTest::newRow("700x300") << start << QSize(700, 300) << false << -60 << 50;
    QTest::newRow("583x300") << start << QSize(583, 300) << false << -1 << 50;
    QTest::newRow("400x500") << start << QSize(400, 500) << false << 90 << -50;
    QTest::newRow("300x200 on 800x600") << large << QSize(300, 200) << false << 140 << 100;
    // Drawn clipped to the bitmap, not to the picture area: on a large canvas
    // the picture's right part and its frame land beyond column 580.
    QTest::newRow("700x300 on 800x600") << large << QSize(700, 300) << false << -60 << 50;
    QTest::newRow("400x500 on 800x600") << large << QSize(400, 500) << false << 90 << -50;
}

// Every pixel of the canvas is checked: the picture at (left, top), the frame
// one pixel outside it, white elsewhere in the 580 x 400 area, and the old
// canvas untouched beyond it.
void TestCanvasOps::placement()
{
    QFETCH(QSize, canvasSize);
    QFETCH(QSize, pictureSize);
    QFETCH(bool, replaces);
    QFETCH(int, left);
    QFETCH(int, top);

    const QImage old = Solid(canvasSize.width(), canvasSize.height(), ColourFromRgb(90, 90, 90));
    const QImage picture = Pattern(pictureSize.width(), pictureSize.height());
    QImage canvas = old;
    PlacePicture(canvas, picture);

    QCOMPARE(canvas.format(), QImage::Format_RGB888);
    if (replaces) {
        QCOMPARE(canvas.size(), pictureSize);
        QVERIFY(canvas == picture);
        return;
    }
    QCOMPARE(canvas.size(), canvasSize);
    const QRect shown(left, top, pictureSize.width(), pictureSize.height());
    const QRect frame = shown.adjusted(-1, -1, 1, 1);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QPoint p(x, y);
            Colour expected;
            if (shown.contains(p))
                expected = Get(picture, p - shown.topLeft());
            else if (frame.contains(p))
                expected = Black;
            else if (x < 580 && y < 400)
                expected = White;
            else
                expected = Get(old, p);
            if (Get(canvas, p) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                     .arg(x).arg(y)
                                     .arg(Get(canvas, p), 6, 16, QLatin1Char('0'))
                                     .arg(expected, 6, 16, QLatin1Char('0'))));
        }
}

// After an 800 x 600 picture a small one is framed in the visible area, while
// the rest of the bitmap (what a copy to the clipboard takes) keeps the large
// picture.
void TestCanvasOps::canvasKeepsSizeOfLastLargePicture()
{
    QImage canvas = Solid(580, 400, White);
    const QImage large = Pattern(800, 600);
    PlacePicture(canvas, large);
    PlacePicture(canvas, Solid(300, 200, Green));
    QCOMPARE(canvas.size(), QSize(800, 600));
    QCOMPARE(Get(canvas, QPoint(139, 150)), Black);
    QCOMPARE(Get(canvas, QPoint(140, 150)), Green);
    QCOMPARE(Get(canvas, QPoint(10, 10)), White);
    QCOMPARE(Get(canvas, QPoint(700, 500)), Get(large, QPoint(700, 500)));
    QCOMPARE(Get(canvas, QPoint(580, 0)), Get(large, QPoint(580, 0)));
    QCOMPARE(Get(canvas, QPoint(0, 400)), Get(large, QPoint(0, 400)));
}

// The white margin around a centred picture is one region bounded by the
// frame: a press there fills all of it and nothing inside the frame.
void TestCanvasOps::pressInMarginFillsUpToFrame()
{
    ProgramState state = ColouringState();
    PictureCanvas canvas(state);
    canvas.Place(Solid(580, 400, White));
    canvas.Place(Solid(300, 200, White));
    QVERIFY(canvas.Press(MouseButton::Left, 5, 5));

    QCOMPARE(Get(canvas.Bitmap(), QPoint(579, 399)), LeftC);
    QCOMPARE(Get(canvas.Bitmap(), QPoint(138, 150)), LeftC);
    QCOMPARE(Get(canvas.Bitmap(), QPoint(139, 150)), Black);
    QCOMPARE(Get(canvas.Bitmap(), QPoint(140, 150)), White);
    QCOMPARE(Get(canvas.Bitmap(), QPoint(439, 299)), White);
    QCOMPARE(Get(canvas.Bitmap(), QPoint(440, 300)), Black);
    QCOMPARE(Get(canvas.Bitmap(), QPoint(441, 301)), LeftC);
}

// Scripts of actions on the fixture, then the colours at four points.
// Actions: L, R, M = a press with that button followed by the point (A, B, Q,
// P, K); U = undo; O = open another picture (the fixture with a green ground).
void TestCanvasOps::fillAndUndo_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<Colour>("a");
    QTest::addColumn<Colour>("b");
    QTest::addColumn<Colour>("q");
    QTest::addColumn<Colour>("p");
    QTest::addColumn<bool>("undoAvailable");

    QTest::newRow("left fill") << "LA" << LeftC << White << LeftC << AlmostBlack << true;
    QTest::newRow("left, right, undo: back to left") << "LA RA U" << LeftC << White << LeftC << AlmostBlack << false;
    QTest::newRow("own colour, undo: nothing changes") << "LA LA U" << LeftC << White << LeftC << AlmostBlack << false;
    QTest::newRow("two fills, two undos") << "LA RB U U" << LeftC << White << LeftC << AlmostBlack << false;
    QTest::newRow("two fills, one undo") << "LA RB U" << LeftC << White << LeftC << AlmostBlack << false;
    QTest::newRow("undo without a fill") << "U" << White << White << LeftC << AlmostBlack << false;
    QTest::newRow("fill, open, undo: nothing") << "LA O U" << Green << Green << LeftC << AlmostBlack << false;
    QTest::newRow("fill, open") << "RB O" << Green << Green << LeftC << AlmostBlack << false;
    // The fill joins the white half to the block that already had LeftC; the
    // undo gives back the white half only and the block keeps its colour.
    QTest::newRow("joining fill, undo") << "LA U" << White << White << LeftC << AlmostBlack << false;
    QTest::newRow("joined area refilled") << "LA RA" << RightC << White << RightC << AlmostBlack << true;
    QTest::newRow("RGB(1,0,0) fills") << "RP" << White << White << LeftC << RightC << true;
    QTest::newRow("RGB(1,0,0) fill, undo") << "RP U" << White << White << LeftC << AlmostBlack << false;
    QTest::newRow("black never filled") << "LK" << White << White << LeftC << AlmostBlack << false;
    QTest::newRow("black press keeps record") << "LA RK U" << White << White << LeftC << AlmostBlack << false;
    QTest::newRow("middle button ignored") << "MA" << White << White << LeftC << AlmostBlack << false;
    QTest::newRow("middle press keeps record") << "RB MA U" << White << White << LeftC << AlmostBlack << false;
}

void TestCanvasOps::fillAndUndo()
{
    QFETCH(QString, script);
    QFETCH(Colour, a);
    QFETCH(Colour, b);
    QFETCH(Colour, q);
    QFETCH(Colour, p);
    QFETCH(bool, undoAvailable);

    ProgramState state = ColouringState();
    PictureCanvas canvas(state);
    canvas.Place(Fixture());
    const QImage start = canvas.Bitmap().copy();

    auto point = [](QChar c) {
        switch (c.toLatin1()) {
        case 'A': return PointA;
        case 'B': return PointB;
        case 'Q': return PointQ;
        case 'P': return PointP;
        default: return PointK;
        }
    };
    for (const QString &action : script.split(QLatin1Char(' '))) {
        const QChar kind = action[0];
        if (kind == u'U') {
            canvas.Undo();
        } else if (kind == u'O') {
            canvas.Place(Fixture(Green));
            canvas.ForgetLastFill();
        } else {
            const MouseButton button = kind == u'L'   ? MouseButton::Left
                                       : kind == u'R' ? MouseButton::Right
                                                      : MouseButton::Other;
            const QPoint at = point(action[1]);
            canvas.Press(button, at.x(), at.y());
        }
    }

    QCOMPARE(Get(canvas.Bitmap(), PointA), a);
    QCOMPARE(Get(canvas.Bitmap(), PointB), b);
    QCOMPARE(Get(canvas.Bitmap(), PointQ), q);
    QCOMPARE(Get(canvas.Bitmap(), PointP), p);
    QCOMPARE(Get(canvas.Bitmap(), PointK), Black);
    QCOMPARE(state.UndoAvailable, undoAvailable);
    // A script that ends where it began must leave every pixel as it was.
    if (a == White && b == White && q == LeftC && p == AlmostBlack)
        QVERIFY(canvas.Bitmap() == start);
}

void TestCanvasOps::undoRecordFields()
{
    ProgramState state = ColouringState();
    PictureCanvas canvas(state);
    canvas.Place(Fixture());

    QVERIFY(canvas.Press(MouseButton::Right, PointA.x(), PointA.y()));
    QCOMPARE(state.UndoPoint, PointA);
    QCOMPARE(state.UndoColour, White);

    // A press on a region that already has the fill colour still counts.
    QVERIFY(canvas.Press(MouseButton::Right, PointB.x(), PointB.y() - 1));
    QVERIFY(canvas.Press(MouseButton::Right, PointB.x(), PointB.y()));
    QVERIFY(state.UndoAvailable);
    QCOMPARE(state.UndoPoint, PointB);
    QCOMPARE(state.UndoColour, RightC);

    // Undo uses the record up but leaves its point and colour.
    QVERIFY(canvas.Undo());
    QVERIFY(!state.UndoAvailable);
    QCOMPARE(state.UndoPoint, PointB);
    QCOMPARE(state.UndoColour, RightC);
    QCOMPARE(Get(canvas.Bitmap(), PointB), RightC);
    QVERIFY(!canvas.Undo());
}

// Presses that do not qualify change neither the picture nor the record.
void TestCanvasOps::pressesThatDoNotQualify()
{
    ProgramState state = ColouringState();
    PictureCanvas canvas(state);
    canvas.Place(Fixture());
    const QImage start = canvas.Bitmap().copy();

    state.CurrentPicture = -1; // the start picture is showing
    QVERIFY(!canvas.Press(MouseButton::Left, PointA.x(), PointA.y()));
    QVERIFY(!canvas.Press(MouseButton::Right, PointP.x(), PointP.y()));
    state.CurrentPicture = 1;
    QVERIFY(!canvas.Press(MouseButton::Left, -1, 10));
    QVERIFY(!canvas.Press(MouseButton::Left, 10, 400));
    QVERIFY(!canvas.Press(MouseButton::Left, PointK.x(), PointK.y()));
    QVERIFY(!canvas.Press(MouseButton::Other, PointA.x(), PointA.y()));

    QVERIFY(canvas.Bitmap() == start);
    QVERIFY(!state.UndoAvailable);
    QCOMPARE(state.UndoColour, White);
}

void TestCanvasOps::caption_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caption");
    QTest::newRow("png") << "kot.png" << "kot";
    QTest::newRow("two dots") << "a.b.gif" << "a.b";
    QTest::newRow("mixed case") << "Kot.Bmp" << "Kot";
    QTest::newRow("dot-file") << ".kot.png" << ".kot";
    QTest::newRow("Polish") << "Żółw w łódce.GIF" << "Żółw w łódce";
    // "łódź.png" in ISO-8859-2: each byte that is not UTF-8 is shown as U+FFFD.
    QTest::newRow("not UTF-8")
        << NameFromBytes("\xb3\xf3" "d\xbc.png") << QStringLiteral(u"\uFFFD\uFFFDd\uFFFD");
}

void TestCanvasOps::caption()
{
    QFETCH(QString, file);
    QFETCH(QString, caption);
    QCOMPARE(PictureCaption(file), caption);
}

QTEST_APPLESS_MAIN(TestCanvasOps)
#include "tst_canvasops.moc"
