#include "artwork/ArtworkNames.h"
#include "artwork/Layout.h"
#include "colouring/KoloryWykaz.h"
#include "imaging/ImageLoaders.h"

#include <QImage>
#include <QRegion>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

// The built-in artwork as the program finds it: linked in through
// barwiki_artwork (no resource initialisation by hand), named images through
// LoadResourceImage, window pictures straight from the resources.
class TestArtwork : public QObject
{
    Q_OBJECT

private slots:
    void namedImageLoadsInAnyLetterCase_data();
    void namedImageLoadsInAnyLetterCase();
    void swatchSquaresShowTableColours_data();
    void swatchSquaresShowTableColours();
    void windowPictureHasItsSize_data();
    void windowPictureHasItsSize();
    void pictogramLiesUnderItsHotspot_data();
    void pictogramLiesUnderItsHotspot();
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
        const QString stored = QString::fromLatin1(entry.path).mid(int(qstrlen(ArtworkNames::NamedPrefix)));
        QCOMPARE(stored, asked[i].toUpper());
        const QSize size(entry.width, entry.height);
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

void TestArtwork::swatchSquaresShowTableColours_data()
{
    QTest::addColumn<int>("set");
    for (int set = 1; set <= PaletteSetCount; ++set)
        QTest::addRow("%s", qPrintable(PaletteImageName(set))) << set;
}

// The inside of every painted square, 2 pixels in from its edges, shows the
// table colour of its cell.
void TestArtwork::swatchSquaresShowTableColours()
{
    QFETCH(int, set);
    const QImage image = Named(PaletteImageName(set));
    QCOMPARE(image.size(), Layout::Swatch::ImageSize);
    int worst = -1;
    QString where;
    for (int cell = 1; cell <= PaletteCellCount; ++cell) {
        const QRgb want = ColourToQRgb(SwatchColour(set, cell));
        const QRect inside = Layout::Swatch::SquareRect(cell).adjusted(2, 2, -2, -2);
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
        QTest::addRow("%s", e.path) << QString::fromLatin1(e.path) << QSize(e.width, e.height);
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
    using namespace Layout::Main;
    const QString main = QString::fromLatin1(ArtworkNames::GlownyTlo);
    QTest::addRow("LResize") << main << LResize;
    QTest::addRow("LHelp") << main << LHelp;
    QTest::addRow("LMinimize") << main << LMinimize;
    QTest::addRow("LClose") << main << LClose;
    QTest::addRow("LOpenMiniatury") << main << LOpenMiniatury;
    QTest::addRow("LKopiujObrazek") << main << LKopiujObrazek;
    QTest::addRow("LCofnij") << main << LCofnij;
    for (std::size_t i = 0; i < LPaleta.size(); ++i)
        QTest::addRow("LPaleta%d", int(i) + 1) << main << LPaleta[i];
    const QString about = QString::fromLatin1(ArtworkNames::About);
    QTest::addRow("LOpenHelp") << about << Layout::About::LOpenHelp;
    QTest::addRow("LCloseAbout") << about << Layout::About::LCloseAbout;
}

// Around a hotspot the artwork is plain; what differs from it (the
// pictogram) lies within the hotspot, give or take the soft edge pixel, and
// spans at least half of it one way or the other (a minimise bar is flat).
void TestArtwork::pictogramLiesUnderItsHotspot()
{
    QFETCH(QString, picture);
    QFETCH(QRect, hotspot);
    const QImage image(picture);
    QVERIFY(!image.isNull());
    const QRect around = hotspot.adjusted(-2, -2, 2, 2);
    const QRgb plain = image.pixel(around.topLeft());
    QRect drawn;
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            if (Deviation(image.pixel(x, y), plain) > 48)
                drawn |= QRect(x, y, 1, 1);
    QVERIFY2(hotspot.adjusted(-1, -1, 1, 1).contains(drawn),
             qPrintable(QStringLiteral("drawn %1,%2 %3x%4").arg(drawn.x()).arg(drawn.y())
                            .arg(drawn.width()).arg(drawn.height())));
    QVERIFY(drawn.width() * 2 >= hotspot.width() || drawn.height() * 2 >= hotspot.height());
}

// The colour patches of the main window cover exactly the inside of the two
// indicator squares: the pixels all around each patch belong to the squares'
// dark rims, so no sliver of the artwork's own fill shows beside a patch.
void TestArtwork::colourPatchesFillTheIndicatorSquares()
{
    using namespace Layout::Main;
    const QImage image(QString::fromLatin1(ArtworkNames::GlownyTlo));
    QVERIFY(!image.isNull());
    const QRegion front(LAktGora);
    const QRegion back = QRegion(LAktDol1) + QRegion(LAktDol2);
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
