// The scanline fill against a plain breadth-first reference fill, on pictures
// chosen to stress the segment bookkeeping: noise near the percolation
// threshold, a long spiral corridor, a maze of one-pixel walls, colours that
// differ in a single byte, and a large canvas.

#include "colouring/FloodFill.h"

#include <QTest>
#include <deque>
#include <functional>
#include <random>

namespace {

constexpr Colour White = ColourFromRgb(255, 255, 255);
constexpr Colour Black = 0;

void Put(QImage &image, int x, int y, Colour c)
{
    uchar *p = image.scanLine(y) + 3 * x;
    p[0] = uchar(ColourRed(c));
    p[1] = uchar(ColourGreen(c));
    p[2] = uchar(ColourBlue(c));
}

Colour Get(const QImage &image, int x, int y)
{
    const uchar *p = image.constScanLine(y) + 3 * x;
    return ColourFromRgb(p[0], p[1], p[2]);
}

QImage Blank(int w, int h, Colour c = White)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(ColourToQColor(c));
    return image;
}

// Obviously right and slow: a queue of pixels, four neighbours each.
void ReferenceFill(QImage &image, int x, int y, Colour fill)
{
    const Colour old = Get(image, x, y);
    if (old == fill)
        return;
    std::deque<QPoint> queue{QPoint(x, y)};
    Put(image, x, y, fill);
    while (!queue.empty()) {
        const QPoint p = queue.front();
        queue.pop_front();
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint q = p + d;
            if (image.valid(q) && Get(image, q.x(), q.y()) == old) {
                Put(image, q.x(), q.y(), fill);
                queue.push_back(q);
            }
        }
    }
}

// Black noise: each pixel black with the given probability. Near a third the
// white pixels form one huge, ragged region full of holes and dead ends. A
// white square around the fill's start point joins it to that region.
QImage Noise(int w, int h, double blackShare, unsigned seed, QPoint start)
{
    QImage image = Blank(w, h);
    std::mt19937 random(seed);
    std::bernoulli_distribution black(blackShare);
    const QRect clear(start - QPoint(4, 4), QSize(9, 9));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (black(random) && !clear.contains(x, y))
                Put(image, x, y, Black);
    return image;
}

// Four colours that differ from each other in one byte only, at random: an
// exact fill must stop at every byte difference.
QImage NearColours(int w, int h, unsigned seed)
{
    const Colour colours[] = {ColourFromRgb(10, 20, 30), ColourFromRgb(11, 20, 30),
                              ColourFromRgb(10, 21, 30), ColourFromRgb(10, 20, 31)};
    QImage image = Blank(w, h);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, 9);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int k = pick(random);
            Put(image, x, y, colours[k < 7 ? 0 : k - 6]); // mostly the first
        }
    return image;
}

// A square spiral of one-pixel black walls with a corridor of the given width:
// one long corridor that winds inwards to the middle.
QImage Spiral(int w, int h, int corridor)
{
    QImage image = Blank(w, h);
    const int step = corridor + 1;
    const QPoint directions[4] = {QPoint(1, 0), QPoint(0, 1), QPoint(-1, 0), QPoint(0, -1)};
    int across = w - 1; // length of the next horizontal wall
    int down = h - 1;   // length of the next vertical wall
    QPoint p(0, 0);
    Put(image, 0, 0, Black);
    for (int i = 0;; ++i) {
        const bool horizontal = i % 2 == 0;
        const int length = horizontal ? across : down;
        if (length <= 0)
            break;
        for (int k = 0; k < length; ++k) {
            p += directions[i % 4];
            Put(image, p.x(), p.y(), Black);
        }
        // The first wall runs along the whole top; after it each wall is one
        // corridor shorter than the last one parallel to it.
        if (!horizontal)
            down -= step;
        else if (i > 0)
            across -= step;
    }
    return image;
}

// A maze of one-pixel walls on a grid of cells, carved by a deterministic
// depth-first walk, so the region is a tree of corridors: many short runs that
// open and close in both directions.
QImage Maze(int w, int h, unsigned seed)
{
    QImage image = Blank(w, h, Black);
    const int cols = (w - 1) / 2;
    const int rows = (h - 1) / 2;
    std::vector<char> seen(size_t(cols) * rows, 0);
    std::mt19937 random(seed);
    std::vector<QPoint> stack{QPoint(0, 0)};
    seen[0] = 1;
    Put(image, 1, 1, White);
    while (!stack.empty()) {
        const QPoint c = stack.back();
        QPoint options[4];
        int n = 0;
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint q = c + d;
            if (q.x() >= 0 && q.y() >= 0 && q.x() < cols && q.y() < rows
                && !seen[size_t(q.y()) * cols + q.x()])
                options[n++] = q;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const QPoint q = options[std::uniform_int_distribution<int>(0, n - 1)(random)];
        seen[size_t(q.y()) * cols + q.x()] = 1;
        Put(image, 2 * q.x() + 1, 2 * q.y() + 1, White);
        Put(image, c.x() + q.x() + 1, c.y() + q.y() + 1, White); // the wall between
        stack.push_back(q);
    }
    return image;
}

// A diagonal one-pixel black line from the top-left corner downwards.
QImage Diagonal(int w, int h)
{
    QImage image = Blank(w, h);
    for (int i = 0; i < std::min(w, h); ++i)
        Put(image, i, i, Black);
    return image;
}

std::int64_t CountPixels(const std::vector<FillRun> &runs)
{
    std::int64_t n = 0;
    for (const FillRun &r : runs)
        n += r.Last - r.First + 1;
    return n;
}

} // namespace

class TestFloodFill : public QObject
{
    Q_OBJECT

private slots:
    void matchesReference_data();
    void matchesReference();
    void diagonalLineHolds();
    void sameColourChangesNothing();
    void seedOutsideDoesNothing();
    void workMemoryReused();
    void otherFormatConverted();
};

void TestFloodFill::matchesReference_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QPoint>("seed");
    QTest::addColumn<Colour>("fill");

    const Colour blue = ColourFromRgb(153, 205, 255);
    QTest::newRow("blank") << Blank(580, 400) << QPoint(17, 300) << blue;
    QTest::newRow("one pixel") << Blank(1, 1) << QPoint(0, 0) << blue;
    QTest::newRow("one row") << Blank(300, 1) << QPoint(150, 0) << blue;
    QTest::newRow("one column") << Blank(1, 300) << QPoint(0, 150) << blue;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        QTest::addRow("noise 33%% #%u", seed) << Noise(580, 400, 0.33, seed, QPoint(290, 200)) << QPoint(290, 200) << blue;
        QTest::addRow("noise 20%% #%u", seed) << Noise(300, 200, 0.20, seed, QPoint(0, 0)) << QPoint(0, 0) << blue;
        QTest::addRow("near colours #%u", seed) << NearColours(300, 200, seed) << QPoint(150, 100)
                                               << ColourFromRgb(10, 20, 32);
    }
    QTest::newRow("spiral") << Spiral(580, 400, 3) << QPoint(2, 2) << blue;
    QTest::newRow("spiral, corridor 1") << Spiral(201, 151, 1) << QPoint(1, 1) << blue;
    QTest::newRow("maze") << Maze(579, 399, 7) << QPoint(1, 1) << blue;
    QTest::newRow("maze walls") << Maze(579, 399, 8) << QPoint(0, 0) << ColourFromRgb(1, 0, 0);
    QTest::newRow("large spiral") << Spiral(4000, 3000, 9) << QPoint(5, 5) << blue;
    QTest::newRow("large maze") << Maze(4001, 3001, 3) << QPoint(1, 1) << blue;
    QTest::newRow("large noise") << Noise(4000, 3000, 0.33, 9, QPoint(2000, 1500)) << QPoint(2000, 1500) << blue;
}

// The fill gives exactly the reference's picture, and its runs are exactly
// the changed pixels: painting them back with the old colour restores the
// picture, and their total is the number of pixels that differ.
void TestFloodFill::matchesReference()
{
    QFETCH(QImage, picture);
    QFETCH(QPoint, seed);
    QFETCH(Colour, fill);

    const Colour old = Get(picture, seed.x(), seed.y());
    QImage expected = picture.copy();
    ReferenceFill(expected, seed.x(), seed.y(), fill);

    QImage image = picture.copy();
    FloodFiller filler;
    const std::int64_t changed = filler.Fill(image, seed.x(), seed.y(), fill);
    QVERIFY(image == expected);

    std::int64_t differing = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            differing += Get(picture, x, y) != Get(image, x, y);
    QCOMPARE(changed, differing);
    QCOMPARE(CountPixels(filler.Runs()), differing);

    PaintRuns(image, filler.Runs(), old);
    QVERIFY(image == picture);
}

// Four-connected: a one-pixel line at 45 degrees is a closed wall.
void TestFloodFill::diagonalLineHolds()
{
    QImage image = Diagonal(400, 400);
    FloodFiller filler;
    const Colour red = ColourFromRgb(255, 0, 0);
    const std::int64_t changed = filler.Fill(image, 399, 0, red); // above the line
    QCOMPARE(changed, std::int64_t(400 * 399 / 2));
    QCOMPARE(Get(image, 0, 399), White);
    QCOMPARE(Get(image, 1, 0), red);
    QCOMPARE(Get(image, 200, 200), Black);
}

void TestFloodFill::sameColourChangesNothing()
{
    const Colour blue = ColourFromRgb(153, 205, 255);
    QImage image = Blank(50, 40, blue);
    const QImage before = image.copy();
    FloodFiller filler;
    QCOMPARE(filler.Fill(image, 10, 10, blue), std::int64_t(0));
    QVERIFY(filler.Runs().empty());
    QVERIFY(image == before);
}

void TestFloodFill::seedOutsideDoesNothing()
{
    QImage image = Blank(50, 40);
    const QImage before = image.copy();
    FloodFiller filler;
    for (const QPoint p : {QPoint(-1, 0), QPoint(0, -1), QPoint(50, 0), QPoint(0, 40)}) {
        QCOMPARE(filler.Fill(image, p.x(), p.y(), Black), std::int64_t(0));
        QVERIFY(filler.Runs().empty());
    }
    QVERIFY(image == before);
    QImage null;
    QCOMPARE(filler.Fill(null, 0, 0, Black), std::int64_t(0));
}

// One filler, several fills: each run list holds that fill's pixels only.
void TestFloodFill::workMemoryReused()
{
    QImage picture = Blank(200, 100);
    for (int y = 0; y < 100; ++y)
        Put(picture, 100, y, Black);
    QImage image = picture.copy();
    FloodFiller filler;
    const Colour red = ColourFromRgb(255, 0, 0);
    const Colour green = ColourFromRgb(0, 255, 0);

    QCOMPARE(filler.Fill(image, 0, 0, red), std::int64_t(100 * 100));
    QCOMPARE(filler.Fill(image, 199, 99, green), std::int64_t(99 * 100));
    QCOMPARE(CountPixels(filler.Runs()), std::int64_t(99 * 100));
    for (const FillRun &r : filler.Runs())
        QVERIFY(r.First > 100);

    PaintRuns(image, filler.Runs(), White);
    QCOMPARE(Get(image, 150, 50), White);
    QCOMPARE(Get(image, 50, 50), red);
}

void TestFloodFill::otherFormatConverted()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    FloodFiller filler;
    QCOMPARE(filler.Fill(image, 5, 5, ColourFromRgb(1, 2, 3)), std::int64_t(600));
    QCOMPARE(image.format(), QImage::Format_RGB888);
    QCOMPARE(image.pixel(29, 19), qRgb(1, 2, 3));
}

QTEST_APPLESS_MAIN(TestFloodFill)
#include "tst_floodfill.moc"
