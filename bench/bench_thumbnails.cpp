// One page of the thumbnail browser, end to end: nine A4 pages of line art
// scanned at 300 dpi (2480 x 3508, 24-bit PNG) loaded, shrunk to 146 x 97 and
// drawn on the field. The page is timed the way the browser draws it, cell by
// cell as the cells come: with no thumbnail kept yet (the cache emptied before
// every page, the thumbnails written to it as they are made), with all nine
// kept, and until the first cell is on the field. Beside these, the page drawn
// all at once after all pictures were made, as the browser did before the
// cache, and the plain way (every picture loaded into fresh memory, one after
// the other); the steps of one picture are timed on their own to show where
// the time goes. At the end the targets are printed as ratios of this run:
// kept page / page with nothing kept, first cell / page with nothing kept,
// page with nothing kept / page all at once.

#include "browser/ThumbnailCache.h"
#include "browser/ThumbnailField.h"
#include "browser/ThumbnailPage.h"
#include "imaging/BitmapCopy.h"
#include "imaging/ImageLoaders.h"
#include "imaging/LoadBudget.h"
#include "imaging/Resampler.h"
#include "layout/ArtworkNames.h"
#include "layout/Layout.h"
#include "library/PictureLibrary.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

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

    // A thumbnail cache of its own, beside the pictures.
    QString CacheFolder() const { return Dir.path() + QStringLiteral("/cache/miniatury"); }
    std::shared_ptr<ThumbnailCache> EmptyCache() const
    {
        QDir(CacheFolder()).removeRecursively();
        return std::make_shared<ThumbnailCache>(CacheFolder());
    }
};

Fixture &Pages()
{
    static Fixture fixture;
    return fixture;
}

// The page as the browser drew it before pages came as they are made and
// before the cache: every picture loaded and shrunk on `threads` threads
// within the page's memory budget, the threads joined, then all nine cells
// drawn at once. Kept here as the measure
// the progressive page must not be slower than.
void DrawPageAllAtOnce(QImage &field, const QImage &card, const ProgramState &state, int threads)
{
    const int count = std::min<int>(int(state.FileList.size()), CellsPerPage);
    std::vector<QString> paths(static_cast<std::size_t>(count));
    std::vector<QImage> thumbnails(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j)
        paths[std::size_t(j)] = PictureFilePath(state, j + 1);
    std::atomic<int> next{0};
    LoadBudget budget(PageLoadBudget);
    auto work = [&] {
        PictureBuffers buffers;
        LoadShare share(budget);
        for (int j = next++; j < count; j = next++) {
            const QString &path = paths[std::size_t(j)];
            share.Reserve(PictureLoadBytes(path), [&buffers] { buffers = PictureBuffers(); });
            MakeThumbnail(path, thumbnails[std::size_t(j)], buffers);
            share.ShrinkTo(buffers.Picture.sizeInBytes());
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::clamp(threads, 1, count); ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
    for (int j = 0; j < count; ++j)
        DrawThumbnail(field, Layout::Browser::CellCorner(j + 1), card, thumbnails[std::size_t(j)]);
}

// On 1, 2 or 3 threads. Nine pictures on two threads leave one thread idle
// for the last picture; three share them evenly, but on two cores only by
// taking turns.
void BM_PageAllAtOnce(benchmark::State &state)
{
    Fixture &f = Pages();
    QImage field = NewThumbnailField();
    for (auto _ : state) {
        ClearThumbnailArea(field);
        DrawPageAllAtOnce(field, f.Card, f.State, int(state.range(0)));
        benchmark::DoNotOptimize(field.constBits());
    }
}
BENCHMARK(BM_PageAllAtOnce)->ArgName("threads")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page drawn as it comes, with nothing kept: the cache is emptied before
// every page and filled by it. Timed until the last cell is on the field; the
// thumbnails still being written after that are waited for untimed.
void BM_PageUncached(benchmark::State &state)
{
    Fixture &f = Pages();
    QImage field = NewThumbnailField();
    ThumbnailPage page(field);
    for (auto _ : state) {
        state.PauseTiming();
        page.WaitForThreads();
        page.SetCache(f.EmptyCache());
        ClearThumbnailArea(field);
        state.ResumeTiming();
        page.Start(f.Card, f.State, 0, int(state.range(0)));
        page.Wait();
        if (!page.Drawing().ErrorMessage().isEmpty())
            state.SkipWithError(qPrintable(page.Drawing().ErrorMessage()));
    }
    page.WaitForThreads();
}
BENCHMARK(BM_PageUncached)->ArgName("threads")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same page with its nine thumbnails kept: no picture is opened.
void BM_PageCached(benchmark::State &state)
{
    Fixture &f = Pages();
    QImage field = NewThumbnailField();
    ThumbnailPage page(field);
    page.SetCache(f.EmptyCache());
    page.Start(f.Card, f.State, 0, int(state.range(0)));
    page.Wait();
    page.WaitForThreads();
    for (auto _ : state) {
        ClearThumbnailArea(field);
        page.Start(f.Card, f.State, 0, int(state.range(0)));
        if (page.Coming() || page.PicturesBegun() != Pictures)
            state.SkipWithError("the page was not drawn from the cache");
    }
}
BENCHMARK(BM_PageCached)->ArgName("threads")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// With nothing kept, the time until the first cell is on the field; the rest
// of the page is cancelled untimed.
void BM_FirstCell(benchmark::State &state)
{
    Fixture &f = Pages();
    QImage field = NewThumbnailField();
    ThumbnailPage page(field);
    for (auto _ : state) {
        state.PauseTiming();
        page.WaitForThreads();
        page.SetCache(f.EmptyCache());
        ClearThumbnailArea(field);
        state.ResumeTiming();
        page.Start(f.Card, f.State, 0, int(state.range(0)));
        page.DrawNext();
        if (page.Drawing().Cells.size() < 1 || !page.Drawing().Cells[0].Drawn)
            state.SkipWithError("the first cell was not drawn");
        state.PauseTiming();
        page.Cancel();
        state.ResumeTiming();
    }
    page.WaitForThreads();
}
BENCHMARK(BM_FirstCell)->ArgName("threads")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The targets, as ratios of times taken in one run: the four ways of drawing
// the page are taken in turn, round after round, so that whatever else the
// machine is doing weighs on all of them alike, and the median of each is
// compared.
double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void PrintTargets(int threads, int rounds)
{
    Fixture &f = Pages();
    QImage field = NewThumbnailField();
    ThumbnailPage page(field);
    std::vector<double> before, uncached, cached, first;
    auto milliseconds = [](auto from) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    };
    for (int round = 0; round < rounds; ++round) {
        ClearThumbnailArea(field);
        auto start = std::chrono::steady_clock::now();
        DrawPageAllAtOnce(field, f.Card, f.State, threads);
        before.push_back(milliseconds(start));

        page.WaitForThreads();
        page.SetCache(f.EmptyCache());
        ClearThumbnailArea(field);
        start = std::chrono::steady_clock::now();
        page.Start(f.Card, f.State, 0, threads);
        page.DrawNext();
        first.push_back(milliseconds(start));
        page.Wait();
        uncached.push_back(milliseconds(start));

        page.WaitForThreads();
        ClearThumbnailArea(field);
        start = std::chrono::steady_clock::now();
        page.Start(f.Card, f.State, 0, threads);
        cached.push_back(milliseconds(start));
        if (page.Coming() || page.Drawing().Cells.size() != std::size_t(Pictures)
            || !page.Drawing().Cells.back().FromCache) {
            std::fprintf(stderr, "the page was not drawn from the cache\n");
            std::exit(1);
        }
    }
    const double b = Median(before), u = Median(uncached), c = Median(cached), l = Median(first);
    std::printf("\n%d thread%s, median of %d rounds taken in turn:\n", threads, threads == 1 ? "" : "s",
                rounds);
    std::printf("  page all at once, as before      %8.1f ms\n", b);
    std::printf("  page as it comes, nothing kept   %8.1f ms   %.3f x before (target <= 1)\n", u, u / b);
    std::printf("  first cell, nothing kept         %8.1f ms   %.3f x uncached page (target <= 0.3)\n", l,
                l / u);
    std::printf("  page with all nine kept          %8.2f ms   %.4f x uncached page (target <= 0.1)\n", c,
                c / u);
}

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
    // The browser's own number of threads, and one thread, as on a
    // single-core computer.
    std::printf("\nTargets (the browser uses %d threads here):\n", ThumbnailThreads());
    PrintTargets(ThumbnailThreads(), 7);
    if (ThumbnailThreads() != 1)
        PrintTargets(1, 5);
    return 0;
}
