// The sample picture library the build renders beside the program: what the
// program finds in it, and that every picture is a clean black-and-white page
// a child can colour. Also the GIF writer the build uses for its GIF pictures.

#include "imaging/ImageLoaders.h"
#include "library/PictureLibrary.h"
#include "tests/SameImage.h"
#include "tools/samples/GifWriter.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// Where the build puts the library (ExeDir + "Obrazki/") and the manifest it
// renders it from.
const QString ExeDir = QStringLiteral(BARWIKI_RUNTIME_DIR "/");
const QString LibraryDir = ExeDir + QStringLiteral("Obrazki/");
const QString ManifestPath = QStringLiteral(BARWIKI_SAMPLE_MANIFEST);

// A picture region smaller than this is a speck nobody can colour.
constexpr int SmallestRegion = 40;

struct Picture
{
    QString file;   // name in its folder, with extension
    QSize size;
    QByteArray format;
};

struct Manifest
{
    QMap<QString, std::vector<Picture>> pictures;   // by folder
    QMap<QString, int> icons;                      // by folder
    bool ok = false;
};

// The manifest, read on its own terms: blank lines and "#" comments skipped,
// every other line a picture or an icon.
const Manifest &TheManifest()
{
    static const Manifest manifest = [] {
        Manifest m;
        QFile file(ManifestPath);
        if (!file.open(QIODevice::ReadOnly))
            return m;
        static const QRegularExpression picture(
            QStringLiteral("^(.+)/([^/]+)\\.svg\\s+(\\d+)x(\\d+)\\s+(png|gif|bmp)$"));
        static const QRegularExpression icon(QStringLiteral("^(.+)/Ico\\.dat\\s+(\\d+)$"));
        for (const QString &raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            if (const auto p = picture.match(line); p.hasMatch()) {
                m.pictures[p.captured(1)].push_back(
                    {p.captured(2) + QLatin1Char('.') + p.captured(5),
                     QSize(p.captured(3).toInt(), p.captured(4).toInt()), p.captured(5).toLatin1()});
            } else if (const auto i = icon.match(line); i.hasMatch()) {
                m.icons[i.captured(1)] = i.captured(2).toInt();
            } else {
                return m;   // not ok
            }
        }
        m.ok = !m.pictures.isEmpty();
        return m;
    }();
    return manifest;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pixels that are neither pure black nor pure white, and white 4-connected
// regions smaller than SmallestRegion, of a 24-bit picture.
struct Cleanliness
{
    qsizetype greyPixels = 0;
    QPoint firstGrey{-1, -1};
    int specks = 0;
    QPoint firstSpeck{-1, -1};
};

Cleanliness Inspect(const QImage &rgb)
{
    Cleanliness c;
    const int w = rgb.width();
    const int h = rgb.height();
    std::vector<unsigned char> white(std::size_t(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        const uchar *line = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uchar r = line[3 * x], g = line[3 * x + 1], b = line[3 * x + 2];
            const bool isWhite = r == 255 && g == 255 && b == 255;
            const bool isBlack = r == 0 && g == 0 && b == 0;
            if (!isWhite && !isBlack && c.greyPixels++ == 0)
                c.firstGrey = QPoint(x, y);
            white[std::size_t(y) * w + x] = isWhite;
        }
    }
    std::vector<unsigned char> seen(white.size(), 0);
    std::vector<int> work;
    for (int start = 0; start < int(white.size()); ++start) {
        if (!white[start] || seen[start])
            continue;
        int size = 0;
        seen[start] = 1;
        work.push_back(start);
        while (!work.empty()) {
            const int i = work.back();
            work.pop_back();
            ++size;
            const int x = i % w;
            const int y = i / w;
            for (const int j : {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1,
                                y > 0 ? i - w : -1, y + 1 < h ? i + w : -1}) {
                if (j >= 0 && white[j] && !seen[j]) {
                    seen[j] = 1;
                    work.push_back(j);
                }
            }
        }
        if (size < SmallestRegion && c.specks++ == 0)
            c.firstSpeck = QPoint(start % w, start / w);
    }
    return c;
}

// GIF round trip: a black-and-white picture from a text pattern or a rule.
QImage BlackWhite(int w, int h, const std::function<bool(int, int)> &isWhite)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, isWhite(x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

} // namespace

class TestSampleLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(TheManifest().ok, qPrintable(ManifestPath + QStringLiteral(" is missing or damaged")));
        QVERIFY2(QFileInfo(LibraryDir).isDir(), qPrintable(LibraryDir + QStringLiteral(" was not built")));
    }

    // The program's own scan sees exactly the folders of the manifest, all of
    // them with a button, each with the icon the manifest gives it.
    void scanFindsEveryFolderWithItsIcon()
    {
        ProgramState state;
        state.ExeDir = ExeDir;
        ScanLibrary(state);
        const Manifest &m = TheManifest();
        QCOMPARE(QSet<QString>(state.FolderList.begin(), state.FolderList.end()),
                 QSet<QString>(m.pictures.keyBegin(), m.pictures.keyEnd()));
        QVERIFY2(state.FolderList.size() >= 5 && state.FolderList.size() <= FolderButtonCount,
                 qPrintable(QString::number(state.FolderList.size())));
        for (int f = 1; f <= state.FolderList.size(); ++f)
            QCOMPARE(state.FolderIcons[f], m.icons.value(state.FolderList[f - 1]));
    }

    // Every folder lists exactly its manifest's pictures; between 6 and 20 a
    // folder, so that the browser shows a second page for some (more than 9)
    // and a third for one (more than 18).
    void foldersHoldTheirPictures()
    {
        const Manifest &m = TheManifest();
        int largest = 0;
        int overOnePage = 0;
        for (auto it = m.pictures.cbegin(); it != m.pictures.cend(); ++it) {
            QStringList listed;
            ListPictureFiles(LibraryDir + it.key(), listed);
            QSet<QString> expected;
            for (const Picture &p : it.value())
                expected.insert(p.file);
            QCOMPARE(QSet<QString>(listed.begin(), listed.end()), expected);
            QVERIFY2(listed.size() >= 6 && listed.size() <= 20,
                     qPrintable(it.key() + QLatin1Char(' ') + QString::number(listed.size())));
            largest = std::max(largest, int(listed.size()));
            overOnePage += listed.size() > 9;
        }
        QVERIFY(overOnePage >= 1);
        QVERIFY(largest > 18);
    }

    void iconFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("icon");
        const Manifest &m = TheManifest();
        for (auto it = m.icons.cbegin(); it != m.icons.cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
    }

    // Ico.dat is the number's digits and CR LF, nothing else, and reads back
    // as that number.
    void iconFile()
    {
        QFETCH(QString, folder);
        QFETCH(int, icon);
        QVERIFY(icon >= 1 && icon <= IconCount);
        const QByteArray content = ReadAll(LibraryDir + folder + QStringLiteral("/Ico.dat"));
        QCOMPARE(content, QByteArray::number(icon) + "\r\n");
        QCOMPARE(IconNumberFromFile(content, 99), icon);
    }

    void picture_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        const Manifest &m = TheManifest();
        const QSize canvas(580, 400);
        for (auto it = m.pictures.cbegin(); it != m.pictures.cend(); ++it)
            for (const Picture &p : it.value()) {
                // A drawing larger than the canvas is made into a page of the
                // canvas's size; a smaller one keeps its own.
                const bool fits = p.size.width() <= canvas.width() && p.size.height() <= canvas.height();
                QTest::newRow(qPrintable(it.key() + QLatin1Char('/') + p.file))
                    << LibraryDir + it.key() + QLatin1Char('/') + p.file << (fits ? p.size : canvas)
                    << p.format;
            }
    }

    // Each picture is really of the format its extension names, loads with
    // the program's loader at its size, shows whole on the 580 x 400 canvas,
    // holds nothing but pure black and pure white, and has no white speck
    // too small to colour.
    void picture()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QVERIFY(size.width() <= 580 && size.height() <= 400);

        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.size(), size);

        QImage bitmap;
        LoadPictureFile(path, bitmap);
        QCOMPARE(bitmap.size(), size);
        QCOMPARE(bitmap.format(), QImage::Format_RGB888);

        const Cleanliness c = Inspect(bitmap);
        QVERIFY2(c.greyPixels == 0, qPrintable(QStringLiteral("%1 grey pixels, the first at (%2, %3)")
                                                   .arg(c.greyPixels).arg(c.firstGrey.x()).arg(c.firstGrey.y())));
        QVERIFY2(c.specks == 0, qPrintable(QStringLiteral("%1 specks, the first at (%2, %3)")
                                               .arg(c.specks).arg(c.firstSpeck.x()).arg(c.firstSpeck.y())));
    }

    void gifRoundTrip_data()
    {
        QTest::addColumn<QImage>("image");
        QRandomGenerator random(20260);
        std::vector<bool> noise(400 * 300);
        for (std::size_t i = 0; i < noise.size(); ++i)
            noise[i] = random.bounded(2);
        QTest::newRow("one black pixel") << BlackWhite(1, 1, [](int, int) { return false; });
        QTest::newRow("one white pixel") << BlackWhite(1, 1, [](int, int) { return true; });
        QTest::newRow("3x2 pattern") << BlackWhite(3, 2, [](int x, int y) { return (x + 2 * y) % 3 == 0; });
        QTest::newRow("checkerboard") << BlackWhite(64, 64, [](int x, int y) { return (x + y) % 2; });
        QTest::newRow("one column") << BlackWhite(1, 500, [](int, int y) { return y % 7 < 3; });
        QTest::newRow("stripes, odd width") << BlackWhite(517, 9, [](int x, int) { return x % 5 == 0; });
        // Random pixels fill the 4096-entry string table many times over.
        QTest::newRow("noise") << BlackWhite(400, 300, [&](int x, int y) { return bool(noise[y * 400 + x]); });
        // One colour makes ever longer strings: the longest codes and the
        // table's end.
        QTest::newRow("white A4 page") << BlackWhite(1240, 1754, [](int, int) { return true; });
        QTest::newRow("rings") << BlackWhite(580, 400, [](int x, int y) {
            const int dx = x - 290, dy = y - 200;
            return (dx * dx + dy * dy) / 900 % 2 == 0;
        });
    }

    // What the writer makes, Qt's reader and the program's GIF loader read
    // back pixel for pixel; the file is a two-colour GIF89a.
    void gifRoundTrip()
    {
        QFETCH(QImage, image);
        const QByteArray gif = EncodeBlackWhiteGif(image);
        QVERIFY(gif.startsWith("GIF89a"));
        QCOMPARE(quint8(gif[10]), quint8(0x80));   // global table of two entries
        QCOMPARE(gif.mid(13, 6), QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6));
        QVERIFY(gif.endsWith('\x3B'));

        QBuffer buffer;
        buffer.setData(gif);
        QImageReader reader(&buffer, "gif");
        const QImage read = reader.read();
        QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
        QVERIFY(SameImage(read, image));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("test.gif"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(gif);
        file.close();
        QImage loaded;
        LoadGifFile(path, loaded);
        QVERIFY(SameImage(loaded, image));
    }

    void gifWriterRefusesWhatGifCannotHold()
    {
        QVERIFY(EncodeBlackWhiteGif(QImage()).isEmpty());
        QVERIFY(EncodeBlackWhiteGif(QImage(70000, 1, QImage::Format_Mono)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSampleLibrary)
#include "tst_sample_library.moc"
