// The canvas fill beside OpenCV's cv::floodFill (exact colour, 4-connected) on
// the same pixels: a large white canvas crossed by a few lines, and a canvas
// of line art (circles, stars, a grid of closed shapes). Each fill starts from
// a fresh copy of the same picture; the copying is not timed. The time of a
// fill is the thread's CPU time around it, so that other work on the machine
// does not count. After the runs the ratio ours / OpenCV is printed for each
// picture.

#include "colouring/FloodFill.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <time.h>
#include <unistd.h>

namespace {

constexpr Colour Fill = ColourFromRgb(153, 205, 255);

struct Scene
{
    QImage Picture; // Format_RGB888
    QPoint Seed;
};

QImage ToCanvas(const QImage &drawn)
{
    return drawn.convertToFormat(QImage::Format_RGB888);
}

// 4000 x 3000 white with a few black lines that close nothing off: a comb of
// long horizontal lines turns the fill into one wide serpentine, and short
// strokes here and there leave holes in it. The fill covers almost all of it.
Scene LargeCanvas()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 0));
    for (int k = 0; k < 4; ++k) {
        const int y = 600 * (k + 1);
        if (k % 2 == 0)
            p.drawLine(0, y, 3500, y);
        else
            p.drawLine(500, y, 3999, y);
    }
    p.drawLine(2000, 100, 2000, 500);
    p.drawLine(300, 900, 1500, 1100);
    p.drawLine(3700, 1300, 3700, 1700);
    p.drawLine(1000, 2500, 2500, 2900);
    p.end();
    return {ToCanvas(image), QPoint(10, 10)};
}

QPolygonF Star(QPointF centre, double outer, double inner, int points)
{
    QPolygonF star;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = M_PI * i / points - M_PI / 2;
        star << centre + QPointF(r * std::cos(a), r * std::sin(a));
    }
    return star;
}

// 580 x 400 line art: a grid of closed shapes (boxes, circles, stars, rings),
// a few large circles across them and a frame. The fill takes the background,
// which winds between all of them.
Scene LineArt()
{
    QImage image(580, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, 579, 399);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 9; ++col) {
            const QPointF c(35 + col * 64, 35 + row * 66);
            switch ((row + col) % 4) {
            case 0: p.drawRect(QRectF(c - QPointF(22, 22), QSizeF(44, 44))); break;
            case 1: p.drawEllipse(c, 24, 24); break;
            case 2: p.drawPolygon(Star(c, 26, 11, 5)); break;
            default:
                p.drawEllipse(c, 25, 20);
                p.drawEllipse(c, 12, 9);
                break;
            }
        }
    p.drawEllipse(QPointF(150, 200), 120, 120);
    p.drawEllipse(QPointF(430, 200), 140, 110);
    p.drawPolygon(Star(QPointF(290, 200), 180, 70, 7));
    p.end();
    return {ToCanvas(image), QPoint(3, 3)};
}

const Scene &SceneFor(int which)
{
    static const Scene large = LargeCanvas();
    static const Scene art = LineArt();
    return which == 0 ? large : art;
}

const char *SceneName(int which)
{
    return which == 0 ? "4000x3000 lines" : "580x400 line art";
}

double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void Restore(QImage &work, const QImage &start)
{
    std::memcpy(work.bits(), start.constBits(), size_t(start.sizeInBytes()));
}

// Both fills must give the same picture, or the comparison means nothing.
void CheckSameResult(const Scene &scene)
{
    QImage ours = scene.Picture.copy();
    FloodFiller filler;
    filler.Fill(ours, scene.Seed.x(), scene.Seed.y(), Fill);
    QImage theirs = scene.Picture.copy();
    cv::Mat mat(theirs.height(), theirs.width(), CV_8UC3, theirs.bits(), size_t(theirs.bytesPerLine()));
    cv::floodFill(mat, cv::Point(scene.Seed.x(), scene.Seed.y()),
                  cv::Scalar(ColourRed(Fill), ColourGreen(Fill), ColourBlue(Fill)), nullptr,
                  cv::Scalar(), cv::Scalar(), 4);
    if (ours != theirs) {
        std::fprintf(stderr, "bench_fill: the two fills differ\n");
        std::abort();
    }
}

void BM_Ours(benchmark::State &state)
{
    const Scene &scene = SceneFor(int(state.range(0)));
    CheckSameResult(scene);
    QImage work = scene.Picture.copy();
    FloodFiller filler; // work memory kept from fill to fill, as on the canvas
    std::int64_t pixels = 0;
    for (auto _ : state) {
        Restore(work, scene.Picture);
        const double start = ThreadSeconds();
        pixels = filler.Fill(work, scene.Seed.x(), scene.Seed.y(), Fill);
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.SetLabel(SceneName(int(state.range(0))));
    state.counters["Mpixel"] = benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}

void BM_OpenCV(benchmark::State &state)
{
    const Scene &scene = SceneFor(int(state.range(0)));
    QImage work = scene.Picture.copy();
    cv::Mat mat(work.height(), work.width(), CV_8UC3, work.bits(), size_t(work.bytesPerLine()));
    const cv::Scalar colour(ColourRed(Fill), ColourGreen(Fill), ColourBlue(Fill));
    int pixels = 0;
    for (auto _ : state) {
        Restore(work, scene.Picture);
        const double start = ThreadSeconds();
        pixels = cv::floodFill(mat, cv::Point(scene.Seed.x(), scene.Seed.y()), colour, nullptr,
                               cv::Scalar(), cv::Scalar(), 4);
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.SetLabel(SceneName(int(state.range(0))));
    state.counters["Mpixel"] = benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Ours)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCV)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps each run's time per fill for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, so a saved log stays plain text.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            Times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void PrintRatios() const
    {
        for (int which = 0; which < 2; ++which) {
            const std::string arg = which == 0 ? "/0" : "/1";
            // With repetitions the median stands for the run.
            auto time = [this, &arg](const std::string &name) {
                const std::string key = name + arg + "/manual_time";
                auto found = Times.find(key + "_median");
                if (found == Times.end())
                    found = Times.find(key);
                return found == Times.end() ? 0.0 : found->second;
            };
            const double ours = time("BM_Ours");
            const double theirs = time("BM_OpenCV");
            if (ours > 0 && theirs > 0)
                std::printf("%-18s ours / OpenCV = %.2f\n", SceneName(which), ours / theirs);
        }
    }

private:
    std::map<std::string, double> Times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (const char *dir = std::getenv("BENCH_FILL_SAVE")) {
        // A look at what is filled: the two pictures after our fill.
        for (int which = 0; which < 2; ++which) {
            const Scene &scene = SceneFor(which);
            QImage filled = scene.Picture.copy();
            FloodFiller filler;
            const long long n = filler.Fill(filled, scene.Seed.x(), scene.Seed.y(), Fill);
            filled.save(QString::fromLocal8Bit(dir) + QStringLiteral("/fill%1.png").arg(which));
            std::printf("%-18s %lld of %lld pixels filled\n", SceneName(which), n,
                        (long long)scene.Picture.width() * scene.Picture.height());
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
