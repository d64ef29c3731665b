// One page of the thumbnail browser, end to end: nine A4 pages of line art
// scanned at 300 dpi (2480 x 3508, 24-bit PNG) loaded, shrunk to 146 x 97 and
// drawn on the field. The page is timed the way the browser draws it (decode
// memory kept from picture to picture, pictures shared among threads) and the
// plain way (every picture loaded into fresh memory, one after the other);
// the steps of one picture are timed on their own to show where the time goes.

#include "artwork/ArtworkNames.h"
#include "imaging/ImageLoaders.h"
#include "imaging/Resampler.h"
#include "library/PictureLibrary.h"
#include "library/ThumbnailField.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int PageWidth = 2480;
constexpr int PageHeight = 3508;
constexpr int Pictures = 9;

// Black outlines on white, without anti-aliasing, the way a thresholded
// scan of a colouring page looks: a frame, rings, boxes and strokes placed by
// a fixed linear congruential sequence, different for every page.
QImage LineArt(std::uint32_t seed)
{
    QImage page(PageWidth, PageHeight, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setPen(QPen(Qt::black, 9));
    std::uint32_t state = seed;
    auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % std::uint32_t(range));
    };
    p.drawRect(40, 40, PageWidth - 80, PageHeight - 80);
    for (int k = 0; k < 120; ++k) {
        const int x = next(PageWidth), y = next(PageHeight), size = 60 + next(500);
        switch (k % 3) {
        case 0:
            p.drawEllipse(QPoint(x, y), size, size * 2 / 3);
            break;
        case 1:
            p.drawRect(x - size / 2, y - size / 3, size, size * 2 / 3);
            break;
        default:
            p.drawLine(x, y, x + next(800) - 400, y + next(800) - 400);
            break;
        }
    }
    return page;
}

// The nine pictures in a picture folder of a temporary program folder, made
// once for all benchmarks.
struct Fixture
{
    QTemporaryDir Dir;
    ProgramState State;
    QImage Card;

    Fixture()
    {
        State.ExeDir = Dir.path() + QLatin1Char('/');
        const QString folder = State.ExeDir + QStringLiteral("Obrazki/Strony/");
        QDir().mkpath(folder);
        for (int n = 1; n <= Pictures; ++n) {
            const QString path = folder + QStringLiteral("strona%1.png").arg(n);
            if (!LineArt(std::uint32_t(n) * 7919u).save(path, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                std::exit(1);
            }
        }
        ScanLibrary(State);
        State.CurrentFolder = 1;
        ReadFileList(State, State.FolderList.value(0));
        LoadResourceImage(QString::fromLatin1(ArtworkNames::PodMiniature), Card);
    }

    QString Path(int index) const { return PictureFilePath(State, index + 1); }
};

Fixture &Pages()
{
    static Fixture fixture;
    return fixture;
}

// The page as the browser draws it, on 1, 2 or 3 threads. Nine pictures on
// two threads leave one thread idle for the last picture; three share them
// evenly, but on two cores only by taking turns.
void BM_Page(benchmark::State &state)
{
    Fixture &f = Pages();
    QImage field = NewThumbnailField();
    for (auto _ : state) {
        ClearThumbnailArea(field);
        const PageDrawing page = DrawPage(field, f.Card, f.State, 0, int(state.range(0)));
        benchmark::DoNotOptimize(page.Cells.data());
        if (!page.ErrorMessage().isEmpty())
            state.SkipWithError(qPrintable(page.ErrorMessage()));
    }
}
BENCHMARK(BM_Page)->ArgName("threads")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page one picture after another, each loaded into fresh memory.
void BM_PagePlain(benchmark::State &state)
{
    Fixture &f = Pages();
    QImage field = NewThumbnailField();
    for (auto _ : state) {
        ClearThumbnailArea(field);
        for (int j = 0; j < Pictures; ++j) {
            QImage picture, thumbnail;
            LoadPictureFile(f.Path(j), picture);
            ResampleTo(ThumbnailWidth, ThumbnailHeight, ThumbnailFilter, ThumbnailSupport, picture,
                       thumbnail);
            DrawThumbnail(field, QPoint((j / 3) * 165 + 3, (j % 3) * 110 + 3), f.Card, thumbnail);
        }
    }
}
BENCHMARK(BM_PagePlain)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- The steps of one picture, going round the nine files.

// Loading into fresh memory: read, decode to 32 bits, convert to 24 bits.
void BM_LoadFresh(benchmark::State &state)
{
    Fixture &f = Pages();
    int j = 0;
    for (auto _ : state) {
        QImage picture;
        LoadPictureFile(f.Path(j++ % Pictures), picture);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_LoadFresh)->Unit(benchmark::kMillisecond);

// Loading into the memory of the picture before.
void BM_LoadReused(benchmark::State &state)
{
    Fixture &f = Pages();
    PictureBuffers buffers;
    int j = 0;
    for (auto _ : state) {
        LoadPictureFile(f.Path(j++ % Pictures), buffers);
        benchmark::DoNotOptimize(buffers.Picture.constBits());
    }
}
BENCHMARK(BM_LoadReused)->Unit(benchmark::kMillisecond);

// Qt's PNG decoder alone, from memory into a kept bitmap: the floor of a load.
void BM_DecodeOnly(benchmark::State &state)
{
    Fixture &f = Pages();
    std::vector<QByteArray> files;
    for (int j = 0; j < Pictures; ++j) {
        QFile file(f.Path(j));
        file.open(QIODevice::ReadOnly);
        files.push_back(file.readAll());
    }
    QImage decoded;
    int j = 0;
    for (auto _ : state) {
        QBuffer buffer(&files[std::size_t(j++ % Pictures)]);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        reader.read(&decoded);
        benchmark::DoNotOptimize(decoded.constBits());
    }
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

// The shrinking of one loaded page to a thumbnail.
void BM_Shrink(benchmark::State &state)
{
    Fixture &f = Pages();
    QImage picture, thumbnail;
    LoadPictureFile(f.Path(0), picture);
    for (auto _ : state) {
        ResampleTo(ThumbnailWidth, ThumbnailHeight, ThumbnailFilter, ThumbnailSupport, picture,
                   thumbnail);
        benchmark::DoNotOptimize(thumbnail.constBits());
    }
}
BENCHMARK(BM_Shrink)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt finds its image plugins (the card is a JPEG) through the
    // application object; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Pages();   // the pictures are written before any timing starts
    std::printf("page: %d PNG pictures of %d x %d, %lld bytes in all\n", Pictures, PageWidth,
                PageHeight, [] {
                    qint64 total = 0;
                    for (int j = 0; j < Pictures; ++j)
                        total += QFile(Pages().Path(j)).size();
                    return static_cast<long long>(total);
                }());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
