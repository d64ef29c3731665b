#include "common/BarwikiError.h"
#include "imaging/ImageLoaders.h"
#include "tests/ChildPeakMemory.h"

#include <QColor>
#include <QColorSpace>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

const QString DataDir = QStringLiteral(BARWIKI_TEST_DATA);
const QString Fixtures = DataDir + QStringLiteral("/loaders/");
const QString Conformance = DataDir + QStringLiteral("/conformance/");

enum class Expect { Loads, Refused, Either };

// What a load gave: the picture, or the message of the BarwikiError. Any other
// exception fails the test on the spot.
struct Outcome
{
    std::optional<QImage> picture;
    QString error;
};

Outcome LoadThroughExtension(const QString &path, QImage &bitmap)
{
    Outcome outcome;
    try {
        LoadPictureFile(path, bitmap);
        outcome.picture = bitmap;
    } catch (const BarwikiError &e) {
        outcome.error = e.message();
    } catch (const std::exception &e) {
        QTest::qFail(qPrintable(QStringLiteral("not a BarwikiError: ") + QString::fromUtf8(e.what())),
                     __FILE__, __LINE__);
    } catch (...) {
        QTest::qFail("an exception that is not a BarwikiError", __FILE__, __LINE__);
    }
    return outcome;
}

QString FileMessage(const QString &fileName, const QString &cause)
{
    return QStringLiteral("Nie można wczytać obrazka „%1”: %2.").arg(fileName, cause);
}

const QStringList KnownCauses{
    QStringLiteral("plik nie istnieje"),         QStringLiteral("nie można odczytać pliku"),
    QStringLiteral("plik jest pusty"),           QStringLiteral("to nie jest obrazek BMP"),
    QStringLiteral("to nie jest obrazek GIF"),   QStringLiteral("to nie jest obrazek PNG"),
    QStringLiteral("plik jest uszkodzony"),      QStringLiteral("obrazek jest za duży"),
};

quint32 Le16(const QByteArray &d, int at)
{
    return quint8(d[at]) | quint32(quint8(d[at + 1])) << 8;
}
qint32 Le32(const QByteArray &d, int at)
{
    return qint32(Le16(d, at) | Le16(d, at + 2) << 16);
}
quint32 Be32(const QByteArray &d, int at)
{
    return quint32(quint8(d[at])) << 24 | quint32(quint8(d[at + 1])) << 16
        | quint32(quint8(d[at + 2])) << 8 | quint8(d[at + 3]);
}

// The picture size as the file's own header states it, read without Qt.
QSize HeaderSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray d = file.read(64);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"png" && d.size() >= 24)   // IHDR follows the signature
        return QSize(int(Be32(d, 16)), int(Be32(d, 20)));
    if (suffix == u"gif" && d.size() >= 10)   // logical screen descriptor
        return QSize(int(Le16(d, 6)), int(Le16(d, 8)));
    if (suffix == u"bmp" && d.size() >= 26) {
        if (Le32(d, 14) == 12)   // OS/2 core header: 16-bit sizes
            return QSize(int(Le16(d, 18)), int(Le16(d, 20)));
        return QSize(Le32(d, 18), qAbs(Le32(d, 22)));
    }
    return {};
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString Describe(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

const QRgb OnePixelColour = qRgb(30, 144, 255);

// One PNG as libpng writes it, from rows already packed in the file's own
// layout for its colour type and bit depth. Palette and gamma are written when
// given (palette non-null, gamma above 0). libpng reports errors by longjmp,
// so nothing here has a destructor.
struct PngToWrite
{
    int width, height, colourType, depth;
    bool interlaced;
    const png_color *palette;
    int paletteSize;
    double gamma;
    const unsigned char *rows;
    std::size_t stride;
    int compressionLevel = -1;   // zlib's level, 0 to 9; -1 for libpng's default
};

bool WritePng(const char *path, const PngToWrite *picture)
{
    std::FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    if (picture->compressionLevel >= 0)
        png_set_compression_level(png, picture->compressionLevel);
    png_set_IHDR(png, info, png_uint_32(picture->width), png_uint_32(picture->height),
                 picture->depth, picture->colourType,
                 picture->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (picture->palette)
        png_set_PLTE(png, info, picture->palette, picture->paletteSize);
    if (picture->gamma > 0)
        png_set_gAMA(png, info, picture->gamma);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < picture->height; ++y)
            png_write_row(png, picture->rows + std::size_t(y) * picture->stride);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// The 24-bit bytes of each row, without the padding at the row ends.
QByteArray PixelBytes(const QImage &picture)
{
    QByteArray bytes;
    for (int y = 0; y < picture.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(picture.constScanLine(y)), picture.width() * 3);
    return bytes;
}

// Every file of the conformance suites and the fixtures, in name order.
QStringList AllTestPictures()
{
    QStringList files;
    for (const QString &folder : {Conformance, Fixtures}) {
        QDirIterator it(folder, {"*.png", "*.bmp", "*.gif"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

// What a load gave, comparable: the picture's size, bytes and colour space,
// or the error message.
struct LoadResult
{
    QSize size;
    QByteArray bytes;
    QColorSpace colourSpace;
    QString error;

    bool operator==(const LoadResult &) const = default;
};

template <typename Load>
LoadResult ResultOf(Load load)
{
    LoadResult result;
    try {
        const QImage &picture = load();
        result.size = picture.size();
        result.bytes = PixelBytes(picture);
        result.colourSpace = picture.colorSpace();
    } catch (const BarwikiError &e) {
        result.error = e.message();
    }
    return result;
}

void AppendLe16(QByteArray &out, std::uint32_t v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void AppendLe32(QByteArray &out, std::uint32_t v)
{
    AppendLe16(out, v & 0xffff);
    AppendLe16(out, v >> 16);
}

// Two colours in stripes that cross, so every row and column differ.
int StripeIndex(int x, int y)
{
    return (x / 97 + y / 89) % 2;
}

// A 32-bit BMP with an alpha channel (a version 4 header with colour masks),
// rows bottom up: colour `opaque` where StripeIndex is 0, else `other` at
// alpha 128.
bool WriteBmpWithAlpha(const QString &path, QSize size, QRgb opaque, QRgb other)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::uint32_t headerBytes = 14 + 108;
    const std::uint32_t pixelBytes = std::uint32_t(size.width()) * size.height() * 4;
    QByteArray head("BM");
    AppendLe32(head, headerBytes + pixelBytes);
    AppendLe32(head, 0);
    AppendLe32(head, headerBytes);
    AppendLe32(head, 108);
    AppendLe32(head, std::uint32_t(size.width()));
    AppendLe32(head, std::uint32_t(size.height()));
    AppendLe16(head, 1);
    AppendLe16(head, 32);
    AppendLe32(head, 3);   // bit fields
    AppendLe32(head, pixelBytes);
    for (int i = 0; i < 4; ++i)   // resolution, colours used and important
        AppendLe32(head, 0);
    for (const std::uint32_t mask : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u})
        AppendLe32(head, mask);
    head.append(QByteArray(108 - 56, '\0'));   // colour space, end points, gamma
    if (file.write(head) != head.size())
        return false;
    QByteArray row(size.width() * 4, '\0');
    for (int y = size.height() - 1; y >= 0; --y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb c = StripeIndex(x, y) == 0 ? opaque : other;
            const int a = StripeIndex(x, y) == 0 ? 255 : 128;
            char *p = row.data() + x * 4;
            p[0] = char(qBlue(c));
            p[1] = char(qGreen(c));
            p[2] = char(qRed(c));
            p[3] = char(a);
        }
        if (file.write(row) != row.size())
            return false;
    }
    return true;
}

// A GIF of StripeIndex over a two-colour palette (red, blue), colour 1
// transparent when asked. The LZW data holds literal codes only: with a
// clear code after every two pixels the codes stay 3 bits wide. Written a
// row at a time.
bool WriteStripedGif(const QString &path, QSize size, bool transparent)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray out("GIF89a");
    AppendLe16(out, std::uint32_t(size.width()));
    AppendLe16(out, std::uint32_t(size.height()));
    out.append(char(0x80)).append('\0').append('\0');
    out.append("\xff\x00\x00\x00\x00\xff", 6);
    if (transparent)
        out.append("\x21\xf9\x04\x01\x00\x00\x01\x00", 8);
    out.append(',');
    AppendLe32(out, 0);
    AppendLe16(out, std::uint32_t(size.width()));
    AppendLe16(out, std::uint32_t(size.height()));
    out.append('\0').append('\2');

    QByteArray packed;
    std::uint32_t bits = 0;
    int count = 0;
    const auto put = [&](int code) {
        bits |= std::uint32_t(code) << count;
        count += 3;
        while (count >= 8) {
            packed.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    // Whole sub-blocks of 255 bytes go out as they fill.
    const auto flush = [&](bool all) {
        qsizetype at = 0;
        for (; packed.size() - at >= 255 || (all && at < packed.size()); at += 255) {
            const qsizetype n = std::min<qsizetype>(255, packed.size() - at);
            out.append(char(n)).append(packed.constData() + at, n);
        }
        packed.remove(0, at);
        const bool written = file.write(out) == out.size();
        out.clear();
        return written;
    };
    std::int64_t i = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x, ++i) {
            if (i % 2 == 0)
                put(4);   // clear
            put(StripeIndex(x, y));
        }
        if (!flush(false))
            return false;
    }
    put(5);   // end
    if (count > 0)
        packed.append(char(bits & 0xff));
    if (!flush(true))
        return false;
    return file.write(QByteArray("\0;", 2)) == 2;
}

// Whether a load's peak memory growth stayed within half as much again as
// the 24-bit bitmap it gives, and the two in words for a failure.
bool LittleMoreThan(qint64 bitmapBytes, qint64 growth)
{
    return growth < bitmapBytes * 3 / 2;
}

QString Cost(qint64 growth, qint64 bitmapBytes)
{
    return QStringLiteral("%1 MB for a %2 MB bitmap").arg(growth >> 20).arg(bitmapBytes >> 20);
}

} // namespace

class TestLoaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void conformance_data();
    void conformance();

    void onePixel_data();
    void onePixel();
    void knownPixels_data();
    void knownPixels();
    void bmpDepthsGiveSamePicture_data();
    void bmpDepthsGiveSamePicture();
    void failures_data();
    void failures();
    void pictureAboveQtDefaultLimitLoads();
    void sixteenBitPngCostsNoMoreThanItsBitmap();
    void largePictureCostsLittleMoreThanItsBitmap_data();
    void largePictureCostsLittleMoreThanItsBitmap();
    void damagedPngRefusedWithoutDecodingItAgain_data();
    void damagedPngRefusedWithoutDecodingItAgain();
    void gifMatchesQtReader_data();
    void gifMatchesQtReader();
    void extensionChoosesLoader_data();
    void extensionChoosesLoader();
    void opaquePngMatchesQtReader_data();
    void opaquePngMatchesQtReader();

    void resourceLookupIgnoresCase_data();
    void resourceLookupIgnoresCase();
    void missingResource_data();
    void missingResource();
    void resourceOfAnotherFormat();
    void secondLoadReplacesFirst_data();
    void secondLoadReplacesFirst();
    void reusedBitmapsGiveLoneBytes_data();
    void reusedBitmapsGiveLoneBytes();

private:
    QTemporaryDir Temp;
    PictureBuffers KeptBuffers;   // shared by the rows of one test, as a browser page's are
    QString TempPath(const QString &name) const { return Temp.filePath(name); }
};

void TestLoaders::initTestCase()
{
    QVERIFY(Temp.isValid());
    QVERIFY(QFileInfo(Conformance).isDir());

    // Files that are easier to make from others than to keep as fixtures.
    QVERIFY(QDir(Temp.path()).mkdir(QStringLiteral("katalog.bmp")));
    QVERIFY(WriteBytes(TempPath(QStringLiteral("pusty.gif")), {}));
    QVERIFY(WriteBytes(TempPath(QStringLiteral("tekst.bmp")), "Ala ma kota, a kot ma Alę.\n"));
    QVERIFY(WriteBytes(TempPath(QStringLiteral("gif-w-png.png")),
                       FileBytes(Fixtures + QStringLiteral("one-pixel.gif"))));
    QVERIFY(WriteBytes(TempPath(QStringLiteral("ucięty-podpis.png")),
                       FileBytes(Fixtures + QStringLiteral("alpha.png")).left(5)));
    QVERIFY(WriteBytes(TempPath(QStringLiteral("ucięty-blok.png")),
                       FileBytes(Fixtures + QStringLiteral("alpha.png")).left(40)));
    QVERIFY(WriteBytes(TempPath(QStringLiteral("ucięty.gif")),
                       FileBytes(Fixtures + QStringLiteral("transparent-colour.gif")).left(13)));
    QVERIFY(WriteBytes(TempPath(QStringLiteral("ucięty.bmp")),
                       FileBytes(Fixtures + QStringLiteral("bmp-depth-24.bmp")).left(30)));
    // Sparse on most file systems: no disk space is used.
    QFile giant(TempPath(QStringLiteral("olbrzym.png")));
    QVERIFY(giant.open(QIODevice::WriteOnly));
    QVERIFY(giant.write(FileBytes(Fixtures + QStringLiteral("one-pixel.png"))) > 0);
    QVERIFY(giant.resize(qint64(700) << 20));
    giant.close();
    // A 1056 x 59395 logical screen (62.7 megapixels) around one 1 x 1 frame,
    // in 35 bytes: a picture of next to nothing that costs seconds and
    // hundreds of megabytes to clear.
    QVERIFY(WriteBytes(TempPath(QStringLiteral("pusty-ekran.gif")),
                       QByteArray("GIF89a\x20\x04\x03\xe8\x80\x00\x00"
                                  "\xff\xff\xff\x00\x00\x00"
                                  ",\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                                  "\x02\x02\x44\x01\x00;",
                                  35)));
    // A screen of no width, which takes its width from the frame's reach,
    // around a frame whose right edge is at 54316 + 11308 = 65624, beyond
    // any screen (the fuzzer found it: Qt's decoder made a 65624 x 256
    // picture of it). The frame holds a single pixel of data.
    QVERIFY(WriteBytes(TempPath(QStringLiteral("poza-ekranem.gif")),
                       QByteArray("GIF89a\x00\x00\x00\x01\x80\x00\x00"
                                  "\xff\xff\xff\x00\x00\x00"
                                  ",\x2c\xd4\x00\x00\x2c\x2c\x00\x01\x00"
                                  "\x02\x02\x44\x01\x00;",
                                  35)));
    // A 2 x 1 frame at x = 2 on a 3 x 1 screen: its second pixel lies
    // outside. Palette red, blue; background red; the frame blue, red.
    QVERIFY(WriteBytes(TempPath(QStringLiteral("szersza-klatka.gif")),
                       QByteArray("GIF89a\x03\x00\x01\x00\x80\x00\x00"
                                  "\xff\x00\x00\x00\x00\xff"
                                  ",\x02\x00\x00\x00\x02\x00\x01\x00\x00"
                                  "\x02\x02\x0c\x0a\x00;",
                                  35)));
    // A screen of no width around a 2 x 1 frame one pixel from the left: the
    // picture is the frame's reach, 3 x 1, with the background colour left
    // of the frame. Palette red, blue; background red; the frame blue, red.
    QVERIFY(WriteBytes(TempPath(QStringLiteral("ekran-bez-szerokości.gif")),
                       QByteArray("GIF89a\x00\x00\x01\x00\x80\x00\x00"
                                  "\xff\x00\x00\x00\x00\xff"
                                  ",\x01\x00\x00\x00\x02\x00\x01\x00\x00"
                                  "\x02\x02\x0c\x0a\x00;",
                                  35)));
    // A 2 x 1 frame with a colour table of its own (green, black; the frame
    // is black, green) at x = 1 on a 3 x 1 screen whose global table is red,
    // blue, with blue as the background. Qt's decoder filled the screen from
    // the frame's table before reading it, so the uncovered pixel was
    // whatever memory held.
    QVERIFY(WriteBytes(TempPath(QStringLiteral("własna-tablica.gif")),
                       QByteArray("GIF89a\x03\x00\x01\x00\x80\x01\x00"
                                  "\xff\x00\x00\x00\x00\xff"
                                  ",\x01\x00\x00\x00\x02\x00\x01\x00\x80"
                                  "\x00\xff\x00\x00\x00\x00"
                                  "\x02\x02\x0c\x0a\x00;",
                                  41)));
    // Frames whose codes Qt's decoder drew from table entries it never set:
    // a first code that is not a colour (6, on a table that starts at 6),
    // and a code past the next free one (7 after a single colour). And a
    // frame whose codes stop after one of its two pixels.
    QVERIFY(WriteBytes(TempPath(QStringLiteral("kod-bez-wpisu.gif")),
                       QByteArray("GIF89a\x02\x00\x01\x00\x80\x00\x00"
                                  "\xff\x00\x00\x00\x00\xff"
                                  ",\x00\x00\x00\x00\x02\x00\x01\x00\x00"
                                  "\x02\x02\x74\x0a\x00;",
                                  35)));
    QVERIFY(WriteBytes(TempPath(QStringLiteral("kod-za-daleko.gif")),
                       QByteArray("GIF89a\x02\x00\x01\x00\x80\x00\x00"
                                  "\xff\x00\x00\x00\x00\xff"
                                  ",\x00\x00\x00\x00\x02\x00\x01\x00\x00"
                                  "\x02\x02\xc4\x0b\x00;",
                                  35)));
    QVERIFY(WriteBytes(TempPath(QStringLiteral("urwana-klatka.gif")),
                       QByteArray("GIF89a\x02\x00\x01\x00\x80\x00\x00"
                                  "\xff\x00\x00\x00\x00\xff"
                                  ",\x00\x00\x00\x00\x02\x00\x01\x00\x00"
                                  "\x02\x02\x4c\x01\x00;",
                                  35)));
    const QString locked = TempPath(QStringLiteral("zamknięty.png"));
    QVERIFY(QFile::copy(Fixtures + QStringLiteral("one-pixel.png"), locked));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    const QList<QPair<const char *, const char *>> copies{
        {"kropka.PNG", "one-pixel.png"}, {"kropka.Png", "one-pixel.png"},
        {"kropka.BmP", "one-pixel.bmp"}, {"kropka.gIF", "one-pixel.gif"},
        {"kropka.jpg", "one-pixel.png"}, {"kropka.png.txt", "one-pixel.png"},
        {"kropka", "one-pixel.png"},     {"kropka.gıf", "one-pixel.gif"},
    };
    for (const auto &[name, source] : copies)
        QVERIFY(QFile::copy(Fixtures + QString::fromUtf8(source), TempPath(QString::fromUtf8(name))));
}

// Every file of the conformance suites, one row each, through the loader its
// extension picks. Valid sets must load at the header's size; PngSuite's x*
// files must be refused; everything else may go either way, but only ever as
// a picture or a BarwikiError with a readable message.
void TestLoaders::conformance_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("expect");
    QTest::addColumn<QSize>("size");

    QStringList files;
    QDirIterator it(Conformance, {"*.png", "*.bmp", "*.gif"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(Conformance).relativeFilePath(it.next());
    files.sort();
    QVERIFY(files.size() > 580);

    for (const QString &file : files) {
        const QString name = QFileInfo(file).fileName();
        Expect expect = Expect::Either;   // crashers, bmpsuite q/ b/ x/, libnsgif
        if (file.startsWith(u"pngsuite/crashers/"))
            expect = Expect::Either;
        else if (file.startsWith(u"pngsuite/"))
            expect = name.startsWith(u'x') ? Expect::Refused : Expect::Loads;
        else if (file.startsWith(u"bmpsuite/g/") || file.startsWith(u"gif/gif-test-suite/"))
            expect = Expect::Loads;
        const QSize size = expect == Expect::Loads ? HeaderSize(Conformance + file) : QSize();
        QTest::newRow(qPrintable(file)) << Conformance + file << int(expect) << size;
    }
}

void TestLoaders::conformance()
{
    QFETCH(QString, path);
    QFETCH(int, expect);
    QFETCH(QSize, size);

    QImage bitmap;
    const Outcome outcome = LoadThroughExtension(path, bitmap);
    if (outcome.picture) {
        QVERIFY2(Expect(expect) != Expect::Refused, "a damaged file was loaded");
        QCOMPARE(outcome.picture->format(), QImage::Format_RGB888);
        QVERIFY(!outcome.picture->isNull());
        if (Expect(expect) == Expect::Loads)
            QCOMPARE(outcome.picture->size(), size);
        return;
    }

    QVERIFY2(Expect(expect) != Expect::Loads, qPrintable(outcome.error));
    const QString prefix = FileMessage(QFileInfo(path).fileName(), QString()).chopped(1);
    QVERIFY2(outcome.error.startsWith(prefix) && outcome.error.endsWith(u'.'),
             qPrintable(outcome.error));
    const QString cause = outcome.error.mid(prefix.size()).chopped(1);
    QVERIFY2(KnownCauses.contains(cause), qPrintable(outcome.error));
}

void TestLoaders::onePixel_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("checkColour");

    QTest::newRow("bmp") << Fixtures + "one-pixel.bmp" << true;
    QTest::newRow("gif") << Fixtures + "one-pixel.gif" << true;
    QTest::newRow("png") << Fixtures + "one-pixel.png" << true;
    QTest::newRow("png palette 1-bit") << Conformance + "pngsuite/s01n3p01.png" << false;
    QTest::newRow("png interlaced") << Conformance + "pngsuite/s01i3p01.png" << false;
}

void TestLoaders::onePixel()
{
    QFETCH(QString, path);
    QFETCH(bool, checkColour);

    QImage bitmap(5, 5, QImage::Format_RGB888);
    bitmap.fill(Qt::black);
    LoadPictureFile(path, bitmap);
    QCOMPARE(bitmap.size(), QSize(1, 1));
    QCOMPARE(bitmap.format(), QImage::Format_RGB888);
    if (checkColour)
        QCOMPARE(Describe(bitmap.pixel(0, 0)), Describe(OnePixelColour));
}

// Pixel by pixel: transparent and partly transparent pixels end up blended
// over white; pixels that run-length data skips take palette colour 0.
void TestLoaders::knownPixels_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRgb>>("pixels");   // row by row

    const QRgb white = qRgb(255, 255, 255);
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), black = qRgb(0, 0, 0);

    // Palette red, green, blue, black with green transparent.
    QTest::newRow("gif transparent colour")
        << Fixtures + "transparent-colour.gif" << QSize(4, 2)
        << QList<QRgb>{red, white, blue, black, white, white, red, blue};
    // The screen gives no width: the frame's reach does.
    QTest::newRow("gif screen of no width")
        << TempPath("ekran-bez-szerokości.gif") << QSize(3, 1) << QList<QRgb>{red, blue, red};
    // The background outside the first frame is the global table's
    // background colour, also when the frame brings a table of its own.
    QTest::newRow("gif frame with its own colour table")
        << TempPath("własna-tablica.gif") << QSize(3, 1) << QList<QRgb>{blue, black, qRgb(0, 255, 0)};
    // A frame reaching past its screen is cut at the screen's edge, as
    // GIF viewers do (gif-test-suite has such animations).
    QTest::newRow("gif frame wider than its screen")
        << TempPath("szersza-klatka.gif") << QSize(3, 1) << QList<QRgb>{red, red, blue};
    // (200,100,50) at alpha 255, 0 and 128, then blue at alpha 64:
    // 200*128/255 + 255*127/255 = 227.4 and so on.
    QTest::newRow("png alpha") << Fixtures + "alpha.png" << QSize(4, 1)
                               << QList<QRgb>{qRgb(200, 100, 50), white, qRgb(227, 177, 152),
                                              qRgb(191, 191, 255)};
    // Colour (10,20,30) is transparent; (10,20,31) is not.
    QTest::newRow("png tRNS colour") << Fixtures + "trns-rgb.png" << QSize(3, 1)
                                     << QList<QRgb>{white, qRgb(10, 20, 31), red};
    // 16-bit samples: the transparent colour is matched at 16 bits (the
    // second pixel comes out as the same 8-bit colour, yet stays), and the
    // samples are rounded to 8 bits (0x8000 is 128).
    QTest::newRow("png 16-bit tRNS colour")
        << Fixtures + "trns-rgb16.png" << QSize(4, 1)
        << QList<QRgb>{white, qRgb(10, 20, 30), red, qRgb(128, 128, 128)};
    // Palette entries with alpha 0, 128 and opaque.
    QTest::newRow("png tRNS palette") << Fixtures + "trns-palette.png" << QSize(3, 1)
                                      << QList<QRgb>{white, qRgb(127, 227, 127), qRgb(0, 0, 200)};
    // Palette green, red; only two red pixels at the bottom left are coded.
    const QRgb green = qRgb(0, 255, 0);
    QTest::newRow("bmp rle skipped pixels") << Fixtures + "rle8-skipped-pixels.bmp" << QSize(4, 2)
                                            << QList<QRgb>{green, green, green, green,
                                                           red, red, green, green};
}

void TestLoaders::knownPixels()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(QList<QRgb>, pixels);

    QImage bitmap;
    LoadPictureFile(path, bitmap);
    QCOMPARE(bitmap.format(), QImage::Format_RGB888);
    QCOMPARE(bitmap.size(), size);
    for (int i = 0; i < pixels.size(); ++i) {
        const QRgb got = bitmap.pixel(i % size.width(), i / size.width());
        QVERIFY2(Near(got, pixels[i], 1),
                 qPrintable(QStringLiteral("pixel %1: %2, expected %3")
                                .arg(i)
                                .arg(Describe(got), Describe(pixels[i]))));
    }
}

// The same picture stored at every bit depth gives the same 24-bit bitmap.
void TestLoaders::bmpDepthsGiveSamePicture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("tolerance");

    // Two colours, 13 x 7: odd width, so each depth pads its rows.
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        QTest::addRow("%d bits", bits) << Fixtures + QStringLiteral("bmp-depth-%1.bmp").arg(bits)
                                       << Fixtures + "bmp-depth-24.bmp" << 0;
    }

    // The suite's pictures stored in other ways: other headers, run-length
    // data, top-down rows, bit fields, an unused palette.
    const QString g = Conformance + "bmpsuite/g/";
    const QList<QPair<const char *, const char *>> same{
        {"pal4rle.bmp", "pal4.bmp"},        {"pal8-0.bmp", "pal8.bmp"},
        {"pal8os2.bmp", "pal8.bmp"},        {"pal8rle.bmp", "pal8.bmp"},
        {"pal8topdown.bmp", "pal8.bmp"},    {"pal8v4.bmp", "pal8.bmp"},
        {"pal8v5.bmp", "pal8.bmp"},         {"rgb16bfdef.bmp", "rgb16.bmp"},
        {"rgb16-565pal.bmp", "rgb16-565.bmp"}, {"rgb24pal.bmp", "rgb24.bmp"},
        {"rgb32.bmp", "rgb24.bmp"},         {"rgb32bf.bmp", "rgb24.bmp"},
        {"rgb32bfdef.bmp", "rgb24.bmp"},
    };
    for (const auto &[file, reference] : same)
        QTest::newRow(file) << g + file << g + reference << 0;

    // The 24-bit picture reduced to 5 (and 6) bits a channel: off by at most
    // the rounding of those fields once they are widened to the full range.
    for (const char *file : {"rgb16.bmp", "rgb16-565.bmp"})
        QTest::addRow("%s as 24 bits", file) << g + file << g + "rgb24.bmp" << 4;
}

void TestLoaders::bmpDepthsGiveSamePicture()
{
    QFETCH(QString, path);
    QFETCH(QString, reference);
    QFETCH(int, tolerance);

    QImage expected;
    LoadBmpFile(reference, expected);
    if (reference.endsWith(u"bmp-depth-24.bmp")) {
        // Corners of the fixture: red at the top left, blue at the bottom left.
        QCOMPARE(Describe(expected.pixel(0, 0)), Describe(qRgb(255, 0, 0)));
        QCOMPARE(Describe(expected.pixel(0, 6)), Describe(qRgb(0, 0, 255)));
    }

    QImage bitmap;
    LoadBmpFile(path, bitmap);
    QCOMPARE(bitmap.format(), QImage::Format_RGB888);
    QCOMPARE(bitmap.size(), expected.size());
    if (tolerance == 0) {
        QVERIFY(bitmap == expected);
        return;
    }
    int largest = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb a = bitmap.pixel(x, y), b = expected.pixel(x, y);
            largest = std::max({largest, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                qAbs(qBlue(a) - qBlue(b))});
        }
    }
    QVERIFY2(largest <= tolerance, qPrintable(QStringLiteral("off by %1").arg(largest)));
}

void TestLoaders::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cause");

    const QString missing = QStringLiteral("plik nie istnieje");
    const QString unreadable = QStringLiteral("nie można odczytać pliku");
    const QString damaged = QStringLiteral("plik jest uszkodzony");
    const QString tooLarge = QStringLiteral("obrazek jest za duży");

    QTest::newRow("missing file") << TempPath("nie-ma-takiego.png") << missing;
    QTest::newRow("missing folder") << TempPath("nie-ma/obrazka.gif") << missing;
    QTest::newRow("folder, not a file") << TempPath("katalog.bmp") << unreadable;
    QTest::newRow("empty file") << TempPath("pusty.gif") << QStringLiteral("plik jest pusty");
    QTest::newRow("png data in a gif file")
        << Fixtures + "png-with-gif-extension.gif" << QStringLiteral("to nie jest obrazek GIF");
    QTest::newRow("gif data in a png file")
        << TempPath("gif-w-png.png") << QStringLiteral("to nie jest obrazek PNG");
    QTest::newRow("text in a bmp file") << TempPath("tekst.bmp")
                                        << QStringLiteral("to nie jest obrazek BMP");
    QTest::newRow("png cut inside the signature") << TempPath("ucięty-podpis.png") << damaged;
    QTest::newRow("png cut inside a chunk") << TempPath("ucięty-blok.png") << damaged;
    QTest::newRow("gif cut after the screen") << TempPath("ucięty.gif") << damaged;
    QTest::newRow("bmp cut inside the header") << TempPath("ucięty.bmp") << damaged;
    QTest::newRow("bmp with pixel rows missing")
        << Conformance + "bmpsuite/b/shortfile.bmp" << damaged;
    QTest::newRow("file without read permission") << TempPath("zamknięty.png") << unreadable;
    // 57 bytes that declare a text chunk of about 1 GiB.
    QTest::newRow("png declaring a huge chunk")
        << Conformance + "pngsuite/crashers/huge_tEXt_chunk.png" << damaged;
    QTest::newRow("png declaring 10 gigapixels") << Fixtures + "huge-declared-size.png" << tooLarge;
    QTest::newRow("gif declaring 3.6 gigapixels") << Fixtures + "huge-declared-size.gif" << tooLarge;
    QTest::newRow("bmp declaring 400 megapixels") << Fixtures + "huge-declared-size.bmp" << tooLarge;
    QTest::newRow("gif screen far larger than its frame") << TempPath("pusty-ekran.gif") << tooLarge;
    QTest::newRow("gif frame reaching past 65535") << TempPath("poza-ekranem.gif") << damaged;
    QTest::newRow("gif code before any colour") << TempPath("kod-bez-wpisu.gif") << damaged;
    QTest::newRow("gif code past the next free one") << TempPath("kod-za-daleko.gif") << damaged;
    QTest::newRow("gif frame with pixels missing") << TempPath("urwana-klatka.gif") << damaged;
    QTest::newRow("file larger than any picture we take") << TempPath("olbrzym.png") << tooLarge;
}

void TestLoaders::failures()
{
    QFETCH(QString, path);
    QFETCH(QString, cause);

    if (cause == u"nie można odczytać pliku" && QFileInfo(path).isFile()
        && QFile(path).open(QIODevice::ReadOnly))
        QSKIP("this user may read any file");

    QImage bitmap(2, 2, QImage::Format_RGB888);
    bitmap.fill(Qt::green);
    const QImage before = bitmap;

    const Outcome outcome = LoadThroughExtension(path, bitmap);
    QVERIFY2(!outcome.picture, "loaded");
    QCOMPARE(outcome.error, FileMessage(QFileInfo(path).fileName(), cause));
    // A failed load leaves the caller's bitmap as it was.
    QVERIFY(bitmap == before);
}

// 6000 x 6000 decodes to 144 MB of 32-bit pixels, more than Qt accepts by
// default (128 MB) but well within our 64-megapixel limit.
void TestLoaders::pictureAboveQtDefaultLimitLoads()
{
    const QString path = TempPath(QStringLiteral("duży.png"));
    {
        QImage big(6000, 6000, QImage::Format_RGB32);
        big.fill(qRgb(10, 200, 30));
        big.setPixel(5999, 5999, qRgb(250, 0, 0));
        QImageWriter writer(path, "png");
        writer.setQuality(80);   // light zlib level: the test is about reading
        QVERIFY2(writer.write(big), qPrintable(writer.errorString()));
    }
    QImage bitmap;
    LoadPngFile(path, bitmap);
    QCOMPARE(bitmap.size(), QSize(6000, 6000));
    QCOMPARE(bitmap.format(), QImage::Format_RGB888);
    QCOMPARE(Describe(bitmap.pixel(0, 0)), Describe(qRgb(10, 200, 30)));
    QCOMPARE(Describe(bitmap.pixel(5999, 5999)), Describe(qRgb(250, 0, 0)));
    QFile::remove(path);
}

// A 16-bit RGBA picture is decoded straight to 8 bits a sample, a row at a
// time: loading it costs little more than its 24-bit bitmap (48 MB at
// 4000 x 4000), never a 64-bit copy of the whole picture (128 MB) on top.
void TestLoaders::sixteenBitPngCostsNoMoreThanItsBitmap()
{
    if (MemoryIsInstrumented)
        QSKIP("the sanitizers change what memory costs");
    const QString path = TempPath(QStringLiteral("16-bitów.png"));
    {
        QImage deep(4000, 4000, QImage::Format_RGBA64);
        for (int y = 0; y < deep.height(); ++y) {
            auto *line = reinterpret_cast<QRgba64 *>(deep.scanLine(y));
            for (int x = 0; x < deep.width(); ++x)
                line[x] = QRgba64::fromRgba64(quint16(y * 16), quint16(x * 16), 40000,
                                              x < 2000 ? 65535 : 32768);
        }
        QImageWriter writer(path, "png");
        writer.setQuality(80);   // light zlib level: the test is about reading
        QVERIFY2(writer.write(deep), qPrintable(writer.errorString()));
    }
    const qint64 bitmapBytes = qint64(4000) * 4000 * 3;
    const qint64 growth = PeakGrowthInChild([&] {
        QImage picture;
        LoadPngFile(path, picture);
        if (picture.size() != QSize(4000, 4000) || picture.pixel(0, 0) != qRgb(0, 0, 156))
            throw std::runtime_error("wrong picture");
    });
    QVERIFY2(growth > 0, "the load failed");
    QVERIFY2(growth < bitmapBytes * 3 / 2,
             qPrintable(QStringLiteral("%1 MB for a 48 MB bitmap").arg(growth >> 20)));
    QFile::remove(path);
}

// Every format costs little more than the 24-bit bitmap it gives (48 MB at
// 4000 x 4000): the file is read as it is decoded, never held whole, and a
// picture Qt's reader decodes to 32 bits a pixel becomes 24 bits in that
// same memory. A 24-bit BMP once cost its file, the 32-bit decode and a
// 24-bit copy (3.3 times its bitmap), a GIF the decode and the copy, a PNG
// stored without compression its file besides its bitmap.
void TestLoaders::largePictureCostsLittleMoreThanItsBitmap_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRgb>("topLeft");   // pixel (0, 0), StripeIndex 0

    const QRgb red = qRgb(255, 0, 0);
    QTest::newRow("bmp 24-bit") << "24-bity.bmp" << qRgb(10, 200, 30);
    QTest::newRow("bmp 32-bit with alpha") << "32-bity-alfa.bmp" << qRgb(10, 200, 30);
    QTest::newRow("gif") << "paski.gif" << red;
    QTest::newRow("gif with a transparent colour") << "paski-przezroczyste.gif" << red;
    QTest::newRow("png stored uncompressed") << "bez-kompresji.png" << qRgb(10, 200, 30);
}

void TestLoaders::largePictureCostsLittleMoreThanItsBitmap()
{
    QFETCH(QString, name);
    QFETCH(QRgb, topLeft);

    if (MemoryIsInstrumented)
        QSKIP("the sanitizers change what memory costs");
    const QSize size(4000, 4000);
    const QRgb green = qRgb(10, 200, 30), purple = qRgb(120, 20, 160);
    const QString path = TempPath(name);
    if (name.endsWith(u".bmp") && name.contains(u"alfa")) {
        QVERIFY(WriteBmpWithAlpha(path, size, green, purple));
    } else if (name.endsWith(u".bmp")) {
        QImage stripes(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(stripes.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = StripeIndex(x, y) == 0 ? green : purple;
        }
        QImageWriter writer(path, "bmp");
        QVERIFY2(writer.write(stripes), qPrintable(writer.errorString()));
    } else if (name.endsWith(u".gif")) {
        QVERIFY(WriteStripedGif(path, size, name.contains(u"przezroczyste")));
    } else {
        const std::size_t stride = std::size_t(size.width()) * 3;
        std::vector<unsigned char> rows(stride * size.height());
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb c = StripeIndex(x, y) == 0 ? green : purple;
                unsigned char *p = rows.data() + y * stride + std::size_t(x) * 3;
                p[0] = uchar(qRed(c));
                p[1] = uchar(qGreen(c));
                p[2] = uchar(qBlue(c));
            }
        }
        const PngToWrite picture{size.width(), size.height(), PNG_COLOR_TYPE_RGB, 8, false,
                                 nullptr, 0, 0.0, rows.data(), stride, 0};
        QVERIFY(WritePng(QFile::encodeName(path).constData(), &picture));
    }

    // The format's readers are ready before the measured load, as in a
    // program that has loaded pictures before.
    QImage warmUp;
    LoadPictureFile(Fixtures + QStringLiteral("one-pixel.") + QFileInfo(name).suffix(), warmUp);

    const qint64 bitmapBytes = qint64(size.width()) * size.height() * 3;
    const qint64 growth = PeakGrowthInChild([&] {
        QImage picture;
        LoadPictureFile(path, picture);
        if (picture.size() != size || picture.pixel(0, 0) != topLeft)
            throw std::runtime_error("wrong picture");
    });
    QFile::remove(path);
    QVERIFY2(growth > 0, "the load failed");
    QVERIFY2(LittleMoreThan(bitmapBytes, growth), qPrintable(Cost(growth, bitmapBytes)));
}

// A PNG whose damage libpng finds only while decoding its pixel data, or
// after them, is refused as damaged without handing it to Qt's reader, which
// would decode it again with the same libpng, to 8 bytes a pixel for 16-bit
// samples, and stop at the same place (a 64-megapixel one cost 5.8 s and
// 504 MB that way).
void TestLoaders::damagedPngRefusedWithoutDecodingItAgain_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut short after its pixel data") << "cut";
    QTest::newRow("a changed byte in its pixel data") << "changed";
}

void TestLoaders::damagedPngRefusedWithoutDecodingItAgain()
{
    QFETCH(QString, damage);

    if (MemoryIsInstrumented)
        QSKIP("the sanitizers change what memory costs");
    const QSize size(3000, 3000);
    const std::size_t stride = std::size_t(size.width()) * 6;
    std::vector<unsigned char> rows(stride * size.height());
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            unsigned char *p = rows.data() + y * stride + std::size_t(x) * 6;
            const int level = StripeIndex(x, y) == 0 ? 0x1234 : 0xfedc;
            for (int c = 0; c < 3; ++c) {
                p[2 * c] = uchar(level >> 8);
                p[2 * c + 1] = uchar(level + c);
            }
        }
    }
    const QString path = TempPath(QStringLiteral("16-bitów-") + damage + QStringLiteral(".png"));
    const PngToWrite picture{size.width(), size.height(), PNG_COLOR_TYPE_RGB, 16, false,
                             nullptr, 0, 0.0, rows.data(), stride};
    QVERIFY(WritePng(QFile::encodeName(path).constData(), &picture));
    QByteArray bytes = FileBytes(path);
    if (damage == u"cut")
        bytes.chop(12);   // the closing chunk
    else
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
    QVERIFY(WriteBytes(path, bytes));

    QImage warmUp;
    LoadPictureFile(Fixtures + QStringLiteral("one-pixel.png"), warmUp);

    const qint64 bitmapBytes = qint64(size.width()) * size.height() * 3;
    const qint64 growth = PeakGrowthInChild([&] {
        QImage loaded;
        try {
            LoadPictureFile(path, loaded);
        } catch (const BarwikiError &e) {
            if (e.message().endsWith(QStringLiteral("plik jest uszkodzony.")))
                return;
        }
        throw std::runtime_error("not refused as damaged");
    });
    QFile::remove(path);
    QVERIFY2(growth > 0, "not refused as damaged");
    QVERIFY2(LittleMoreThan(bitmapBytes, growth), qPrintable(Cost(growth, bitmapBytes)));
}

// Every valid GIF gives the pixels Qt's reader gives, laid over white, once
// its codes are checked and the screen around its first frame is painted:
// transparency, interlacing, frames smaller than the screen or reaching past
// it, animations.
void TestLoaders::gifMatchesQtReader_data()
{
    QTest::addColumn<QString>("path");
    QDirIterator it(Conformance + "gif/gif-test-suite", {"*.gif"}, QDir::Files);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    QVERIFY(files.size() >= 13);
    files << Fixtures + "one-pixel.gif" << Fixtures + "transparent-colour.gif"
          << TempPath("szersza-klatka.gif") << TempPath("ekran-bez-szerokości.gif");
    for (const QString &file : files)
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
}

void TestLoaders::gifMatchesQtReader()
{
    QFETCH(QString, path);

    QImageReader reader(path, "gif");
    const QImage argb = reader.read().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!argb.isNull());
    QImage expected(argb.size(), QImage::Format_RGB888);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *to = expected.scanLine(y);
        for (int x = 0; x < argb.width(); ++x, to += 3) {
            const int a = qAlpha(from[x]);
            const int white = 255 * (255 - a) + 127;
            to[0] = uchar((qRed(from[x]) * a + white) / 255);
            to[1] = uchar((qGreen(from[x]) * a + white) / 255);
            to[2] = uchar((qBlue(from[x]) * a + white) / 255);
        }
    }

    QImage loaded;
    LoadGifFile(path, loaded);
    QCOMPARE(loaded.size(), expected.size());
    QVERIFY(PixelBytes(loaded) == PixelBytes(expected));
    LoadPictureFile(path, KeptBuffers);
    QVERIFY(PixelBytes(KeptBuffers.Picture) == PixelBytes(expected));
}

// The loader follows the ASCII upper-cased extension; other names are
// refused with a message naming the file, and the bitmap is left alone.
void TestLoaders::extensionChoosesLoader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("handled");

    QTest::newRow(".PNG") << "kropka.PNG" << true;
    QTest::newRow(".Png") << "kropka.Png" << true;
    QTest::newRow(".BmP") << "kropka.BmP" << true;
    QTest::newRow(".gIF") << "kropka.gIF" << true;
    QTest::newRow(".jpg") << "kropka.jpg" << false;
    QTest::newRow(".png.txt") << "kropka.png.txt" << false;
    QTest::newRow("no extension") << "kropka" << false;
    QTest::newRow("dotless i is not ASCII") << "kropka.gıf" << false;
    QTest::newRow("missing .jpg") << "nie-ma.jpg" << false;
}

void TestLoaders::extensionChoosesLoader()
{
    QFETCH(QString, name);
    QFETCH(bool, handled);

    QImage bitmap(3, 2, QImage::Format_RGB888);
    bitmap.fill(Qt::green);
    const QImage before = bitmap;

    const Outcome outcome = LoadThroughExtension(TempPath(name), bitmap);
    QCOMPARE(IsPictureFileName(TempPath(name)), handled);
    if (handled) {
        QCOMPARE(outcome.error, QString());
        QCOMPARE(bitmap.size(), QSize(1, 1));
        QCOMPARE(Describe(bitmap.pixel(0, 0)), Describe(OnePixelColour));
    } else {
        QCOMPARE(outcome.error,
                 FileMessage(name, QStringLiteral("to nie jest obrazek BMP, GIF ani PNG")));
        QVERIFY(bitmap == before);
    }
}

// The test program embeds small pictures under :/named/, as the real artwork
// is: the JPEGs TESTOWY (40 x 30, left half red, right half green) and
// TESTOWYMALY (8 x 6, blue), and TESTOWYPNG, which holds PNG data.
// Opaque PNGs of up to 8 bits a sample are decoded with libpng directly; the
// bytes must be those Qt's reader gives, converted to 24 bits, for every
// colour type and bit depth, interlaced or not, and whatever bitmaps the last
// load left. A gamma chunk changes nothing: Qt's reader applies no gamma.
void TestLoaders::opaquePngMatchesQtReader_data()
{
    QTest::addColumn<int>("colourType");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("gamma");

    const QSize odd(37, 23);
    for (const bool interlaced : {false, true}) {
        const char *layout = interlaced ? "interlaced" : "plain";
        for (const int depth : {1, 2, 4, 8}) {
            QTest::addRow("grey %d-bit %s", depth, layout)
                << int(PNG_COLOR_TYPE_GRAY) << depth << interlaced << odd << 0.0;
            QTest::addRow("palette %d-bit %s", depth, layout)
                << int(PNG_COLOR_TYPE_PALETTE) << depth << interlaced << odd << 0.0;
        }
        QTest::addRow("rgb 8-bit %s", layout)
            << int(PNG_COLOR_TYPE_RGB) << 8 << interlaced << odd << 0.0;
        QTest::addRow("rgb 8-bit gamma 1.0 %s", layout)
            << int(PNG_COLOR_TYPE_RGB) << 8 << interlaced << odd << 1.0;
        QTest::addRow("palette 8-bit gamma 0.7 %s", layout)
            << int(PNG_COLOR_TYPE_PALETTE) << 8 << interlaced << odd << 0.7;
    }
    // Interlaced pictures too small for some of the seven passes.
    QTest::newRow("rgb 1 x 1 interlaced")
        << int(PNG_COLOR_TYPE_RGB) << 8 << true << QSize(1, 1) << 0.0;
    QTest::newRow("grey 1-bit 3 x 2 interlaced")
        << int(PNG_COLOR_TYPE_GRAY) << 1 << true << QSize(3, 2) << 0.0;
}

void TestLoaders::opaquePngMatchesQtReader()
{
    QFETCH(int, colourType);
    QFETCH(int, depth);
    QFETCH(bool, interlaced);
    QFETCH(QSize, size);
    QFETCH(double, gamma);

    // Samples from a small generator, so neighbouring pixels differ and every
    // sample value of the depth occurs.
    const int samples = colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    const std::size_t stride = (std::size_t(size.width()) * samples * depth + 7) / 8;
    std::vector<unsigned char> rows(stride * size.height(), 0);
    std::uint32_t state = std::uint32_t(colourType * 1000 + depth * 10 + int(interlaced));
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 16;
    };
    const int paletteSize = depth == 8 ? 200 : 1 << depth;
    const unsigned sampleMask = (1u << depth) - 1;
    for (int y = 0; y < size.height(); ++y) {
        for (int i = 0; i < size.width() * samples; ++i) {
            unsigned value = next() & sampleMask;
            if (colourType == PNG_COLOR_TYPE_PALETTE)
                value %= unsigned(paletteSize);
            const std::size_t bit = std::size_t(i) * depth;
            rows[y * stride + bit / 8] |= (value << (8 - depth - bit % 8)) & 0xff;
        }
    }
    std::vector<png_color> palette(paletteSize);
    for (png_color &colour : palette)
        colour = {png_byte(next()), png_byte(next()), png_byte(next())};

    const QString path = TempPath(QStringLiteral("wygenerowany.png"));
    const PngToWrite picture{size.width(), size.height(), colourType, depth, interlaced,
                             colourType == PNG_COLOR_TYPE_PALETTE ? palette.data() : nullptr,
                             paletteSize, gamma, rows.data(), stride};
    QVERIFY(WritePng(QFile::encodeName(path).constData(), &picture));

    QImageReader reader(path, "png");
    const QImage expected = reader.read().convertToFormat(QImage::Format_RGB888);
    QCOMPARE(expected.size(), size);

    QImage loaded;
    LoadPngFile(path, loaded);
    QCOMPARE(loaded.format(), QImage::Format_RGB888);
    QCOMPARE(loaded.size(), size);
    QVERIFY(PixelBytes(loaded) == PixelBytes(expected));

    LoadPictureFile(path, KeptBuffers);
    QCOMPARE(KeptBuffers.Picture.size(), size);
    QVERIFY(PixelBytes(KeptBuffers.Picture) == PixelBytes(expected));
}

void TestLoaders::resourceLookupIgnoresCase_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"TESTOWY", "testowy", "Testowy", "tEsToWy"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestLoaders::resourceLookupIgnoresCase()
{
    QFETCH(QString, name);

    QImage bitmap;
    LoadResourceImage(name, bitmap);
    QCOMPARE(bitmap.format(), QImage::Format_RGB888);
    QCOMPARE(bitmap.size(), QSize(40, 30));
    // JPEG leaves flat colours a few steps off.
    QVERIFY2(Near(bitmap.pixel(5, 15), qRgb(200, 50, 50), 6), qPrintable(Describe(bitmap.pixel(5, 15))));
    QVERIFY2(Near(bitmap.pixel(34, 15), qRgb(50, 160, 60), 6), qPrintable(Describe(bitmap.pixel(34, 15))));
}

void TestLoaders::missingResource_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown") << "Xyz";
    QTest::newRow("empty") << "";
    QTest::newRow("with extension") << "Testowy.jpg";
    QTest::newRow("path") << "../named/TESTOWY";
}

void TestLoaders::missingResource()
{
    QFETCH(QString, name);

    QImage bitmap;
    try {
        LoadResourceImage(name, bitmap);
        QFAIL("loaded");
    } catch (const BarwikiError &e) {
        QCOMPARE(e.message(), QStringLiteral("Brak wbudowanego obrazka „%1”.").arg(name));
    }
}

// Artwork is JPEG and read only as JPEG.
void TestLoaders::resourceOfAnotherFormat()
{
    QImage bitmap;
    try {
        LoadResourceImage(QStringLiteral("TestowyPng"), bitmap);
        QFAIL("loaded");
    } catch (const BarwikiError &e) {
        QCOMPARE(e.message(), QStringLiteral("Nie można wczytać wbudowanego obrazka „TestowyPng”: "
                                             "obrazek jest uszkodzony."));
    }
}

// One bitmap filled twice holds exactly the second picture, whatever the
// first was (start-up fills one bitmap with a swatch image, then with the
// start picture).
void TestLoaders::secondLoadReplacesFirst_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("large then small artwork") << "TESTOWY" << "TESTOWYMALY";
    QTest::newRow("small then large artwork") << "TESTOWYMALY" << "TESTOWY";
    QTest::newRow("artwork then file") << "TESTOWY" << Fixtures + "alpha.png";
    QTest::newRow("file then artwork") << Fixtures + "bmp-depth-24.bmp" << "TESTOWYMALY";
    QTest::newRow("bmp then transparent gif")
        << Fixtures + "bmp-depth-24.bmp" << Fixtures + "transparent-colour.gif";
}

void TestLoaders::secondLoadReplacesFirst()
{
    QFETCH(QString, first);
    QFETCH(QString, second);

    // A path goes to the file loaders, a bare name to the artwork.
    const auto load = [](const QString &source, QImage &bitmap) {
        if (source.contains(u'/'))
            LoadPictureFile(source, bitmap);
        else
            LoadResourceImage(source, bitmap);
    };

    QImage alone;
    load(second, alone);
    QImage bitmap;
    load(first, bitmap);
    QVERIFY(bitmap != alone);
    load(second, bitmap);
    QCOMPARE(bitmap.size(), alone.size());
    QVERIFY(bitmap == alone);
}

// The browser decodes a page's pictures one after another into the bitmap the
// picture before left. Every file, whatever came before it, must give exactly
// what it gives loaded alone into fresh memory, and the same every time:
// pixels a decoder leaves alone would show the picture before (transparent
// areas of 16-bit PNGs with a transparent colour once did), and a reused
// bitmap must not keep an earlier picture's colour space. The files go
// through one set of buffers twice, in name order (each PngSuite file after
// others of its 32 x 32 size) and backwards.
void TestLoaders::reusedBitmapsGiveLoneBytes_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::newRow("in name order") << false;
    QTest::newRow("backwards") << true;
}

void TestLoaders::reusedBitmapsGiveLoneBytes()
{
    QFETCH(bool, backwards);

    QStringList files = AllTestPictures();
    QVERIFY(files.size() > 590);
    if (backwards)
        std::reverse(files.begin(), files.end());

    QHash<QString, LoadResult> alone;
    for (const QString &path : files) {
        alone.insert(path, ResultOf([&]() -> QImage {
                         QImage bitmap;
                         LoadPictureFile(path, bitmap);
                         return bitmap;
                     }));
    }
    int loaded = 0;
    for (int round = 0; round < 2; ++round) {
        PictureBuffers buffers;
        for (const QString &path : files) {
            const LoadResult reused = ResultOf([&]() -> const QImage & {
                LoadPictureFile(path, buffers);
                return buffers.Picture;
            });
            QVERIFY2(reused == alone.value(path),
                     qPrintable(QDir(DataDir).relativeFilePath(path)));
            loaded += reused.error.isEmpty();
        }
    }
    // Many of them are pictures; most of the fuzzers' GIFs are refused.
    QVERIFY(loaded > files.size() / 2);

    // The same file loaded again in fresh memory gives the same bytes.
    for (const char *name : {"tbbn2c16.png", "tbgn2c16.png"}) {
        const QString path = Conformance + "pngsuite/" + name;
        QImage again;
        LoadPictureFile(path, again);
        QVERIFY2(PixelBytes(again) == alone.value(path).bytes, name);
    }
}

QTEST_GUILESS_MAIN(TestLoaders)
#include "tst_loaders.moc"
