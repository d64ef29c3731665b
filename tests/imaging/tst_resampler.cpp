// Tests of the resampler. Expected kernel values, weights and output bytes
// were computed independently (a short script in double precision with
// explicit float32 rounding, written from the algorithm's description), and
// the simple ones checked by hand: Hermite(0.25) = (0.5 - 3) * 0.0625 + 1 =
// 0.84375, Bell(1.25) = 0.5 * 0.25^2 = 0.03125, Mitchell(1) = (-7/3 + 12 - 20 +
// 32/3) / 6 = 1/18, Triangle 3 -> 7 at centre 1/3: 256 * 2/3 = 170.67 -> 171.

#include "common/BarwikiError.h"
#include "imaging/Resampler.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

// Checks the picture resampler from its smallest part up to whole pictures: kernel values, edge
// mirroring, the weighted contributor lists for each target column or row, the weighted sum with
// its clamp, and finally output bytes. The helpers draw deterministic pictures and turn images and
// contributor lists into text, so that one comparison covers a whole result. Resized goes through
// ResampleTo, which picks the kernel by index and creates the result, while ResampledBy calls
// Resample directly with a chosen code path and a ready destination. Expected bytes come either
// from fixed hex strings or from the Reference path, with which the other paths must agree byte
// for byte. The tests share no state, so each can run alone.
Q_DECLARE_METATYPE(ResamplePath)

namespace {

// The same deterministic picture as the script that computed the expected
// bytes: three channels of simple polynomials modulo 256.
QImage Pattern(int W, int H)
{
    // The expected byte strings below were computed from exactly these formulas, so changing a
    // polynomial invalidates all of them. For 4x3, pixel (0,0) is 00 65 ff and pixel (1,0) is 25
    // 72 f4.
    QImage image(W, H, QImage::Format_RGB888);
    for (int y = 0; y < H; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < W; ++x) {
            row[3 * x + 0] = static_cast<uchar>((x * 37 + y * 91 + x * y * 7) % 256);
            row[3 * x + 1] = static_cast<uchar>((x * x * 13 + y * 29 + 101) % 256);
            // In C++ the remainder keeps the sign of the dividend, so the value is brought back
            // into 0..255 by adding 256 and reducing again. At x = 24, y = 0: 255 - 264 = -9, then
            // -9 + 256 = 247.
            row[3 * x + 2] = static_cast<uchar>(((255 - x * 11 - y * y * 3) % 256 + 256) % 256);
        }
    }
    return image;
}

QImage Filled(int W, int H, uchar r, uchar g, uchar b)
{
    QImage image(W, H, QImage::Format_RGB888);
    // Written through scanLine row by row, because QImage pads lines to four bytes: a row of
    // 3-byte pixels is not always 3 * W bytes long.
    for (int y = 0; y < H; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < W; ++x) {
            row[3 * x + 0] = r;
            row[3 * x + 1] = g;
            row[3 * x + 2] = b;
        }
    }
    return image;
}

// Random bytes; with binary set, only 0 and 255, the hardest case for the
// clamps (every edge overshoots).
QImage Random(int W, int H, quint32 seed, bool binary)
{
    // The same seed and size give the same picture on each run, so a failure can be repeated. One
    // 32-bit number is drawn per byte, row by row, which makes the content depend on the width as
    // well as on the seed.
    QRandomGenerator random(seed);
    QImage image(W, H, QImage::Format_RGB888);
    for (int y = 0; y < H; ++y) {
        uchar *row = image.scanLine(y);
        for (int i = 0; i < 3 * W; ++i) {
            const quint32 v = random.generate();
            // Binary mode looks at the lowest bit only, so 0 and 255 are about equally frequent.
            row[i] = binary ? ((v & 1u) ? 255 : 0) : static_cast<uchar>(v);
        }
    }
    return image;
}

// Pixel bytes row by row, without the scan-line padding, as hex.
QByteArray Hex(const QImage &image)
{
    QByteArray bytes;
    // Padding bytes are never set by the helpers above and may differ between equal pictures.
    // Taking just 3 * width bytes per row keeps them out of the comparison, but it also means that
    // the image must be in a 3-byte format such as RGB888.
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(image.constScanLine(y)), 3 * image.width());
    return bytes.toHex();
}

// Takes the public route: ResampleTo gets an empty destination and must give it size and format
// itself. A support of 0 selects the kernel's default here.
QImage Resized(int W, int H, int filterIndex, float support, const QImage &src)
{
    QImage dst;
    ResampleTo(W, H, static_cast<std::uint8_t>(filterIndex), support, src, dst);
    return dst;
}

QImage ResampledBy(ResamplePath path, int filterIndex, float support, const QImage &src, int W, int H)
{
    // Resample writes into a destination that already has the target size. A new QImage has
    // uninitialised pixels, so it is filled first to give each run the same starting content.
    QImage dst(W, H, QImage::Format_RGB888);
    dst.fill(Qt::white);
    // The support is passed on literally: 0 does not mean the table default on this route, so
    // callers look up FilterTable[...].Support themselves.
    Resample(FilterTable[static_cast<std::size_t>(filterIndex)].Filter, src, dst, support, path);
    return dst;
}

// "w@p w@p ..." for the first Count contributors of an entry.
QString Describe(const TContributorEntry &entry)
{
    // Only Count items are printed, as the Contributors vector may be longer than its used part.
    // They stay in stored order and repeated pixels are not merged, so the text also pins the
    // order and the mirroring.
    QStringList items;
    for (int k = 0; k < entry.Count; ++k) {
        const TPixelWeight &item = entry.Contributors[static_cast<std::size_t>(k)];
        items << QStringLiteral("%1@%2").arg(item.Weight).arg(item.Pixel);
    }
    return items.join(QLatin1Char(' '));
}

// A full weight is 256, so this sum divided by 256 is the factor by which an evenly coloured area
// gets brighter or darker. It is 256 only if the rounded weights happen to add up to that.
int WeightSum(const TContributorEntry &entry)
{
    int sum = 0;
    for (int k = 0; k < entry.Count; ++k)
        sum += entry.Contributors[static_cast<std::size_t>(k)].Weight;
    return sum;
}

// The order must follow FilterTable, because both are indexed with the same filter number.
const char *const FilterNames[] = {"Box", "Triangle", "Hermite", "Bell", "BSpline", "Lanczos3", "Mitchell"};

}  // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data is not a test: it fills the table for the slot of the same name, which then runs once per
// row and reads its cells with QFETCH by column name and type.
class TestResampler : public QObject
{
    Q_OBJECT

private slots:
    void kernelValues_data();
    void kernelValues();
    void filterTable();
    void mirror_data();
    void mirror();
    void contributors_data();
    void contributors();
    void workedExampleHorizontal();
    void workedExampleVertical();
    void smallSupportGrowsTheSet();
    void whitePictureIsNotRenormalised();
    void sameSizeIsExactCopy_data();
    void sameSizeIsExactCopy();
    void resampledBytes_data();
    void resampledBytes();
    void onePixelSource_data();
    void onePixelSource();
    void strongEdges_data();
    void strongEdges();
    void applyContributors_data();
    void applyContributors();
    void clampByte_data();
    void clampByte();
    void supportZeroMeansTableDefault_data();
    void supportZeroMeansTableDefault();
    void refused_data();
    void refused();
    void sourceMayBeDestination();
    void otherFormatsAreConverted();
    void pathsGiveTheSameBytes_data();
    void pathsGiveTheSameBytes();
};

void TestResampler::kernelValues_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("expected");

    // Box is tested on x itself: 0.5 is inside, -0.5 outside.
    QTest::newRow("Box(-0.5)") << 0 << -0.5f << 0.0f;
    // The kernel gets centre minus pixel index, so this asymmetry decides ties. A centre of 1.5
    // takes pixel 1 (x = 0.5) and not pixel 2 (x = -0.5); with both ends inside, two pixels would
    // get the full weight.
    QTest::newRow("Box(0.5)") << 0 << 0.5f << 1.0f;
    QTest::newRow("Box(-0.25)") << 0 << -0.25f << 1.0f;
    QTest::newRow("Box(0.75)") << 0 << 0.75f << 0.0f;
    QTest::newRow("Triangle(0)") << 1 << 0.0f << 1.0f;
    QTest::newRow("Triangle(0.25)") << 1 << 0.25f << 0.75f;
    QTest::newRow("Triangle(-0.6)") << 1 << -0.6f << 0.399999976f;
    QTest::newRow("Triangle(1)") << 1 << 1.0f << 0.0f;
    QTest::newRow("Hermite(0.5)") << 2 << 0.5f << 0.5f;
    QTest::newRow("Hermite(0.25)") << 2 << 0.25f << 0.84375f;
    // Negative arguments must give the value of their absolute value: (2 * 0.75 - 3) * 0.75^2 + 1
    // = -1.5 * 0.5625 + 1 = 0.15625.
    QTest::newRow("Hermite(-0.75)") << 2 << -0.75f << 0.15625f;
    QTest::newRow("Hermite(1)") << 2 << 1.0f << 0.0f;
    QTest::newRow("Bell(0.25)") << 3 << 0.25f << 0.6875f;
    QTest::newRow("Bell(-1)") << 3 << -1.0f << 0.125f;
    QTest::newRow("Bell(1.25)") << 3 << 1.25f << 0.03125f;
    QTest::newRow("Bell(1.5)") << 3 << 1.5f << 0.0f;
    QTest::newRow("BSpline(0)") << 4 << 0.0f << 0.666666687f;
    // The inner piece of the curve, below 1: 0.5 * 0.5^3 - 0.5^2 + 2/3 = 0.0625 - 0.25 + 0.666667
    // = 0.479167.
    QTest::newRow("BSpline(0.5)") << 4 << 0.5f << 0.479166657f;
    QTest::newRow("BSpline(1)") << 4 << 1.0f << 0.166666672f;
    // The outer piece, from 1 to 2: (2 - 1.5)^3 / 6 = 0.125 / 6 = 0.0208333.
    QTest::newRow("BSpline(-1.5)") << 4 << -1.5f << 0.020833334f;
    QTest::newRow("BSpline(2)") << 4 << 2.0f << 0.0f;
    QTest::newRow("Lanczos3(0)") << 5 << 0.0f << 1.0f;
    QTest::newRow("Lanczos3(0.5)") << 5 << 0.5f << 0.607927084f;
    // sin(float(pi)) is not 0: the zero crossings are only nearly zero.
    QTest::newRow("Lanczos3(1)") << 5 << 1.0f << -2.3013186e-08f;
    QTest::newRow("Lanczos3(-1.5)") << 5 << -1.5f << -0.135094911f;
    QTest::newRow("Lanczos3(2.5)") << 5 << 2.5f << 0.0243170876f;
    QTest::newRow("Lanczos3(3)") << 5 << 3.0f << 0.0f;
    QTest::newRow("Mitchell(0)") << 6 << 0.0f << 0.888888896f;
    QTest::newRow("Mitchell(0.5)") << 6 << 0.5f << 0.534722209f;
    QTest::newRow("Mitchell(1)") << 6 << 1.0f << 0.055555556f;
    // The outer piece is negative here, which is where overshoot at edges comes from: (-7.875 + 27
    // - 30 + 10.6667) / 6 = -0.20833 / 6 = -0.034722.
    QTest::newRow("Mitchell(-1.5)") << 6 << -1.5f << -0.0347222202f;
    QTest::newRow("Mitchell(2)") << 6 << 2.0f << 0.0f;
}

void TestResampler::kernelValues()
{
    QFETCH(int, filter);
    QFETCH(float, x);
    QFETCH(float, expected);
    // Exact: the thumbnails' bytes hang on every bit of these.
    QCOMPARE(FilterTable[static_cast<std::size_t>(filter)].Filter(x), expected);
}

void TestResampler::filterTable()
{
    // One default support per kernel, in table order. The loop runs to FilterTable.size(), so a
    // new kernel needs an entry here and in FilterNames, or the loop reads past the end of these
    // arrays.
    const float supports[] = {0.5f, 1.0f, 1.0f, 1.5f, 2.0f, 3.0f, 2.0f};
    for (std::size_t i = 0; i < FilterTable.size(); ++i) {
        const FilterEntry &entry = FilterTable[i];
        QCOMPARE(entry.Support, supports[i]);
        // Zero at and beyond the default support (Box only beyond it).
        const float outside = std::nextafter(entry.Support, 10.0f);
        QCOMPARE(entry.Filter(outside), 0.0f);
        QCOMPARE(entry.Filter(-outside), 0.0f);
        // Box is left out because it is still 1 at exactly 0.5. The other kernels must reach 0
        // exactly at the support and be non-zero at the next smaller float, which shows that the
        // table neither cuts a kernel short nor makes its window wider than needed.
        if (i != 0) {
            QCOMPARE(entry.Filter(entry.Support), 0.0f);
            QVERIFY2(entry.Filter(std::nextafter(entry.Support, 0.0f)) != 0.0f, FilterNames[i]);
        }
    }
}

void TestResampler::mirror_data()
{
    QTest::addColumn<qint64>("j");
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("expected");

    QTest::newRow("inside") << qint64(4) << 10 << 4;
    // The two edges are mirrored differently. On the left j becomes -j, so -1 gives 1 and pixel 0
    // is not used twice; on the right j becomes 2 * N - j - 1, so 10 at length 10 gives 20 - 10 -
    // 1 = 9 and the last pixel is used again.
    QTest::newRow("left edge does not repeat pixel 0") << qint64(-1) << 10 << 1;
    QTest::newRow("left -2") << qint64(-2) << 10 << 2;
    QTest::newRow("right edge repeats the last pixel") << qint64(10) << 10 << 9;
    QTest::newRow("right +1") << qint64(11) << 10 << 8;
    QTest::newRow("580 at 580") << qint64(580) << 580 << 579;
    QTest::newRow("589 at 580") << qint64(589) << 580 << 570;
    // Lines shorter than the reach: one reflection is not enough; clamped.
    QTest::newRow("short line, far left") << qint64(-3) << 2 << 1;
    // Right reflection gives 2 * 2 - 5 - 1 = -2, which is clamped to 0. In the row above, -3
    // becomes 3 and is clamped to 1; a second reflection would have given 0 instead.
    QTest::newRow("short line, far right") << qint64(5) << 2 << 0;
    QTest::newRow("one pixel, left") << qint64(-1) << 1 << 0;
    QTest::newRow("one pixel, right") << qint64(3) << 1 << 0;
}

void TestResampler::mirror()
{
    QFETCH(qint64, j);
    QFETCH(int, N);
    QFETCH(int, expected);
    QCOMPARE(MirrorPixel(j, N), expected);
}

void TestResampler::contributors_data()
{
    QTest::addColumn<int>("filter");
    // N is the source length and M the target length along one axis, i the target index whose
    // entry is checked. The capacity is the allocated size of the entry, not the number of used
    // items: Trunc(2 * radius + 1), with radius support / s when reducing and plain support when
    // enlarging. For Lanczos3 at s = 1/3 the radius is 9 and the capacity 19.
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("M");
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QString>("expected");

    // Reduction 10 -> 4 (s = 1/3: window widened three times, weights times s)
    // and enlargement 3 -> 7 (s = 3: plain kernel, unscaled weights).
    QTest::newRow("Box reduce col 0") << 0 << 10 << 4 << 0 << 4 << "85@1 85@0 85@1";
    // Centre 3 / (1/3) = 9 and radius 0.5 * 3 = 1.5, so j = 8, 9 and 10 lie inside the box, and 10
    // is mirrored to 9. Each weight is 256 / 3 = 85.33, rounded to 85, and pixel 9 appears twice
    // instead of once with 170.
    QTest::newRow("Box reduce col 3") << 0 << 10 << 4 << 3 << 4 << "85@8 85@9 85@9";
    QTest::newRow("Box enlarge col 2") << 0 << 3 << 7 << 2 << 2 << "256@1";
    // The centre is 3. At distance 1 the weight is 256 * (1 - 1/3) / 3 = 56.9, rounded to 57, and
    // at distance 2 it is 256 * (1 - 2/3) / 3 = 28.4, rounded to 28. At distance 3 the kernel is 0
    // and no item is stored, which leaves five of seven places used.
    QTest::newRow("Triangle reduce col 1") << 1 << 10 << 4 << 1 << 7 << "28@1 57@2 85@3 57@4 28@5";
    QTest::newRow("Triangle enlarge col 1") << 1 << 3 << 7 << 1 << 3 << "171@0 85@1";
    QTest::newRow("Hermite reduce col 3") << 2 << 10 << 4 << 3 << 7 << "22@7 63@8 85@9 63@9 22@8";
    // Centre 2/3: pixel 0 gets 256 * 0.2593 = 66.4 and pixel 1 gets 256 * 0.7407 = 189.6. The
    // weights are rounded to the nearest integer, so 190 and not 189.
    QTest::newRow("Hermite enlarge col 2") << 2 << 3 << 7 << 2 << 3 << "66@0 190@1";
    QTest::newRow("Bell reduce col 1")
        << 3 << 10 << 4 << 1 << 10 << "1@1 11@0 30@1 55@2 64@3 55@4 30@5 11@6 1@7";
    QTest::newRow("Bell enlarge col 1") << 3 << 3 << 7 << 1 << 4 << "4@1 164@0 89@1";
    QTest::newRow("BSpline reduce col 2")
        << 4 << 10 << 4 << 2 << 13 << "1@1 4@2 14@3 32@4 49@5 57@6 49@7 32@8 14@9 4@9 1@8";
    QTest::newRow("BSpline enlarge col 4") << 4 << 3 << 7 << 4 << 5 << "13@0 147@1 95@2 2@2";
    QTest::newRow("Lanczos3 reduce col 0")
        << 5 << 10 << 4 << 0 << 19 << "1@8 3@7 -8@5 -12@4 32@2 69@1 85@0 69@1 32@2 -12@4 -8@5 3@7 1@8";
    // Centre 1/3, so the items belong to j = -2, -1, 0, 1, 2, 3 in that order. The left two are
    // mirrored to 2 and 1, and j = 3 at the right edge to 2 * 3 - 3 - 1 = 2.
    QTest::newRow("Lanczos3 enlarge col 1") << 5 << 3 << 7 << 1 << 7 << "8@2 -37@1 207@0 97@1 -24@2 3@2";
    QTest::newRow("Lanczos3 enlarge col 4") << 5 << 3 << 7 << 4 << 7 << "8@1 -37@0 207@1 97@2 -24@2 3@1";
    QTest::newRow("Mitchell reduce col 3")
        << 6 << 10 << 4 << 3 << 13 << "-2@4 -3@5 5@6 29@7 61@8 76@9 61@9 29@8 5@7 -3@6 -2@5";
    QTest::newRow("Mitchell enlarge col 1") << 6 << 3 << 7 << 1 << 5 << "-8@1 182@0 88@1 -6@2";
}

void TestResampler::contributors()
{
    QFETCH(int, filter);
    QFETCH(int, N);
    QFETCH(int, M);
    QFETCH(int, i);
    QFETCH(int, capacity);
    QFETCH(QString, expected);

    const FilterEntry &entry = FilterTable[static_cast<std::size_t>(filter)];
    const TContributorList list = BuildContributors(N, M, AxisScale(N, M), entry.Filter, entry.Support);
    // One entry per target column or row, whatever the kernel.
    QCOMPARE(int(list.size()), M);
    QCOMPARE(int(list[static_cast<std::size_t>(i)].Contributors.size()), capacity);
    QCOMPARE(Describe(list[static_cast<std::size_t>(i)]), expected);
}

void TestResampler::workedExampleHorizontal()
{
    // The scale is (M - 1) / (N - 1), so the first and last target columns sit exactly on the
    // first and last source pixels: column 145 has the centre 145 * 579 / 145 = 579.
    const float xs = AxisScale(580, 146);
    QCOMPARE(xs, 145.0f / 579.0f);
    QVERIFY(std::fabs(xs - 0.250432f) < 1e-6f);
    // Support 5 widens the window beyond the 3 at which Lanczos3 ends. The extra indices get
    // weight 0 and are not stored, so the larger value costs capacity but leaves the weights as
    // they are.
    const TContributorList list = BuildContributors(580, 146, xs, Lanczos3Filter, 5.0f);
    QCOMPARE(int(list.size()), 146);
    for (const TContributorEntry &entry : list)
        QCOMPARE(int(entry.Contributors.size()), 40);  // Trunc(2 * 19.965517 + 1)

    // Column 0: centre 0, window -20 .. 20, 17 non-zero weights; the negative
    // j are mirrored without repeating pixel 0.
    QCOMPARE(Describe(list[0]),
             QStringLiteral("2@10 2@9 -4@7 -9@6 -9@5 17@3 39@2 57@1 64@0 57@1 39@2 17@3 "
                            "-9@5 -9@6 -4@7 2@9 2@10"));
    // One side adds up to 2 + 2 - 4 - 9 - 9 + 17 + 39 + 57 = 95, so the total is 2 * 95 + 64 =
    // 254.
    QCOMPARE(WeightSum(list[0]), 254);

    // Column 145: centre 579, the same weights mirrored at the right edge,
    // where the last pixel is repeated (580 -> 579, 581 -> 578, 589 -> 570).
    QCOMPARE(Describe(list[145]),
             QStringLiteral("2@569 2@570 -4@572 -9@573 -9@574 17@576 39@577 57@578 64@579 "
                            "57@579 39@578 17@577 -9@575 -9@574 -4@573 2@571 2@570"));

    // The centre is 73 * 579 / 145 = 291.5, about halfway between two pixels, so the kernel's zero
    // crossings, roughly 4 and 8 pixels away, fall between pixels. That leaves more non-zero
    // weights than the 17 of column 0, where they nearly hit pixels 4 and 8.
    QCOMPARE(list[73].Count, 22);
    int most = 0;
    // The starting values lie outside the possible result on either side, so the first entry
    // replaces both.
    int lowest = 1000, highest = 0;
    for (const TContributorEntry &entry : list) {
        most = std::max(most, int(entry.Count));
        lowest = std::min(lowest, WeightSum(entry));
        highest = std::max(highest, WeightSum(entry));
    }
    QCOMPARE(most, 22);
    // Not normalised: the sums wander around 256.
    QCOMPARE(lowest, 252);
    QCOMPARE(highest, 259);
}

void TestResampler::workedExampleVertical()
{
    // The rows go through the same functions as the columns, with the heights in place of the
    // widths. Only the numbers differ: radius 5 / 0.2406015 = 20.78125.
    const float ys = AxisScale(400, 97);
    QCOMPARE(ys, 96.0f / 399.0f);
    QVERIFY(std::fabs(ys - 0.2406015f) < 1e-7f);
    const TContributorList list = BuildContributors(400, 97, ys, Lanczos3Filter, 5.0f);
    QCOMPARE(int(list.size()), 97);
    int lowest = 1000, highest = 0;
    for (const TContributorEntry &entry : list) {
        QCOMPARE(int(entry.Contributors.size()), 42);  // Trunc(2 * 20.78125 + 1)
        QVERIFY(entry.Count <= 42);
        lowest = std::min(lowest, WeightSum(entry));
        highest = std::max(highest, WeightSum(entry));
    }
    QCOMPARE(lowest, 252);
    QCOMPARE(highest, 258);
}

void TestResampler::smallSupportGrowsTheSet()
{
    // Support 0.25 at scale 1/3: capacity Trunc(2 * 0.75 + 1) = 2, but three
    // indices have non-zero Lanczos3 weights. The set grows; nothing is lost.
    const TContributorList list = BuildContributors(10, 4, AxisScale(10, 4), Lanczos3Filter, 0.25f);
    // Radius 0.25 * 3 = 0.75 around centre 0 still takes in j = -1, 0 and 1 once the window is
    // rounded outwards. Lanczos3(1/3) = 0.8103 gives 256 * 0.8103 / 3 = 69.1, hence 69 on both
    // sides of 85.
    QCOMPARE(Describe(list[0]), QStringLiteral("69@1 85@0 69@1"));
    QCOMPARE(Describe(list[3]), QStringLiteral("69@8 85@9 69@9"));
    QVERIFY(list[0].Contributors.size() >= 3);
}

void TestResampler::whitePictureIsNotRenormalised()
{
    const QImage white = Filled(580, 400, 255, 255, 255);
    // The size, filter and support of the two worked examples above, so their weight sums explain
    // the bytes found here.
    const QImage thumbnail = Resized(146, 97, 5, 5.0f, white);
    QCOMPARE(thumbnail.size(), QSize(146, 97));
    QCOMPARE(thumbnail.format(), QImage::Format_RGB888);
    int lowest = 255, highest = 0;
    for (int y = 0; y < 97; ++y) {
        const uchar *row = thumbnail.constScanLine(y);
        for (int i = 0; i < 3 * 146; ++i) {
            lowest = std::min<int>(lowest, row[i]);
            highest = std::max<int>(highest, row[i]);
        }
    }
    // Reached where a column and a row both have the lowest sum, 252: 255 * 252 / 256 = 251 after
    // the horizontal pass, then 251 * 252 / 256 = 247 after the vertical one, truncated both
    // times.
    QCOMPARE(lowest, 247);
    QCOMPARE(highest, 255);
    // Column 0 has the weight sum 254 and row 0 the sum 258:
    // 255 * 254 / 256 = 253 (truncated), then 253 * 258 / 256 = 254.
    QCOMPARE(int(thumbnail.constScanLine(0)[0]), 254);
}

void TestResampler::sameSizeIsExactCopy_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<float>("support");
    // The kernels that vanish at every non-zero integer distance (Lanczos3
    // only nearly: its weights there round to 0).
    QTest::newRow("Box") << 0 << 0.0f;
    QTest::newRow("Triangle") << 1 << 0.0f;
    QTest::newRow("Hermite") << 2 << 0.0f;
    QTest::newRow("Lanczos3") << 5 << 0.0f;
    QTest::newRow("Lanczos3, support 5") << 5 << 5.0f;
}

void TestResampler::sameSizeIsExactCopy()
{
    QFETCH(int, filter);
    QFETCH(float, support);
    // 1x1 is in the list because a one-pixel axis cannot use (M - 1) / (N - 1), which would divide
    // by 0; its scale is M / 1 instead.
    for (const QSize size : {QSize(1, 1), QSize(2, 2), QSize(31, 17), QSize(580, 400)}) {
        const QImage src = Random(size.width(), size.height(), 7, false);
        QCOMPARE(Hex(Resized(size.width(), size.height(), filter, support, src)), Hex(src));
    }
}

void TestResampler::resampledBytes_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<QByteArray>("expected");

    // The first pair reduces both axes, the second enlarges both, so each kernel is seen with a
    // widened and with a plain window.
    const QSize small(7, 5), thumb(3, 4), tiny(4, 3), big(9, 7);
    // The first byte traced: column 0 has the weights 85@1 85@0 85@1 and channel 0 holds 0 and 37,
    // so 85 * 74 / 256 = 24. Vertically s = 3/4, and row 0 keeps one weight of 256 * 0.75 = 192:
    // 24 * 192 / 256 = 18, which is hex 12. The picture gets darker because the weights are not
    // normalised.
    QTest::newRow("Box 7x5 -> 3x4") << 0 << small << thumb
        << QByteArray("1251b85269a59c468ffae4ffa1d3ffdfceff2992a48e6a9142477b70a894624081a45d6c");
    QTest::newRow("Triangle 7x5 -> 3x4") << 1 << small << thumb
        << QByteArray("488eff85b2f7b173d98893de7491c9757daf66b4d18272bb866ea2a6cce0996fc6d386a8");
    QTest::newRow("Hermite 7x5 -> 3x4") << 2 << small << thumb
        << QByteArray("3478ef7297d8a962bd939cef7c9cd87c85bc6cc0e08f7dc98c74ac93b9c3855facc07691");
    QTest::newRow("Bell 7x5 -> 3x4") << 3 << small << thumb
        << QByteArray("538bed7495da8d70c28a9fee7c98da8486c17ab4dd8b84c99775b18fa7c48f6eb0ac7098");
    QTest::newRow("BSpline 7x5 -> 3x4") << 4 << small << thumb
        << QByteArray("5f91ee7695dc8877c6829ee87d95d68484c07dacd98986c79675b18ea1c59175b3a8709d");
    QTest::newRow("Lanczos3 7x5 -> 3x4") << 5 << small << thumb
        << QByteArray("287bf77ca5dc8e52bda999f26e9ad78288b85fd0e18e74c6966ea7a1bdc8835daebf7b8e");
    QTest::newRow("Mitchell 7x5 -> 3x4") << 6 << small << thumb
        << QByteArray("4182f3769bdc9666c0939eef799ad88086bc70bfdf8b7ec89573ac93b3c68b65afb77593");

    // Box repeats source pixels unchanged here. Column 4 has its centre at 1.5, exactly between
    // two pixels, and takes pixel 1 (25 72 f4), so the columns come from pixels 0 0 1 1 1 2 2 3 3.
    QTest::newRow("Box 4x3 -> 9x7") << 0 << tiny << big << QByteArray(
        "0065ff0065ff2572f42572f42572f44a99e94a99e96fdade6fdade0065ff0065ff2572f42572f42572f44a99e94a99"
        "e96fdade6fdade5b82fc5b82fc878ff1878ff1878ff1b3b6e6b3b6e6dff7dbdff7db5b82fc5b82fc878ff1878ff187"
        "8ff1b3b6e6b3b6e6dff7dbdff7db5b82fc5b82fc878ff1878ff1878ff1b3b6e6b3b6e6dff7dbdff7dbb69ff3b69ff3"
        "e9ace8e9ace8e9ace81cd3dd1cd3dd4f14d24f14d2b69ff3b69ff3e9ace8e9ace8e9ace81cd3dd1cd3dd4f14d24f14d2");
    // Column 1 has its centre at 3/8, so the weights are 160@0 and 96@1. Channel 0 becomes 37 * 96
    // / 256 = 13.875, truncated to 13, which is the 0d of the second pixel.
    QTest::newRow("Triangle 4x3 -> 9x7") << 1 << tiny << big << QByteArray(
        "0065ff0d69fa1b6ef62976f23785ee4594ea53a9e661c1e26fdade1e6efe2c72f93b77f5497ff1588eed679de976b2"
        "e585cae194e3dd3c78fc4b7cf75b81f36b89ef7b98eb8aa7e79abce3a9d4dfb9eddb5b82fc6b86f77c8bf38c93ef9d"
        "a2ebadb1e7bec6e3cededfdff7db798bf98a8ff49b94f0a29cec94abe885bae48cbae09db2dcafabd89795f5a999f0"
        "bc9eecb8a6e88ab5e45cc4e059aedc6b86d87e5fd4b69ff3c9a3eedca8eacfb0e682bfe235cede28a3da3b5bd64f14d2");
    QTest::newRow("Hermite 4x3 -> 9x7") << 2 << tiny << big << QByteArray(
        "0065ff0b69fb1f6ff52673f33785ee4897e94fa3e763c5e16fdade176cfe2270fa3876f43f7af2518ced639ee86aaa"
        "e67fcce08be1dd437afc507ef86684f26e88f0829aeb95ace69db8e4b4dadec2efdb5b82fc6886f8808cf28890f09d"
        "a2ebb1b4e6b9c0e4d1e2dedff7db7289f9808df59993ef9e97ed96a9e88cbbe392bde1abbcdbb9bcd89e97f5ad9bf1"
        "c7a1ebc9a5e988b7e448c9df49b7dd6375d7744ed4b69ff3c6a3efe1a9e9e0ade782bfe224d1dd23b5db3e50d54f14d2");
    QTest::newRow("Bell 4x3 -> 9x7") << 3 << tiny << big << QByteArray(
        "206ffb2571f93376f5417ff1508ced5f9ce96db1e57bc8e185d8de2a72fb3074f93e79f54d83f15c90ed6ba0e97ab5"
        "e588cce192dcde477bfa4d7df85c82f46a8bf07999ec87a8e897bde4a6d2e0b0e1dd6585f86b87f67a8cf28595ee8c"
        "a2ea93afe69ebee2adcadeb9d2db848ff68b91f49996f09c9fec92ace888b6e48bb8e099b1dca5aad9a298f4a99af2"
        "b69feeaca8ea8bb5e66ab9e161abdd6e8ad97a6ed6b69ef1bda0efc9a5ebb6aee785bbe353bbdf41a1db4d6dd75a43d4");
    QTest::newRow("BSpline 4x3 -> 9x7") << 4 << tiny << big << QByteArray(
        "2b73fb2f74f83c7bf64a83f15990ed68a1e977b5e683c8e08ed9df3576fb3977f8457ef65486f16293ed71a4e980b7"
        "e68ccae097dbdf4c7dfa507ef75c85f5698df0769aec82a9e890bbe59ccadfa8d9de6a86f86e87f5798ef38296ee87"
        "a2ea8cafe696bbe3a1c2ddadc9dc8890f68c91f39598f196a0ec8eabe885b3e487b3e18facdb9ba6daa398f4a799f1"
        "ada0efa4a8ea8bb2e673b4e26ba7df708fd97c7ad8b89ef2bb9fefbea6edadaee887b7e460b4e0509cdd5375d75e53d6");
    QTest::newRow("Lanczos3 4x3 -> 9x7") << 5 << tiny << big << QByteArray(
        "0065ff0666fb186cf72a74f1377eec4590e954a9e563c3e06fdade0c68fc1169f8236ff43776ef4a7fea5d91e76fae"
        "e37ecdde8ae9dc2e73fc3374f8467af45e81ee7788e9909be6a6bbe2b6e0ddc1ffdb5b82fc6283f87889f48c91ee9c"
        "9be9acade6bfc6e2d0e0dddff7db818df78d8df3a792efae9ee9a1aee495bce19ac2ddaebdd8c4b8d69f96f3b095ef"
        "cf98ebc6aae592c3e05fccdd52b7d9698bd58861d3b69ff3cd9ceff09eebd8b5e582d5e02cdbdd0fafd9285fd44f14d2");
    QTest::newRow("Mitchell 4x3 -> 9x7") << 6 << tiny << big << QByteArray(
        "0d69fc156af92470f6337af14286ed5096e95eace56dc5df78d9dd1c6dfc236ef93374f6447ef1558aed659ae975b2"
        "e585cddf8fe3dd3c78fb4479f8557ff56789f07a94ec8ca5e89ebde4aed9debaefdc5f83f96784f67a8af38a94ee95"
        "a0eaa0afe6afc2e2c0d6dccee5da7f8df7898ef49d94f1a39eec97ade88ab9e48fbce0a1b5dab1afd89f97f3ad98f0"
        "c19eedb9a9e88dbae45fc3e057b0dc6985d67c62d4b59ef1c59feedaa5ebc8b0e683c3e23ecade2ba6da3e61d45329d2");
}

void TestResampler::resampledBytes()
{
    QFETCH(int, filter);
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(QByteArray, expected);
    const QImage src = Pattern(from.width(), from.height());
    QCOMPARE(Hex(Resized(to.width(), to.height(), filter, 0.0f, src)), expected);
    // The second comparison ties the Reference path to the fixed bytes as well. The comparison of
    // the paths at the end rests on this, since it takes Reference as its measure.
    QCOMPARE(Hex(ResampledBy(ResamplePath::Reference, filter, FilterTable[std::size_t(filter)].Support,
                             src, to.width(), to.height())),
             expected);
}

void TestResampler::onePixelSource_data()
{
    QTest::addColumn<QImage>("src");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<QByteArray>("expected");

    // Scale M / 1 = M on the one-pixel axis: the weights of the single pixel
    // do not add up to 256, so the values drift by a little.
    QTest::newRow("1x1 -> 5x3 Lanczos3") << Filled(1, 1, 200, 100, 50) << 5 << QSize(5, 3)
        << QByteArray("c86432c86432c66331c66331c86432c66331c66331c46230c46230c66331c66331c66331c46230c46230c66331");
    QTest::newRow("1x6 -> 4x3 Lanczos3") << Pattern(1, 6) << 5 << QSize(4, 3)
        << QByteArray("4c6efc4c6efc4b6cfa4c6efc5babeb5babeb59a9e95babeb9eefb59eefb59cedb39eefb5");
    QTest::newRow("5x1 -> 3x2 Mitchell") << Pattern(5, 1) << 6 << QSize(3, 2)
        << QByteArray("146bf8499de98a65d5146bf8499de98a65d5");
}

void TestResampler::onePixelSource()
{
    QFETCH(QImage, src);
    QFETCH(int, filter);
    QFETCH(QSize, to);
    QFETCH(QByteArray, expected);
    QCOMPARE(AxisScale(1, 5), 5.0f);
    QCOMPARE(AxisScale(1, 1), 1.0f);
    // The Lanczos3 rows were computed with support 5, the Mitchell row with the table default. A
    // new row with another support would need a column of its own.
    const float support = filter == 5 ? 5.0f : 0.0f;
    QCOMPARE(Hex(Resized(to.width(), to.height(), filter, support, src)), expected);
}

void TestResampler::strongEdges_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QByteArray>("expected");
    // Black | white, 6 -> 11 pixels. Raw sums, Lanczos3:
    //   0 1530 0 -7395 0 32385 65280 72165 65280 63240 65280
    // Mitchell: 0 0 0 -2295 3570 32640 61710 67575 65280 65280 65280.
    // Below 0 gives 0, 65536 and above give 255, and the division truncates
    // (1530 -> 5, 32385 -> 126, 63240 -> 247).
    QTest::newRow("Lanczos3") << 5 << QByteArray("00050000007efffffff7ff");
    // The height stays 1, so the vertical pass runs at scale 1 with Mitchell's weights 228 in the
    // middle and 14 on each side. All three land on the only row and add up to 256, which leaves
    // the horizontal result unchanged.
    QTest::newRow("Mitchell") << 6 << QByteArray("000000000d7ff1ffffffff");
}

void TestResampler::strongEdges()
{
    QFETCH(int, filter);
    QFETCH(QByteArray, expected);
    QImage src = Filled(6, 1, 0, 0, 0);
    for (int x = 3; x < 6; ++x)
        std::memset(src.scanLine(0) + 3 * x, 255, 3);
    const QImage dst = Resized(11, 1, filter, 0.0f, src);
    QByteArray firstChannel;
    for (int x = 0; x < 11; ++x) {
        const uchar *p = dst.constScanLine(0) + 3 * x;
        // The source is grey, so the three channels must stay equal; after that, comparing the
        // first one is enough.
        QCOMPARE(p[1], p[0]);
        QCOMPARE(p[2], p[0]);
        firstChannel.append(char(p[0]));
    }
    QCOMPARE(firstChannel.toHex(), expected);
}

void TestResampler::applyContributors_data()
{
    QTest::addColumn<QList<int>>("weights");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("expected");

    QTest::newRow("-10 -> 0") << QList<int>{-10} << QList<int>{1} << 0;
    // Integer division truncates towards 0, so sums from -255 to -1 already give 0 before the
    // clamp. At -256, the next row but one in size, the quotient is -1 and the clamp has to act.
    QTest::newRow("-255 -> 0") << QList<int>{-1} << QList<int>{255} << 0;
    QTest::newRow("-256 -> -1 -> 0") << QList<int>{-2} << QList<int>{128} << 0;
    QTest::newRow("255 -> 0") << QList<int>{1} << QList<int>{255} << 0;
    QTest::newRow("511 truncates to 1") << QList<int>{2, 1} << QList<int>{255, 1} << 1;
    QTest::newRow("65279 -> 254") << QList<int>{256, -1} << QList<int>{255, 1} << 254;
    QTest::newRow("65535 -> 255") << QList<int>{257} << QList<int>{255} << 255;
    // 256 * 255 + 256 * 1 = 65536 is the smallest sum whose quotient no longer fits a byte.
    // Without the clamp it would wrap round to 0, a black dot in a white area.
    QTest::newRow("65536 -> 256 -> 255") << QList<int>{256, 256} << QList<int>{255, 1} << 255;
    QTest::newRow("mixed signs") << QList<int>{-9, 64, 57, -4} << QList<int>{200, 100, 50, 255} << 25;  // 6430 / 256
}

void TestResampler::applyContributors()
{
    QFETCH(QList<int>, weights);
    QFETCH(QList<int>, values);
    QFETCH(int, expected);

    // Buffer index k holds values[k] in channel 0, nothing in channel 1 and
    // 255 in channel 2; each output channel must come from its own buffer.
    ChannelBuffers buffers;
    TContributorEntry entry;
    for (int k = 0; k < weights.size(); ++k) {
        buffers[0].push_back(values[k]);
        buffers[1].push_back(0);
        buffers[2].push_back(255);
        entry.Contributors.push_back({weights[k], k});
    }
    // Count is set separately, as the length of the vector says nothing about how many items are
    // in use.
    entry.Count = std::int32_t(weights.size());
    // Items beyond Count are never read.
    buffers[0].push_back(255);
    buffers[1].push_back(255);
    buffers[2].push_back(255);
    // If this item were read, channel 1 would get 1000 * 255 / 256 = 996, clamped to 255, instead
    // of the expected 0.
    entry.Contributors.push_back({1000, int(weights.size())});

    const auto pixel = ApplyContributors(entry, buffers);
    QCOMPARE(int(pixel[0]), expected);
    QCOMPARE(int(pixel[1]), 0);
    int sum = 0;
    for (int w : weights)
        sum += w * 255;
    // Channel 2 holds 255 throughout, so its result follows from the weight sum alone and is
    // worked out here with the same truncating division and clamp.
    QCOMPARE(int(pixel[2]), int(ClampByte(sum / 256)));
}

void TestResampler::clampByte_data()
{
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("expected");
    QTest::newRow("min int") << std::numeric_limits<int>::min() << 0;
    // A plain conversion to a byte would turn -1 into 255 and 256 into 0, so these two values just
    // outside the range tell a clamp from a cast.
    QTest::newRow("-1") << -1 << 0;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("128") << 128 << 128;
    QTest::newRow("255") << 255 << 255;
    QTest::newRow("256") << 256 << 255;
    QTest::newRow("max int") << std::numeric_limits<int>::max() << 255;
}

void TestResampler::clampByte()
{
    QFETCH(int, v);
    QFETCH(int, expected);
    QCOMPARE(int(ClampByte(v)), expected);
}

void TestResampler::supportZeroMeansTableDefault_data()
{
    QTest::addColumn<int>("filter");
    for (int i = 0; i < 7; ++i)
        QTest::newRow(FilterNames[i]) << i;
}

void TestResampler::supportZeroMeansTableDefault()
{
    QFETCH(int, filter);
    const QImage src = Random(23, 17, 99, false);
    const QByteArray withZero = Hex(Resized(8, 6, filter, 0.0f, src));
    // Compares the result for 0 with the one for the default support written out, both through
    // ResampleTo.
    QCOMPARE(withZero, Hex(Resized(8, 6, filter, FilterTable[std::size_t(filter)].Support, src)));
    // A literal support of 0 (a one- or two-pixel window) would differ.
    QVERIFY(withZero != Hex(ResampledBy(ResamplePath::Reference, filter, 0.0f, src, 8, 6)));
}

void TestResampler::refused_data()
{
    QTest::addColumn<QImage>("src");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("filter");
    QTest::addColumn<float>("support");

    const QImage picture = Pattern(580, 400);
    QTest::newRow("empty source") << QImage() << 146 << 97 << 5 << 5.0f;
    QTest::newRow("zero width") << picture << 0 << 97 << 5 << 5.0f;
    QTest::newRow("negative height") << picture << 146 << -1 << 5 << 5.0f;
    // One target pixel from a longer line gives the scale (1 - 1) / (580 - 1) = 0, and the window
    // radius support / scale would have no finite value. Only a one-pixel source may go to one
    // pixel.
    QTest::newRow("580 wide to 1 (scale 0)") << picture << 1 << 97 << 5 << 5.0f;
    QTest::newRow("400 high to 1 (scale 0)") << picture << 146 << 1 << 5 << 5.0f;
    QTest::newRow("filter 7") << picture << 146 << 97 << 7 << 5.0f;
    QTest::newRow("filter 255") << picture << 146 << 97 << 255 << 5.0f;
    QTest::newRow("negative support") << picture << 146 << 97 << 5 << -1.0f;
    QTest::newRow("NaN support") << picture << 146 << 97 << 5 << std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("infinite support") << picture << 146 << 97 << 5 << std::numeric_limits<float>::infinity();
    // A window of a billion pixels on each side would only add zero weights.
    QTest::newRow("absurd support") << picture << 146 << 97 << 5 << 1.0e9f;
}

void TestResampler::refused()
{
    QFETCH(QImage, src);
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(int, filter);
    QFETCH(float, support);

    // The destination starts with a size and colours that no request here would produce, so a
    // change made before the exception shows up in the bytes.
    QImage dst = Filled(3, 2, 1, 2, 3);
    const QByteArray before = Hex(dst);
    try {
        ResampleTo(W, H, static_cast<std::uint8_t>(filter), support, src, dst);
        QFAIL("not refused");
    } catch (const BarwikiError &error) {
        // Only the beginning of the message is fixed, so the reason after the colon may be
        // reworded. An exception of another type is not caught here and does not count as a proper
        // refusal.
        QVERIFY(error.message().startsWith(QStringLiteral("Nie można zmienić rozmiaru obrazka: ")));
    }
    // Refused before anything is touched.
    QCOMPARE(Hex(dst), before);
}

void TestResampler::sourceMayBeDestination()
{
    const QImage original = Pattern(7, 5);
    // QImage shares its pixels until one copy is written to, so original keeps the old picture and
    // can supply the expected result after image has been replaced.
    QImage image = original;
    // The same object is both input and output and changes size as well, so the source pixels must
    // have been read before the destination is replaced.
    ResampleTo(3, 4, 5, 0.0f, image, image);
    QCOMPARE(Hex(image), Hex(Resized(3, 4, 5, 0.0f, original)));
    // A one-pixel line may go to one pixel (scale 1).
    QImage one = Filled(1, 1, 9, 8, 7);
    ResampleTo(1, 1, 5, 5.0f, one, one);
    QCOMPARE(Hex(one), QByteArray("090807"));
}

void TestResampler::otherFormatsAreConverted()
{
    const QImage rgb = Pattern(31, 19);
    const QImage expected = Resized(13, 11, 6, 0.0f, rgb);
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_BGR888}) {
        // The conversion from RGB888 loses nothing in these formats, so the result must match the
        // RGB888 one exactly. BGR888 also has three bytes per pixel, so reading it without
        // conversion would swap channels 0 and 2.
        const QImage other = rgb.convertToFormat(format);
        const QImage dst = Resized(13, 11, 6, 0.0f, other);
        QCOMPARE(dst.format(), QImage::Format_RGB888);
        QCOMPARE(Hex(dst), Hex(expected));
        QCOMPARE(Hex(other.convertToFormat(QImage::Format_RGB888)), Hex(rgb));  // source untouched
    }
}

void TestResampler::pathsGiveTheSameBytes_data()
{
    QTest::addColumn<ResamplePath>("path");
    // Reference is not listed because the others are measured against it. A path that
    // ResamplePathAvailable turns down gets no row, so the number of rows depends on the machine
    // and the build.
    const std::pair<const char *, ResamplePath> paths[] = {
        {"portable", ResamplePath::Portable},
        {"sse2", ResamplePath::Sse2},
        {"avx2", ResamplePath::Avx2},
        {"automatic", ResamplePath::Automatic},
    };
    for (const auto &[name, path] : paths)
        if (ResamplePathAvailable(path))
            QTest::newRow(name) << path;
}

void TestResampler::pathsGiveTheSameBytes()
{
    QFETCH(ResamplePath, path);

    struct Case
    {
        QSize From, To;
    };
    // No case shrinks a longer line to one pixel, because the scale would be 0; new cases must
    // keep to that. Single-pixel lines, unchanged sizes and very uneven shapes are included, as
    // are reductions and enlargements.
    const Case cases[] = {
        {{1, 1}, {1, 1}},     {{1, 1}, {7, 3}},     {{13, 1}, {5, 1}},     {{1, 9}, {1, 4}},
        {{2, 2}, {3, 3}},     {{3, 3}, {2, 2}},     {{5, 5}, {5, 5}},      {{16, 16}, {33, 33}},
        {{37, 23}, {146, 97}}, {{97, 61}, {13, 29}}, {{64, 48}, {200, 150}}, {{200, 150}, {3, 2}},
        {{1001, 7}, {146, 9}}, {{7, 1001}, {9, 146}}, {{580, 400}, {146, 97}}, {{400, 580}, {97, 146}},
        {{2000, 3}, {2, 5}},   {{11, 11}, {12, 10}},
    };
    // 0 stands for the table default, 5 is wider than any default in the table, and 0.3 is
    // narrower than all of them, so the window cuts the kernel off.
    const float supports[] = {0.0f, 5.0f, 0.3f};
    quint32 seed = 1;
    for (const Case &c : cases) {
        for (int filter = 0; filter < 7; ++filter) {
            for (const float support : supports) {
                // ResampledBy hands the support on literally, so the meaning of 0 has to be
                // resolved here.
                const float used = support == 0.0f ? FilterTable[std::size_t(filter)].Support : support;
                // Each combination gets its own seed, and seeds divisible by 3 give pictures of
                // only 0 and 255. Inserting a case shifts the seeds of those after it, which does
                // no harm because the expected bytes are computed on the spot.
                const QImage src = Random(c.From.width(), c.From.height(), seed, seed % 3 == 0);
                ++seed;
                const QByteArray expected =
                    Hex(ResampledBy(ResamplePath::Reference, filter, used, src, c.To.width(), c.To.height()));
                const QByteArray actual =
                    Hex(ResampledBy(path, filter, used, src, c.To.width(), c.To.height()));
                if (actual != expected) {
                    // All combinations run inside one test row, so the message has to name the one
                    // that failed. The first mismatch ends the row.
                    const QString what = QStringLiteral("%1x%2 -> %3x%4, %5, support %6")
                                             .arg(c.From.width()).arg(c.From.height())
                                             .arg(c.To.width()).arg(c.To.height())
                                             .arg(QLatin1String(FilterNames[filter])).arg(double(used));
                    QFAIL(qPrintable(what));
                }
            }
        }
    }
}

// Creates only a core application, so the tests need no display; QImage works without one. The moc
// include after it is needed because a class with Q_OBJECT is defined in a source file rather than
// in a header.
QTEST_GUILESS_MAIN(TestResampler)
#include "tst_resampler.moc"
