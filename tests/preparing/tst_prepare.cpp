// Preparing parents' pictures. The pages made from our own line drawings,
// saved in every way a parent brings pictures, are judged against the same
// drawing drawn straight onto the page: pure black and white, the enclosed
// regions still separate, no specks. Then every raster format Qt writes, PDF
// pages, and the files that must be refused with their message.

#include "common/BarwikiError.h"
#include "imaging/ImageLoaders.h"
#include "preparing/PrepareFile.h"
#include "preparing/PreparePage.h"
#include "preparing/RegionLabels.h"
#include "tests/BadFiles.h"
#include "tests/preparing/PageTestSet.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString Drawings = QStringLiteral(BARWIKI_SAMPLE_DRAWINGS);

// Each way a drawing comes as a file: how it is saved, and the file's name.
enum class Way { Scan, FaintScan, Jpeg70, TransparentPng, SmallGif, ClipArtGif, Bmp, Svg, Pdf };

struct Source
{
    QByteArray Svg;
    std::unique_ptr<QSvgRenderer> Renderer;
    QImage Truth;
};

// The drawing's SVG, with every stroke thinned to the given share for the
// fine-line rows, its renderer and the page it should give.
Source &Drawing(const QString &name, double strokes)
{
    static std::map<std::pair<QString, double>, Source> sources;
    Source &source = sources[{name, strokes}];
    if (source.Renderer)
        return source;
    QFile file(Drawings + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    QString text = QString::fromUtf8(file.readAll());
    if (strokes != 1.0) {
        static const QRegularExpression width(QStringLiteral("stroke-width=\"([0-9.]+)\""));
        QString thinned;
        qsizetype last = 0;
        for (auto it = width.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            thinned += text.mid(last, m.capturedStart() - last)
                + QStringLiteral("stroke-width=\"%1\"").arg(m.captured(1).toDouble() * strokes);
            last = m.capturedEnd();
        }
        text = thinned + text.mid(last);
    }
    source.Svg = text.toUtf8();
    source.Renderer = std::make_unique<QSvgRenderer>(source.Svg);
    source.Truth = PageTestSet::TruthPage(*source.Renderer);
    return source;
}

QString FileFor(Way way)
{
    switch (way) {
    case Way::Scan: return QStringLiteral("skan.png");
    case Way::FaintScan: return QStringLiteral("skan ołówka.png");
    case Way::Jpeg70: return QStringLiteral("z sieci.jpg");
    case Way::TransparentPng: return QStringLiteral("przezroczysty.png");
    case Way::SmallGif: return QStringLiteral("mały.gif");
    case Way::ClipArtGif: return QStringLiteral("clipart.gif");
    case Way::Bmp: return QStringLiteral("obrazek.bmp");
    case Way::Svg: return QStringLiteral("rysunek.svg");
    case Way::Pdf: return QStringLiteral("kolorowanka.pdf");
    }
    return {};
}

QByteArray Saved(Source &source, Way way)
{
    using namespace PageTestSet;
    QSvgRenderer &svg = *source.Renderer;
    switch (way) {
    case Way::Scan: return Encode(Scan(svg, QSize(1240, 1754), 7), "png");
    case Way::FaintScan: return Encode(Scan(svg, QSize(1240, 1754), 8, 150.0f), "png");
    case Way::Jpeg70: return Encode(Draw(svg, Scaled(svg, 1.5)), "jpeg", 70);
    case Way::TransparentPng: return Encode(Draw(svg, Scaled(svg, 1.0), true), "png");
    case Way::SmallGif: return SmallGif(svg, 0.4);
    case Way::ClipArtGif: return ClipArtGif(svg, 0.5);
    case Way::Bmp: return Encode(Draw(svg, Scaled(svg, 1.0)), "bmp");
    case Way::Svg: return source.Svg;
    case Way::Pdf: return Pdf({&svg, nullptr});   // the drawing, then an empty page
    }
    return {};
}

bool PureBlackWhite(const QImage &page)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar *line = rgb.constScanLine(y);
        for (int i = 0; i < 3 * rgb.width(); ++i)
            if (line[i] != 0 && line[i] != 255)
                return false;
    }
    return true;
}

// Figures over the whole table, reported at the end.
struct Totals
{
    int Pages = 0;
    int Regions = 0;
    int Separate = 0;
    int Specks = 0;
};
Totals QualityTotals;

// A JPEG whose frame header declares 65000 x 65000 pixels.
QByteArray HugeDeclaredJpeg()
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::white);
    QByteArray jpeg = PageTestSet::Encode(small, "jpeg", 90);
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    for (const qsizetype at : {frame + 5, frame + 7}) {
        jpeg[at] = char(0xFD);
        jpeg[at + 1] = char(0xE8);
    }
    return jpeg;
}

// The side of the largest square of black on the page: a line's width, or
// the size of a blob.
int ThickestBlack(const QImage &page)
{
    std::vector<int> above(std::size_t(page.width()), 0), row(above.size(), 0);
    int thickest = 0;
    for (int y = 0; y < page.height(); ++y) {
        const uchar *line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            const std::size_t i = std::size_t(x);
            row[i] = line[x] != 0 ? 0
                     : 1 + (x == 0 ? 0 : std::min({above[i], row[i - 1], above[i - 1]}));
            thickest = std::max(thickest, row[i]);
        }
        std::swap(above, row);
    }
    return thickest;
}

// The white regions (4-connected, as the fill spreads) of at least 60
// pixels, the page's outside too: what a child can press.
int PressableRegions(const QImage &page)
{
    const int w = page.width(), h = page.height();
    std::vector<bool> seen(std::size_t(w) * h, false);
    int regions = 0;
    for (int start = 0; start < w * h; ++start) {
        if (seen[std::size_t(start)] || page.constScanLine(start / w)[start % w] == 0)
            continue;
        std::vector<int> stack{start};
        seen[std::size_t(start)] = true;
        int size = 0;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            ++size;
            const int x = i % w, y = i / w;
            for (const auto &[nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                const int j = ny * w + nx;
                if (!seen[std::size_t(j)] && page.constScanLine(ny)[nx] != 0) {
                    seen[std::size_t(j)] = true;
                    stack.push_back(j);
                }
            }
        }
        regions += size >= 60;
    }
    return regions;
}

double BlackShare(const QImage &page)
{
    std::int64_t black = 0;
    for (int y = 0; y < page.height(); ++y)
        black += std::count(page.constScanLine(y), page.constScanLine(y) + page.width(), uchar(0));
    return double(black) / (double(page.width()) * page.height());
}

QString ReadMessage(const QString &name, const QString &cause)
{
    return QStringLiteral("Nie można wczytać obrazka „%1”: %2.").arg(name, cause);
}

} // namespace

class TestPrepare : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;

    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = Dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(Dir.isValid()); }

    void quality_data()
    {
        QTest::addColumn<QString>("drawing");
        QTest::addColumn<double>("strokes");
        QTest::addColumn<int>("way");
        const Way all[] = {Way::Scan, Way::Jpeg70, Way::TransparentPng, Way::SmallGif,
                           Way::ClipArtGif, Way::Bmp, Way::Svg, Way::Pdf};
        const char *const names[] = {"Zwierzęta/kotek.svg", "Bajki/zamek.svg", "Morze/ośmiornica.svg",
                                     "Pojazdy/rower.svg",   "Ogród/domek.svg", "Morze/krab.svg"};
        for (const char *name : names)
            for (const Way way : all)
                QTest::addRow("%s, %s", name, qPrintable(FileFor(way)))
                    << QString::fromUtf8(name) << 1.0 << int(way);
        // Fine lines, a page drawn in pencil: the hard cases for closed outlines.
        for (const char *name : {"Bajki/zamek.svg", "Zwierzęta/żyrafa.svg", "Pojazdy/rower.svg"})
            for (const Way way : {Way::Scan, Way::Jpeg70, Way::Pdf})
                QTest::addRow("%s, fine lines, %s", name, qPrintable(FileFor(way)))
                    << QString::fromUtf8(name) << 0.5 << int(way);
        for (const char *name : {"Zwierzęta/kotek.svg", "Ogród/domek.svg"})
            QTest::addRow("%s, %s", name, qPrintable(FileFor(Way::FaintScan)))
                << QString::fromUtf8(name) << 1.0 << int(Way::FaintScan);
    }

    // One page, 580 x 400, only black and white, also as the PNG written;
    // at least nine in ten enclosed regions still separate, no specks.
    void quality()
    {
        QFETCH(QString, drawing);
        QFETCH(double, strokes);
        QFETCH(int, way);
        Source &source = Drawing(drawing, strokes);
        const QString path = Write(FileFor(Way(way)), Saved(source, Way(way)));

        const std::vector<PreparedPage> pages = PrepareFile(path);
        QCOMPARE(pages.size(), std::size_t(1));
        // The PDF's second page is empty and left out; its first keeps its number.
        QCOMPARE(pages[0].Number, Way(way) == Way::Pdf ? 1 : 0);
        const QImage &page = pages[0].Page;
        QCOMPARE(page.size(), QSize(580, 400));
        QVERIFY(PureBlackWhite(page));
        const QString png = Write(QStringLiteral("strona.png"), EncodePagePng(page));
        QImage loaded;
        LoadPngFile(png, loaded);
        QCOMPARE(loaded.convertToFormat(QImage::Format_Grayscale8), page);

        const PageTestSet::Quality q = PageTestSet::Measure(page, source.Truth);
        QualityTotals.Pages += 1;
        QualityTotals.Regions += q.Regions;
        QualityTotals.Separate += q.Separate;
        QualityTotals.Specks += q.Specks;
        QString lost;
        for (const QPoint &p : q.Lost)
            lost += QStringLiteral(" (%1, %2)").arg(p.x()).arg(p.y());
        QVERIFY2(q.Regions >= 5, qPrintable(QString::number(q.Regions)));
        QVERIFY2(q.Separate * 10 >= q.Regions * 9,
                 qPrintable(QStringLiteral("%1 of %2 regions separate; lost at%3")
                                .arg(q.Separate).arg(q.Regions).arg(lost)));
        QCOMPARE(q.Specks, 0);
    }

    // Each page of a PDF becomes a page of its own, numbered as in the
    // document; empty pages are left out.
    void pdfPages()
    {
        Source &cat = Drawing(QStringLiteral("Zwierzęta/kotek.svg"), 1.0);
        Source &castle = Drawing(QStringLiteral("Bajki/zamek.svg"), 1.0);
        Source &bicycle = Drawing(QStringLiteral("Pojazdy/rower.svg"), 1.0);
        const QString path = Write(QStringLiteral("książeczka.pdf"),
                                   PageTestSet::Pdf({cat.Renderer.get(), castle.Renderer.get(), nullptr,
                                                     bicycle.Renderer.get()}));
        const std::vector<PreparedPage> pages = PrepareFile(path);
        QCOMPARE(pages.size(), std::size_t(3));
        const Source *expected[] = {&cat, &castle, &bicycle};
        const int numbers[] = {1, 2, 4};
        for (std::size_t i = 0; i < pages.size(); ++i) {
            QCOMPARE(pages[i].Number, numbers[i]);
            const PageTestSet::Quality q = PageTestSet::Measure(pages[i].Page, expected[i]->Truth);
            QVERIFY2(q.Separate * 10 >= q.Regions * 9, qPrintable(QString::number(i)));
        }
    }

    void formats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        // Every format Qt writes on Debian 12 with the image-format plugins;
        // the name's extension does not matter, the content does.
        QTest::newRow("PNG") << "obrazek.png" << QByteArray("png");
        QTest::newRow("JPEG") << "obrazek.jpg" << QByteArray("jpeg");
        QTest::newRow("JPEG named .png") << "obrazek.png" << QByteArray("jpeg");
        QTest::newRow("BMP") << "obrazek.bmp" << QByteArray("bmp");
        QTest::newRow("WebP") << "obrazek.webp" << QByteArray("webp");
        QTest::newRow("TIFF") << "obrazek.tiff" << QByteArray("tiff");
        QTest::newRow("PPM") << "obrazek.ppm" << QByteArray("ppm");
        QTest::newRow("PGM") << "obrazek.pgm" << QByteArray("pgm");
        QTest::newRow("XPM") << "obrazek.xpm" << QByteArray("xpm");
        QTest::newRow("ICO") << "obrazek.ico" << QByteArray("ico");
        QTest::newRow("no extension") << "obrazek" << QByteArray("png");
    }

    void formats()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        Source &source = Drawing(QStringLiteral("Ogród/domek.svg"), 1.0);
        // ICO holds at most 256 x 256.
        const double scale = format == "ico" ? 256.0 / 580 : 1.0;
        QImage drawn = PageTestSet::Draw(*source.Renderer, PageTestSet::Scaled(*source.Renderer, scale));
        const QByteArray bytes = PageTestSet::Encode(drawn, format.constData(), 90);
        QVERIFY(!bytes.isEmpty());
        const std::vector<PreparedPage> pages = PrepareFile(Write(name, bytes));
        QCOMPARE(pages.size(), std::size_t(1));
        QVERIFY(PureBlackWhite(pages[0].Page));
        const PageTestSet::Quality q = PageTestSet::Measure(pages[0].Page, source.Truth);
        QVERIFY2(q.Separate * 10 >= q.Regions * 9,
                 qPrintable(QStringLiteral("%1 of %2").arg(q.Separate).arg(q.Regions)));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("cause");

        QImage white(200, 150, QImage::Format_RGB32);
        white.fill(Qt::white);
        const QByteArray jpeg = PageTestSet::Encode(
            PageTestSet::Draw(*Drawing(QStringLiteral("Zwierzęta/kotek.svg"), 1.0).Renderer, QSize(580, 400)),
            "jpeg", 80);
        const QByteArray png = PageTestSet::Encode(white, "png");
        QByteArray manyPages;
        {
            std::vector<QSvgRenderer *> empty(MaxDocumentPages + 1, nullptr);
            empty[0] = Drawing(QStringLiteral("Zwierzęta/kotek.svg"), 1.0).Renderer.get();
            manyPages = PageTestSet::Pdf(empty);
        }
        const QString damaged = QStringLiteral("plik jest uszkodzony");
        QTest::newRow("truncated JPEG") << "urwany.jpg" << BadFiles::TruncatedJpeg() << damaged;
        QTest::newRow("truncated JPEG of a drawing") << "urwany kot.jpg" << jpeg.left(jpeg.size() / 2)
                                                     << damaged;
        QTest::newRow("text named .png") << "tekst.png" << BadFiles::TextNamedPng()
                                         << "to nie jest obrazek ani dokument PDF";
        QTest::newRow("PDF with no pages") << "pusty.pdf" << BadFiles::PdfWithoutPages()
                                           << "dokument PDF jest uszkodzony";
        QTest::newRow("30000 x 30000 PNG") << "bomba.png" << BadFiles::BombPng() << "obrazek jest za duży";
        QTest::newRow("JPEG declaring 65000 x 65000") << "olbrzym.jpg" << HugeDeclaredJpeg()
                                                      << "obrazek jest za duży";
        QTest::newRow("truncated PNG") << "urwany.png" << png.left(png.size() - 20) << damaged;
        QTest::newRow("damaged PDF") << "zepsuty.pdf" << QByteArray("%PDF-1.4\n\x01\x02 nic tu nie ma")
                                       << "dokument PDF jest uszkodzony";
        QTest::newRow("damaged SVG") << "zepsuty.svg" << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect")
                                     << damaged;
        QTest::newRow("PDF of too many pages") << "gruby.pdf" << manyPages
                                               << "dokument ma więcej niż 200 stron";
        QTest::newRow("blank picture") << "biały.png" << png << "nie ma na nim żadnego rysunku";
        QTest::newRow("blank PDF") << "biały.pdf" << PageTestSet::Pdf({nullptr, nullptr})
                                   << "nie ma na nim żadnego rysunku";
        QTest::newRow("empty file") << "nic.jpg" << QByteArray() << "plik jest pusty";
    }

    // Each is refused with the message a parent reads: the file's name and
    // the cause.
    void refused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cause);
        const QString path = Write(name, bytes);
        try {
            (void)PrepareFile(path);
            QFAIL("the file was prepared");
        } catch (const BarwikiError &e) {
            QCOMPARE(e.message(), ReadMessage(name, cause));
        }
    }

    void refusedWithoutFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing") << "nie ma mnie.png" << "plik nie istnieje";
        QTest::newRow("a folder") << "folder.png" << "to jest folder, a nie plik";
    }

    void refusedWithoutFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, cause);
        if (name == QLatin1String("folder.png"))
            QVERIFY(QDir(Dir.path()).mkpath(name));
        try {
            (void)PrepareFile(Dir.filePath(name));
            QFAIL("the file was prepared");
        } catch (const BarwikiError &e) {
            QCOMPARE(e.message(), ReadMessage(name, cause));
        }
    }

    // The regions of marked pixels ('#') that preparing finds its spots of
    // ink, specks and pinholes by: each as "pixels left,top-right,bottom",
    // in the order of their first runs. Past the most runs kept, all the
    // marked pixels are one region.
    void regions_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("eight");
        QTest::addColumn<int>("maxRuns");
        QTest::addColumn<QStringList>("regions");
        const QStringList diagonal{"#..", ".#.", "..#"};
        // Two arms that meet only in the last row, at a corner or across it.
        const QStringList vee{"#...#", "#...#", ".#.#.", "..#.."};
        const QStringList cup{"#.#.#", "#.#.#", "#####"};
        QTest::newRow("diagonal, 8") << diagonal << true << 100 << QStringList{"3 0,0-2,2"};
        QTest::newRow("diagonal, 4") << diagonal << false << 100
                                     << QStringList{"1 0,0-0,0", "1 1,1-1,1", "1 2,2-2,2"};
        QTest::newRow("vee, 8") << vee << true << 100 << QStringList{"7 0,0-4,3"};
        QTest::newRow("vee, 4") << vee << false << 100
                                << QStringList{"2 0,0-0,1", "2 4,0-4,1", "1 1,2-1,2", "1 3,2-3,2",
                                               "1 2,3-2,3"};
        QTest::newRow("cup, 4") << cup << false << 100 << QStringList{"11 0,0-4,2"};
        QTest::newRow("too many runs") << vee << true << 5 << QStringList{"7 0,0-4,3"};
        QTest::newRow("nothing marked") << QStringList{"...", "..."} << true << 100 << QStringList{};
    }

    void regions()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, eight);
        QFETCH(int, maxRuns);
        QFETCH(QStringList, regions);
        const int width = int(rows[0].size());
        RegionLabeller labeller(width, eight ? Neighbours::Eight : Neighbours::Four, std::size_t(maxRuns));
        for (const QString &row : rows)
            labeller.AddRow([&row](int x) { return row[x] == u'#'; });
        const RegionLabels labels = labeller.Finish();

        QStringList found;
        for (const Region &r : labels.Regions)
            found << QStringLiteral("%1 %2,%3-%4,%5").arg(r.Pixels).arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
        QCOMPARE(found, regions);
        // Every run lies in its region's box, and the runs make up the regions.
        QCOMPARE(labels.RegionOf.size(), labels.Runs.size());
        std::vector<std::int64_t> pixels(labels.Regions.size(), 0);
        for (std::size_t i = 0; i < labels.Runs.size(); ++i) {
            const PixelRun &run = labels.Runs[i];
            const Region &r = labels.Regions[std::size_t(labels.RegionOf[i])];
            QVERIFY(run.X0 >= r.Left && run.X1 <= r.Right && run.Y >= r.Top && run.Y <= r.Bottom);
            for (int x = run.X0; x <= run.X1; ++x)
                QVERIFY(rows[run.Y][x] == u'#');
            pixels[std::size_t(labels.RegionOf[i])] += run.X1 - run.X0 + 1;
        }
        if (!labels.Runs.empty()) {
            for (std::size_t k = 0; k < labels.Regions.size(); ++k)
                QCOMPARE(pixels[k], labels.Regions[k].Pixels);
        }
    }

    // A page the PNG writer cannot take is refused, not written as nothing.
    void unencodablePage()
    {
        try {
            const QByteArray png = EncodePagePng(QImage());
            QFAIL(qPrintable(QStringLiteral("encoded as %1 bytes").arg(png.size())));
        } catch (const BarwikiError &e) {
            QCOMPARE(e.message(), QStringLiteral("Nie można zapisać obrazka do kolorowania w formacie PNG."));
        }
    }

    // A dark picture with a little paper still gives a page of black and
    // white; a picture without both paper and ink has nothing to colour.
    void darkPictures_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("drawn");
        QImage silhouette(300, 200, QImage::Format_RGB32);
        silhouette.fill(Qt::white);
        {
            QPainter painter(&silhouette);
            painter.setBrush(Qt::black);
            painter.drawEllipse(QRect(5, 5, 290, 190));
        }
        QImage black(50, 40, QImage::Format_RGB32);
        black.fill(Qt::black);
        QImage grey(50, 40, QImage::Format_RGB32);
        grey.fill(QColor(128, 128, 128));
        QTest::newRow("silhouette") << silhouette << true;
        QTest::newRow("all black") << black << false;
        QTest::newRow("all grey") << grey << false;
    }

    void darkPictures()
    {
        QFETCH(QImage, picture);
        QFETCH(bool, drawn);
        const std::optional<QImage> page = PreparePage(picture);
        QCOMPARE(bool(page), drawn);
        if (!page)
            return;
        QVERIFY(PureBlackWhite(*page));
        // The ink is black in the middle of the page, the margin white.
        QCOMPARE(page->pixelColor(290, 200), QColor(Qt::black));
        QCOMPARE(page->pixelColor(2, 2), QColor(Qt::white));
    }

    // Pictures as parents have them, cut small from files of Debian's
    // packages (openclipart's cartoons and line art, Tux Paint's photo
    // templates, a manual of asymptote-doc) and from scans and photos of
    // printed pages made of them. Each page is pure black and white, is not
    // nearly blank, and has no black thicker than the drawings' own lines
    // (21 pixels for the thick-lined fries): no table, no sheet's edge, no
    // silhouette. A coloured cartoon keeps at least 3 regions and at most 15 %
    // black. A photo that traces into noise, and a document of text alone,
    // are refused; a document's pages of text, and a blank sheet, are left
    // out and told.
    void realPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<bool>("cartoon");
        QTest::addColumn<QString>("cause");
        QTest::newRow("printed page photographed on a table") << "table.jpg" << 1 << 0 << false << QString();
        QTest::newRow("scan showing the sheet's shadowed edge") << "shadowed-edge.jpg" << 1 << 0 << false << QString();
        QTest::newRow("scan with a white border, tilted") << "white-border.jpg" << 1 << 0 << false << QString();
        QTest::newRow("grey cat") << "grey-cat.png" << 1 << 0 << true << QString();
        QTest::newRow("red apple") << "red-apple.png" << 1 << 0 << true << QString();
        QTest::newRow("dog with dark patches") << "dog.png" << 1 << 0 << true << QString();
        QTest::newRow("black silhouette of a pig") << "black-pig.png" << 1 << 0 << true << QString();
        QTest::newRow("photo that traces") << "photo-lighthouse.jpg" << 1 << 0 << false << QString();
        QTest::newRow("photo of a field")
            << "photo-field.jpg" << 0 << 0 << false
            << "to zdjęcie, z którego nie da się zrobić obrazka do kolorowania";
        QTest::newRow("manual's page of text")
            << "text.pdf" << 0 << 0 << false
            << "w dokumencie nie ma żadnej strony do kolorowania (same puste strony albo tekst)";
        QTest::newRow("cartoon and a page of text") << "drawing-and-text.pdf" << 1 << 1 << true << QString();
        QTest::newRow("TIFF of a drawing, a blank sheet, a cartoon")
            << "three-sheets.tif" << 2 << 1 << false << QString();
    }

    void realPictures()
    {
        QFETCH(QString, name);
        QFETCH(int, pages);
        QFETCH(int, skipped);
        QFETCH(bool, cartoon);
        QFETCH(QString, cause);
        const QString path = QStringLiteral(BARWIKI_REAL_PICTURES) + name;
        std::vector<SkippedPage> left;
        std::vector<PreparedPage> prepared;
        try {
            prepared = PrepareFile(path, &left);
            QVERIFY2(cause.isEmpty(), "the file was prepared");
        } catch (const BarwikiError &e) {
            QCOMPARE(e.message(), ReadMessage(name, cause));
        }
        QCOMPARE(int(prepared.size()), pages);
        QCOMPARE(int(left.size()), skipped);
        for (const PreparedPage &page : prepared) {
            QVERIFY(PureBlackWhite(page.Page));
            const double black = BlackShare(page.Page);
            QVERIFY2(black >= 0.005, qPrintable(QString::number(black)));
            const int thickest = ThickestBlack(page.Page);
            QVERIFY2(thickest <= 24, qPrintable(QString::number(thickest)));
            if (cartoon) {
                QVERIFY2(black <= 0.15, qPrintable(QString::number(black)));
                QVERIFY(PressableRegions(page.Page) >= 3);
            }
        }
    }

    // A 64-megapixel phone photo of a drawing is decoded at a reduced scale
    // by the JPEG decoder, not refused.
    void largePhoto()
    {
        QImage photo(9248, 6936, QImage::Format_Grayscale8);
        QVERIFY(!photo.isNull());
        photo.fill(230);
        {
            QPainter painter(&photo);
            painter.setRenderHint(QPainter::Antialiasing);
            Drawing(QStringLiteral("Zwierzęta/kotek.svg"), 1.0).Renderer->render(
                &painter, QRectF(1000, 500, 7248, 5936));
        }
        const QString path = Write(QStringLiteral("telefon.jpg"), PageTestSet::Encode(photo, "jpeg", 60));
        photo = QImage();
        const std::vector<PreparedPage> pages = PrepareFile(path);
        QCOMPARE(pages.size(), std::size_t(1));
        QVERIFY(PureBlackWhite(pages[0].Page));
        QVERIFY(PressableRegions(pages[0].Page) >= 3);
    }

    void cleanupTestCase()
    {
        if (QualityTotals.Pages == 0)
            return;
        const double separate = 100.0 * QualityTotals.Separate / QualityTotals.Regions;
        const double specks = double(QualityTotals.Specks) / QualityTotals.Pages;
        qInfo("Quality over %d pages: %d of %d enclosed regions over 200 pixels kept separate "
              "(%.1f %%), %.2f specks a page",
              QualityTotals.Pages, QualityTotals.Separate, QualityTotals.Regions, separate, specks);
        QVERIFY(separate >= 90.0);
        QVERIFY(specks < 1.0);
    }
};

QTEST_MAIN(TestPrepare)
#include "tst_prepare.moc"
