// Preparing a parent's picture, two ways, chosen by the first input byte:
//
// - even: the rest is a file a parent adds, of any kind (the kind
//   is told by its content), taken the way the preparing worker takes it: an
//   open descriptor, prepared into the worker's records, which the program's
//   record reader then reads in pieces of any size. Every record must be
//   accepted, and the stream must end in pages or in a known cause. Pages
//   are 580 x 400 of pure black and white, come back unchanged through the
//   PNG they are written as, and are numbered 0 when there is only one and
//   as in the document otherwise; a refusal reads as a Polish message naming
//   the file and a known cause.
// - odd: the rest describes a picture already decoded (grey or grey with
//   opacity, its size, its pixels). The page it gives must be a page, the
//   same whichever pixel format the same greys arrive in, and there must be
//   a page exactly when there is a drawing.

#include "fuzz/FuzzCheck.h"

#include "common/BarwikiError.h"
#include "imaging/ImageLoaders.h"
#include "preparing/PrepareFile.h"
#include "preparing/PreparePage.h"
#include "preparing/PrepareWorker.h"
#include "preparing/WorkerProtocol.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

namespace {

const QString FileName = QStringLiteral("rysunek");

void CheckPage(const QImage &page)
{
    FUZZ_CHECK(page.size() == PreparedPageSize, "a page of the canvas's size");
    FUZZ_CHECK(page.format() == QImage::Format_Grayscale8, "a grey page");
    for (int y = 0; y < page.height(); ++y) {
        const uchar *line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x)
            FUZZ_CHECK(line[x] == 0 || line[x] == 255, "only black and white");
    }
}

void CheckMessage(const QString &message)
{
    static const QStringList causes{
        QStringLiteral("plik nie istnieje"),
        QStringLiteral("nie można odczytać pliku"),
        QStringLiteral("plik jest pusty"),
        QStringLiteral("plik jest uszkodzony"),
        QStringLiteral("obrazek jest za duży"),
        QStringLiteral("to nie jest obrazek BMP"),
        QStringLiteral("to nie jest obrazek GIF"),
        QStringLiteral("to nie jest obrazek PNG"),
        QStringLiteral("to nie jest obrazek ani dokument PDF"),
        QStringLiteral("nie ma na nim żadnego rysunku"),
        QStringLiteral("dokument jest chroniony hasłem"),
        QStringLiteral("dokument nie ma żadnej strony"),
        QStringLiteral("dokument ma więcej niż %1 stron").arg(MaxDocumentPages),
        QStringLiteral("dokument PDF jest uszkodzony"),
        QStringLiteral("to jest folder, a nie plik"),
        QStringLiteral("to zdjęcie, z którego nie da się zrobić obrazka do kolorowania"),
        QStringLiteral("nie ma na nim nic do pokolorowania"),
        QStringLiteral("w dokumencie nie ma żadnej strony do kolorowania (same puste strony albo tekst)"),
    };
    const QString prefix = QStringLiteral("Nie można wczytać obrazka „%1”: ").arg(FileName);
    FUZZ_CHECK(message.startsWith(prefix) && message.endsWith(u'.'), "message names the file");
    FUZZ_CHECK(causes.contains(message.mid(prefix.size()).chopped(1)), "a known Polish cause");
}

// Pieces the record stream is read in: a byte at a time, odd sizes, and a
// pipe's worth, as the worker's output may arrive.
constexpr qsizetype PieceSizes[] = {1, 7, 4096, 65536, 1 << 20};

// Reads a record stream as the program does; returns false once the reader
// refuses it.
bool ReadRecords(WorkerProtocol::RecordReader &reader, const QByteArray &stream, qsizetype piece)
{
    WorkerProtocol::RecordReader::Event event;
    for (qsizetype at = 0; at < stream.size(); at += piece)
        if (!reader.Feed(stream.mid(at, piece), event))
            return false;
    return true;
}

void CheckPages(const std::vector<PreparedPage> &pages)
{
    FUZZ_CHECK(pages.size() <= std::size_t(MaxDocumentPages), "no more pages than allowed");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        CheckPage(pages[i].Page);
        FUZZ_CHECK(i == 0 || pages[i].Number > pages[i - 1].Number, "pages in rising order");
    }
}

void PrepareAFile(const std::uint8_t *data, std::size_t size, qsizetype piece)
{
    const QString path = FuzzFolder() + FileName;
    FuzzWriteFile(path, data, size);

    // The worker's side: the file is a descriptor, and what comes of it is
    // a stream of records.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "the written file opens");
    QFile file;
    FUZZ_CHECK(file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle), "the descriptor opens");
    QByteArray stream = WorkerProtocol::ReadyRecord(0);
    SendPreparedRecords(file, [&stream](const QByteArray &record) { stream += record; });
    file.close();

    // The program's side.
    WorkerProtocol::RecordReader reader;
    FUZZ_CHECK(ReadRecords(reader, stream, piece), "the program takes every record the worker sends");
    FUZZ_CHECK(reader.IsDone(), "the stream ends");
    if (const std::optional<Cause> &cause = reader.Failure()) {
        CheckMessage(PictureError(FileName, *cause).message());
        return;
    }
    const std::vector<PreparedPage> pages = reader.TakePages();
    FUZZ_CHECK(!pages.empty(), "pages or a message");
    CheckPages(pages);
    if (pages.size() == 1 && pages[0].Number == 0) {
        // One picture, or a document of one page.
    } else {
        for (const PreparedPage &page : pages)
            FUZZ_CHECK(page.Number >= 1 && page.Number <= MaxDocumentPages,
                       "pages numbered as in the document");
    }
    const QString pngPath = FuzzFolder() + QStringLiteral("strona.png");
    for (const PreparedPage &page : pages) {
        const QByteArray png = EncodePagePng(page.Page);
        FUZZ_CHECK(!png.isEmpty(), "the page encodes");
        FuzzWriteFile(pngPath, reinterpret_cast<const std::uint8_t *>(png.constData()),
                      std::size_t(png.size()));
        QImage loaded;
        LoadPngFile(pngPath, loaded);
        FUZZ_CHECK(loaded.convertToFormat(QImage::Format_Grayscale8) == page.Page,
                   "the written page reads back the same");
    }
}

// The largest decoded picture made here: enough for every step of the
// preparing to matter, small enough for many runs a second.
constexpr int MaxSide = 640;

void PrepareAPicture(const std::uint8_t *data, std::size_t size)
{
    if (size < 5)
        return;
    const int width = 1 + ((data[1] << 8) | data[2]) % MaxSide;
    const int height = 1 + ((data[3] << 8) | data[4]) % MaxSide;
    const bool transparent = data[0] & 2;
    const std::uint8_t *pixels = data + 5;
    const std::size_t count = size - 5;

    // The pixels repeat to fill the picture: a grey level each, or grey and
    // opacity for a transparent one. No pixels: a white picture.
    const int step = transparent ? 2 : 1;
    QImage grey(width, height, QImage::Format_Grayscale8);
    QImage argb(width, height, QImage::Format_ARGB32);
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
        uchar *g = grey.scanLine(y);
        auto *a = reinterpret_cast<QRgb *>(argb.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int level = 255, alpha = 255;
            if (count >= std::size_t(step)) {
                level = pixels[at % count];
                if (transparent)
                    alpha = pixels[(at + 1) % count];
                at += std::size_t(step);
            }
            g[x] = uchar(level);
            a[x] = qRgba(level, level, level, alpha);
        }
    }

    if (transparent) {
        // Over white, as the preparing lays it: the same as the grey picture
        // of the blended levels.
        const std::optional<QImage> page = PreparePage(argb);
        const QRect bounds = DrawingBounds(argb);
        FUZZ_CHECK(bool(page) == !bounds.isNull(), "a page exactly when there is a drawing");
        FUZZ_CHECK(bounds.isNull() || argb.rect().contains(bounds), "the drawing inside the picture");
        if (page)
            CheckPage(*page);
        return;
    }

    const std::optional<QImage> page = PreparePage(grey);
    const QRect bounds = DrawingBounds(grey);
    FUZZ_CHECK(bool(page) == !bounds.isNull(), "a page exactly when there is a drawing");
    FUZZ_CHECK(bounds.isNull() || grey.rect().contains(bounds), "the drawing inside the picture");
    if (page)
        CheckPage(*page);
    // The same greys as a 24-bit, 32-bit or opaque ARGB picture (one of
    // them a run: each costs a whole page's work).
    static constexpr QImage::Format formats[] = {QImage::Format_RGB888, QImage::Format_RGB32,
                                                 QImage::Format_ARGB32};
    const std::optional<QImage> again = PreparePage(grey.convertToFormat(formats[(data[0] >> 2) % 3]));
    FUZZ_CHECK(bool(again) == bool(page) && (!page || *again == *page),
               "the same page from every pixel format");
}

// Fonts, Poppler and the image-format plugins keep caches made at their first
// use; made here, before the runs, they are not taken for leaks of one run.
void WarmUp()
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.drawRect(8, 8, 40, 30);
        painter.drawText(QPointF(10, 30), QStringLiteral("Aż"));
    }
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawImage(QRect(0, 0, 2000, 1500), picture);
        painter.drawText(QPointF(100, 100), QStringLiteral("Aż"));
    }
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 30\">"
                           "<rect x=\"5\" y=\"5\" width=\"30\" height=\"20\" fill=\"none\" stroke=\"black\"/>"
                           "<text x=\"8\" y=\"20\">Aż</text></svg>";
    for (const char *format : {"png", "jpeg", "gif", "bmp", "webp", "tiff"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        PrepareAFile(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()), 4096);
    }
    for (const QByteArray &file : {pdf, svg})
        PrepareAFile(reinterpret_cast<const std::uint8_t *>(file.constData()), std::size_t(file.size()), 4096);
}

} // namespace

// fontconfig, which Qt asks for the fonts of SVG and PDF text, keeps some of
// what it allocates for a new font request for good; the tests suppress the
// same (tests/lsan.supp). Read by the leak checker of a sanitizer build.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Drawing SVG and PDF text needs fonts, so a GUI application, on the
    // offscreen platform: no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "barwiki-fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    WarmUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1)
        PrepareAPicture(data, size);
    else // the size of the pieces the records are read in from bits the picture way uses
        PrepareAFile(data + 1, size - 1, PieceSizes[((data[0] >> 1) & 7) % std::size(PieceSizes)]);
    return 0;
}
