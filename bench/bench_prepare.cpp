// Preparing parents' pictures: an A4 page of line art scanned at 300 dpi
// (2480 x 3508: grey as PNG and as JPEG, and in colour on yellowish paper as
// a scanner saves it by default, JPEG) made into a colouring page, and a
// ten-page PDF of line drawings made into ten pages, from the file on disk to
// the pages in memory. The JPEG scan also as --add prepares it, in the
// worker process, and the worker's start on its own. The scan's steps are
// timed on their own too: decoding the file, and preparing the decoded
// picture.
//
// The pictures are the sample library's own drawings, made into files the way
// the preparing test makes them. Besides, the whole way a parent's picture
// goes (its sheet found, its light evened out, its colours traced, the page
// judged) on the decoded scan, and on the preparing test's real pictures: a
// printed page photographed on a table, a coloured cartoon, a photo, and a
// PDF of a cartoon and a page of text.

#include "common/BarwikiError.h"
#include "imaging/ImageLoaders.h"
#include "preparing/PageWorker.h"
#include "preparing/PrepareFile.h"
#include "preparing/PreparePage.h"
#include "tests/preparing/PageTestSet.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const QString Drawings = QStringLiteral(BARWIKI_SAMPLE_DRAWINGS);

// The ten drawings of the PDF; the first is also the scanned page.
const char *const DrawingNames[] = {
    "Zwierzęta/kotek.svg", "Bajki/zamek.svg",      "Morze/ośmiornica.svg", "Ogród/domek.svg",
    "Pojazdy/rower.svg",   "Zwierzęta/żyrafa.svg", "Morze/krab.svg",       "Bajki/smok.svg",
    "Pojazdy/pociąg.svg",  "Ogród/słonecznik.svg",
};

struct Files
{
    QTemporaryDir Dir;
    QString ScanPng, ScanJpeg, ColourScanJpeg, Pdf, Garbage;
    QImage Scan;
};

Files *TheFiles = nullptr;

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

void MakeFiles()
{
    TheFiles = new Files;
    std::vector<std::unique_ptr<QSvgRenderer>> drawings;
    std::vector<QSvgRenderer *> pages;
    for (const char *name : DrawingNames) {
        drawings.push_back(std::make_unique<QSvgRenderer>(Drawings + QString::fromUtf8(name)));
        if (!drawings.back()->isValid()) {
            std::fprintf(stderr, "cannot read %s\n", name);
            std::exit(1);
        }
        pages.push_back(drawings.back().get());
    }
    TheFiles->Scan = PageTestSet::Scan(*pages[0], QSize(2480, 3508), 1);
    TheFiles->ScanPng = TheFiles->Dir.filePath(QStringLiteral("skan.png"));
    TheFiles->ScanJpeg = TheFiles->Dir.filePath(QStringLiteral("skan.jpg"));
    TheFiles->ColourScanJpeg = TheFiles->Dir.filePath(QStringLiteral("skan kolorowy.jpg"));
    TheFiles->Pdf = TheFiles->Dir.filePath(QStringLiteral("kolorowanka.pdf"));
    Write(TheFiles->ScanPng, PageTestSet::Encode(TheFiles->Scan, "png"));
    Write(TheFiles->ScanJpeg, PageTestSet::Encode(TheFiles->Scan, "jpeg", 85));
    QImage colour = TheFiles->Scan.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < colour.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(colour.scanLine(y));
        for (int x = 0; x < colour.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgb(std::min(255, g + 6), g, g * 9 / 10);
        }
    }
    Write(TheFiles->ColourScanJpeg, PageTestSet::Encode(colour, "jpeg", 85));
    Write(TheFiles->Pdf, PageTestSet::Pdf(pages));
    TheFiles->Garbage = TheFiles->Dir.filePath(QStringLiteral("tekst.jpg"));
    Write(TheFiles->Garbage, "To nie jest obrazek.");
}

void PrepareWhole(benchmark::State &state, const QString &path, std::size_t pages)
{
    for (auto _ : state) {
        const std::vector<PreparedPage> prepared = PrepareFile(path);
        if (prepared.size() != pages)
            state.SkipWithError("wrong number of pages");
        benchmark::DoNotOptimize(prepared.data());
    }
}

// The same scan through the worker process, as --add prepares it: the
// difference from BM_ScanJpeg is what the worker's start and the pages'
// way back cost.
void BM_ScanJpegInWorker(benchmark::State &state)
{
    for (auto _ : state) {
        const std::vector<PreparedPage> prepared = PrepareAddedFile(TheFiles->ScanJpeg);
        if (prepared.size() != 1)
            state.SkipWithError("wrong number of pages");
        benchmark::DoNotOptimize(prepared.data());
    }
}

// The worker alone: started, locked down, and ended on a file it refuses at
// once.
void BM_WorkerStart(benchmark::State &state)
{
    for (auto _ : state) {
        try {
            (void)PrepareAddedFile(TheFiles->Garbage);
            state.SkipWithError("garbage prepared");
        } catch (const BarwikiError &) {
        }
    }
}

void BM_ScanPng(benchmark::State &state)
{
    PrepareWhole(state, TheFiles->ScanPng, 1);
}

void BM_ScanJpeg(benchmark::State &state)
{
    PrepareWhole(state, TheFiles->ScanJpeg, 1);
}

void BM_ColourScanJpeg(benchmark::State &state)
{
    PrepareWhole(state, TheFiles->ColourScanJpeg, 1);
}

void BM_TenPagePdf(benchmark::State &state)
{
    PrepareWhole(state, TheFiles->Pdf, 10);
}

// The steps of the PNG scan.
void BM_ScanPngDecode(benchmark::State &state)
{
    for (auto _ : state) {
        QImage picture;
        LoadPngFile(TheFiles->ScanPng, picture);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

void BM_ScanJpegDecode(benchmark::State &state)
{
    for (auto _ : state) {
        QImageReader reader(TheFiles->ScanJpeg);
        const QImage picture = reader.read();
        benchmark::DoNotOptimize(picture.constBits());
    }
}

void BM_ScanPreparePage(benchmark::State &state)
{
    QImage picture;
    LoadPngFile(TheFiles->ScanPng, picture);
    for (auto _ : state) {
        const std::optional<QImage> page = PreparePage(picture);
        benchmark::DoNotOptimize(page->constBits());
    }
}

// The decoded scan the whole way a parent's picture goes.
void BM_ScanColouringPage(benchmark::State &state)
{
    QImage picture;
    LoadPngFile(TheFiles->ScanPng, picture);
    for (auto _ : state) {
        const PageOutcome outcome = PrepareColouringPage(picture, PictureSource::Raster);
        if (!outcome.Page)
            state.SkipWithError("no page");
        benchmark::DoNotOptimize(outcome.Page->constBits());
    }
}

void PrepareReal(benchmark::State &state, const char *name, std::size_t pages)
{
    PrepareWhole(state, QStringLiteral(BARWIKI_REAL_PICTURES) + QString::fromUtf8(name), pages);
}

void BM_RealTablePhoto(benchmark::State &state) { PrepareReal(state, "table.jpg", 1); }
void BM_RealCartoon(benchmark::State &state) { PrepareReal(state, "grey-cat.png", 1); }
void BM_RealPhoto(benchmark::State &state) { PrepareReal(state, "photo-lighthouse.jpg", 1); }
void BM_RealDrawingAndTextPdf(benchmark::State &state) { PrepareReal(state, "drawing-and-text.pdf", 1); }

BENCHMARK(BM_ScanPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanJpegInWorker)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkerStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourScanJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenPagePdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPngDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanJpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPreparePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanColouringPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealTablePhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealCartoon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealDrawingAndTextPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Drawing the SVG sources needs fonts; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The worker is the built program.
    if (qEnvironmentVariableIsEmpty("BARWIKI_PREPARE_WORKER"))
        qputenv("BARWIKI_PREPARE_WORKER", BARWIKI_PROGRAM);
    QGuiApplication app(argc, argv);
    MakeFiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete TheFiles;
    return 0;
}
