#include "colouring/KoloryWykaz.h"
#include "common/BarwikiError.h"
#include "imaging/ArtworkForScreen.h"
#include "imaging/ImageLoaders.h"
#include "layout/ArtworkNames.h"
#include "layout/Layout.h"
#include "layout/Renditions.h"

#include <QImage>
#include <QRegion>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

// The built-in artwork as the program finds it: linked in through
// barwiki_artwork (no resource initialisation by hand), named images through
// LoadResourceImage, window pictures straight from the resources.
class TestArtwork : public QObject
{
    Q_OBJECT

private slots:
    void namedImageLoadsInAnyLetterCase_data();
    void namedImageLoadsInAnyLetterCase();
    void renditionIsNoNamedImage();
    void renditionHasItsSize_data();
    void renditionHasItsSize();
    void densityForScreen_data();
    void densityForScreen();
    void renditionForScreen_data();
    void renditionForScreen();
    void swatchSquaresShowTableColours_data();
    void swatchSquaresShowTableColours();
    void windowPictureHasItsSize_data();
    void windowPictureHasItsSize();
    void pictogramLiesUnderItsHotspot_data();
    void pictogramLiesUnderItsHotspot();
    void colourPatchesFillTheIndicatorSquares_data();
    void colourPatchesFillTheIndicatorSquares();
    void cleanupTestCase();

private:
    int largestSwatchDeviation_ = 0;
};

namespace {

// JPEG keeps flat colours close but not exact.
constexpr int SwatchTolerance = 6;

int Deviation(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

QImage Named(const QString &name)
{
    QImage bitmap;
    LoadResourceImage(name, bitmap);
    return bitmap;
}

// The 1x picture at density 1, else its rendition, read as stored.
QImage AtDensity(const QString &path, double density)
{
    const QImage image(Renditions::RenditionPath(path, density));
    if (image.isNull())
        qWarning("missing %s", qPrintable(Renditions::RenditionPath(path, density)));
    return image;
}

// The device pixels of a picture drawn at a density that lie wholly inside
// the rectangle r of its 1x pixels.
QRect Inside(const QRect &r, double density)
{
    return QRect(QPoint(int(std::ceil(r.left() * density - 1e-9)), int(std::ceil(r.top() * density - 1e-9))),
                 QPoint(int(std::floor((r.right() + 1) * density + 1e-9)) - 1,
                        int(std::floor((r.bottom() + 1) * density + 1e-9)) - 1));
}

// The device pixels a rectangle of 1x pixels touches at a density.
QRect Touched(const QRect &r, double density)
{
    return QRect(QPoint(int(std::floor(r.left() * density + 1e-9)), int(std::floor(r.top() * density + 1e-9))),
                 QPoint(int(std::ceil((r.right() + 1) * density - 1e-9)) - 1,
                        int(std::ceil((r.bottom() + 1) * density - 1e-9)) - 1));
}

void AddDensityRows(const char *what)
{
    QTest::addRow("%s 1x", what) << 1.0;
    for (double d : Renditions::Densities)
        QTest::addRow("%s %gx", what, d) << d;
}

// Every picture that has renditions, by its 1x path, with its 1x size.
QList<std::pair<QString, QSize>> PicturesWithRenditions()
{
    QList<std::pair<QString, QSize>> pictures;
    for (const auto &e : ArtworkNames::WindowPictures)
        pictures.append({QString::fromLatin1(e.Path), QSize(e.Width, e.Height)});
    for (const auto &e : ArtworkNames::NamedImages) {
        const QString path = QString::fromLatin1(e.Path);
        for (const char *name : Renditions::NamedWithRenditions)
            if (path == QLatin1String(ArtworkNames::NamedPrefix) + QLatin1String(name))
                pictures.append({path, QSize(e.Width, e.Height)});
    }
    return pictures;
}

} // namespace

void TestArtwork::namedImageLoadsInAnyLetterCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");

    // The names as the program asks for them; each entry of the catalogue is
    // tried as stored (upper case), in lower case and in that mixed case.
    QStringList asked;
    for (int set = 1; set <= PaletteSetCount; ++set)
        asked << PaletteImageName(set);
    asked << ArtworkNames::Startowa << ArtworkNames::Klown << ArtworkNames::IkonyFolder
          << ArtworkNames::PodMiniature;
    QCOMPARE(asked.size(), int(ArtworkNames::NamedImages.size()));

    for (int i = 0; i < asked.size(); ++i) {
        const auto &entry = ArtworkNames::NamedImages[std::size_t(i)];
        const QString stored = QString::fromLatin1(entry.Path).mid(int(qstrlen(ArtworkNames::NamedPrefix)));
        QCOMPARE(stored, asked[i].toUpper());
        const QSize size(entry.Width, entry.Height);
        for (const QString &name : {stored, asked[i].toLower(), asked[i]})
            QTest::addRow("%s", qPrintable(name)) << name << size;
    }
}

void TestArtwork::namedImageLoadsInAnyLetterCase()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage image = Named(name);
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_RGB888);
}

void TestArtwork::renditionIsNoNamedImage()
{
    // A rendition's pixels are not the named image's: the name is not found.
    QImage bitmap;
    QVERIFY_THROWS_EXCEPTION(BarwikiError, LoadResourceImage(QStringLiteral("Podstawa@2x"), bitmap));
    QVERIFY(!QImage(QStringLiteral(":/named/PODSTAWA@2x")).isNull());
    // The canvas always shows the start picture's own pixels: no rendition.
    QVERIFY(QImage(QStringLiteral(":/named/STARTOWA@2x")).isNull());
}

void TestArtwork::renditionHasItsSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    const auto pictures = PicturesWithRenditions();
    QCOMPARE(pictures.size(), int(ArtworkNames::WindowPictures.size() + Renditions::NamedWithRenditions.size()));
    for (double d : Renditions::Densities)
        for (const auto &[path, size] : pictures) {
            const QString rendition = Renditions::RenditionPath(path, d);
            QTest::addRow("%s", qPrintable(rendition)) << rendition << Renditions::RenditionSize(size, d);
        }
}

void TestArtwork::renditionHasItsSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
}

void TestArtwork::densityForScreen_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("density");
    QTest::newRow("0.75") << 0.75 << 1.0;
    QTest::newRow("1") << 1.0 << 1.0;
    QTest::newRow("1.25 takes the next larger") << 1.25 << 1.5;
    QTest::newRow("1.5") << 1.5 << 1.5;
    QTest::newRow("1.75") << 1.75 << 2.0;
    QTest::newRow("2") << 2.0 << 2.0;
    QTest::newRow("2.5") << 2.5 << 3.0;
    QTest::newRow("3") << 3.0 << 3.0;
    QTest::newRow("4 takes the largest") << 4.0 << 3.0;
}

void TestArtwork::densityForScreen()
{
    QFETCH(double, ratio);
    QFETCH(double, density);
    QCOMPARE(Renditions::DensityFor(ratio), density);
}

void TestArtwork::renditionForScreen_data()
{
    QTest::addColumn<double>("ratio");
    for (double ratio : {1.0, 1.25, 1.5, 2.0, 3.0, 4.0})
        QTest::addRow("%g", ratio) << ratio;
}

// What a window draws: the picture, or a part of it, at the screen's exact
// ratio, from the rendition that suits it.
void TestArtwork::renditionForScreen()
{
    QFETCH(double, ratio);
    const QString main = QString::fromLatin1(ArtworkNames::GlownyTlo);
    const QImage whole = ArtworkForScreen(main, ratio);
    QCOMPARE(whole.size(), Renditions::RenditionSize(Layout::Main::ArtworkSize, ratio));
    QCOMPARE(whole.devicePixelRatio(), ratio);

    // Icon 11 of the sheet, as a folder button shows it, is that cell of the
    // rendition drawn at the screen's ratio.
    const QString sheet = QString::fromLatin1(ArtworkNames::IkonyFolderPicture);
    const QRect cell = Layout::IconSheet::IconRect(11);
    const QImage icon = ArtworkForScreen(sheet, ratio, cell);
    QCOMPARE(icon.size(), Renditions::RenditionSize(cell.size(), ratio));
    const double density = Renditions::DensityFor(ratio);
    if (density == ratio) {
        QImage stored = AtDensity(sheet, density).copy(QRect(cell.topLeft() * density, icon.size()));
        stored.setDevicePixelRatio(ratio);
        QCOMPARE(icon.convertToFormat(QImage::Format_RGB32), stored.convertToFormat(QImage::Format_RGB32));
    }
    QVERIFY(ArtworkForScreen(QStringLiteral(":/windows/NIE_MA"), ratio).isNull());
}

void TestArtwork::swatchSquaresShowTableColours_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<double>("density");
    for (int set = 1; set <= PaletteSetCount; ++set) {
        QTest::addRow("%s", qPrintable(PaletteImageName(set))) << set << 1.0;
        for (double d : Renditions::Densities)
            QTest::addRow("%s@%gx", qPrintable(PaletteImageName(set)), d) << set << d;
    }
}

// The inside of every painted square, 2 device pixels in from its edges,
// shows the table colour of its cell, at every density.
void TestArtwork::swatchSquaresShowTableColours()
{
    QFETCH(int, set);
    QFETCH(double, density);
    const QImage image = density == 1.0
        ? Named(PaletteImageName(set))
        : AtDensity(ArtworkNames::NamedPrefix + PaletteImageName(set).toUpper(), density);
    QCOMPARE(image.size(), Renditions::RenditionSize(Layout::Swatch::ImageSize, density));
    int worst = -1;
    QString where;
    for (int cell = 1; cell <= PaletteCellCount; ++cell) {
        const QRgb want = ColourToQRgb(SwatchColour(set, cell));
        const QRect inside = Inside(Layout::Swatch::SquareRect(cell), density).adjusted(2, 2, -2, -2);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb got = image.pixel(x, y);
                const int d = Deviation(got, want);
                if (d > worst) {
                    worst = d;
                    where = QStringLiteral("cell %1 at (%2, %3): %4, table %5")
                                .arg(cell).arg(x).arg(y).arg(QColor(got).name(), QColor(want).name());
                }
            }
    }
    largestSwatchDeviation_ = std::max(largestSwatchDeviation_, worst);
    QVERIFY2(worst <= SwatchTolerance, qPrintable(where));
}

void TestArtwork::windowPictureHasItsSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    for (const auto &e : ArtworkNames::WindowPictures)
        QTest::addRow("%s", e.Path) << QString::fromLatin1(e.Path) << QSize(e.Width, e.Height);
    QTest::addRow("icon chooser") << QString::fromLatin1(ArtworkNames::IkonyFolderPicture)
                                  << Layout::IconSheet::SheetSize;
}

void TestArtwork::windowPictureHasItsSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
}

void TestArtwork::pictogramLiesUnderItsHotspot_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRect>("hotspot");
    QTest::addColumn<double>("density");
    using namespace Layout::Main;
    const QString main = QString::fromLatin1(ArtworkNames::GlownyTlo);
    const QString about = QString::fromLatin1(ArtworkNames::About);
    std::vector<std::tuple<QString, QString, QRect>> hotspots{
        {"LResize", main, LResize}, {"LHelp", main, LHelp}, {"LMinimize", main, LMinimize},
        {"LClose", main, LClose}, {"LOpenMiniatury", main, LOpenMiniatury},
        {"LKopiujObrazek", main, LKopiujObrazek}, {"LCofnij", main, LCofnij},
        {"LOpenHelp", about, Layout::About::LOpenHelp},
        {"LCloseAbout", about, Layout::About::LCloseAbout}};
    for (std::size_t i = 0; i < LPaleta.size(); ++i)
        hotspots.emplace_back(QStringLiteral("LPaleta%1").arg(i + 1), main, LPaleta[i]);
    std::vector<double> densities{1.0};
    densities.insert(densities.end(), Renditions::Densities.begin(), Renditions::Densities.end());
    for (double d : densities)
        for (const auto &[name, picture, rect] : hotspots)
            QTest::addRow("%s %gx", qPrintable(name), d) << picture << rect << d;
}

// Around a hotspot the artwork is plain; what differs from it (the
// pictogram) lies within the hotspot, give or take the soft edge pixel, and
// spans at least half of it one way or the other (a minimise bar is flat).
// At every density, in that density's pixels.
void TestArtwork::pictogramLiesUnderItsHotspot()
{
    QFETCH(QString, picture);
    QFETCH(QRect, hotspot);
    QFETCH(double, density);
    const QImage image = AtDensity(picture, density);
    QVERIFY(!image.isNull());
    const int margin = int(std::ceil(density));
    const QRect spot = Touched(hotspot, density);
    const QRect around = spot.adjusted(-2 * margin, -2 * margin, 2 * margin, 2 * margin);
    const QRgb plain = image.pixel(around.topLeft());
    QRect drawn;
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            if (Deviation(image.pixel(x, y), plain) > 48)
                drawn |= QRect(x, y, 1, 1);
    QVERIFY2(spot.adjusted(-margin, -margin, margin, margin).contains(drawn),
             qPrintable(QStringLiteral("drawn %1,%2 %3x%4").arg(drawn.x()).arg(drawn.y())
                            .arg(drawn.width()).arg(drawn.height())));
    QVERIFY(drawn.width() * 2 >= spot.width() || drawn.height() * 2 >= spot.height());
}

void TestArtwork::colourPatchesFillTheIndicatorSquares_data()
{
    QTest::addColumn<double>("density");
    AddDensityRows("background");
}

// The colour patches of the main window cover exactly the inside of the two
// indicator squares: the pixels all around each patch belong to the squares'
// dark rims, so no sliver of the artwork's own fill shows beside a patch. At
// a fractional density a patch edge may fall inside a device pixel, so there
// the ring is taken around every pixel the patch touches.
void TestArtwork::colourPatchesFillTheIndicatorSquares()
{
    QFETCH(double, density);
    using namespace Layout::Main;
    const QImage image = AtDensity(QString::fromLatin1(ArtworkNames::GlownyTlo), density);
    QVERIFY(!image.isNull());
    const QRegion front(Touched(LAktGora, density));
    const QRegion back = QRegion(Touched(LAktDol1, density)) + QRegion(Touched(LAktDol2, density));
    for (const QRegion &patch : {front, back}) {
        QRegion grown;
        for (const QRect &r : patch)
            grown += r.adjusted(-1, -1, 1, 1);
        const QRegion rim = grown - patch - (patch == back ? front : QRegion());
        for (const QRect &r : rim)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QRgb c = image.pixel(x, y);
                    QVERIFY2(qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90,
                             qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y)
                                            .arg(QColor(c).name())));
                }
    }
}

void TestArtwork::cleanupTestCase()
{
    qInfo("largest deviation of a swatch pixel from its table colour: %d", largestSwatchDeviation_);
}

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
