// The thumbnail resize (ResampleTo to 146 x 97, Lanczos3, support 5.0) on an
// A4 page of line art scanned at 300 dpi (2480 x 3508) and on a canvas-sized
// picture (580 x 400), beside Pillow's Lanczos resize of the same pixels run in
// the same process tree. Each path of the resampler is timed too, so the gain
// of the vector passes over the plain algorithm is visible. After the runs a
// table gives ours / Pillow for both pictures.

#include "imaging/Resampler.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// Both sides shrink to this size: the same two numbers go to our resampler and, as arguments, to
// the Pillow script.
constexpr int ThumbWidth = 146;
constexpr int ThumbHeight = 97;
// Serves both as ResampleTo's filter argument and as the index into FilterTable, so the whole-call
// and the per-path runs must agree on this number.
constexpr std::uint8_t Lanczos3 = 5;
constexpr float ThumbSupport = 5.0f;

// Black outlines on white, drawn without anti-aliasing the way a scanned and
// thresholded colouring page looks: rings, rectangle frames and straight
// strokes of a fixed pen width, placed by a fixed linear congruential sequence
// so every run (and the Pillow side) sees the same pixels.
class LineArt
{
public:
    LineArt(int W, int H, int pen)
        : Image(W, H, QImage::Format_RGB888), Pen(pen)
    {
        Image.fill(Qt::white);
    }

    // Restarts the number sequence but not the picture, so a second call on the same object would
    // ink over the first drawing.
    QImage Draw(int shapes, std::uint32_t seed)
    {
        State = seed;
        const int W = Image.width();
        const int H = Image.height();
        // A frame round the page, as colouring pages have.
        Frame(Pen * 4, Pen * 4, W - Pen * 4, H - Pen * 4);
        for (int k = 0; k < shapes; ++k) {
            const int cx = Next(W), cy = Next(H);
            // Sizes follow the page width: 62 to 474 pixels on the A4 page, 14 to 109 on the 580
            // wide picture.
            const int size = W / 40 + Next(W / 6);
            switch (k % 3) {
            case 0:
                Ring(cx, cy, size);
                break;
            case 1:
                Frame(cx - size, cy - size / 2, cx + size, cy + size / 2);
                break;
            default:
                Stroke(cx, cy, cx + Next(2 * size) - size, cy + Next(2 * size) - size);
                break;
            }
        }
        return Image;
    }

private:
    // Gives 0 to range - 1. The low eight bits are dropped because they repeat with short periods
    // in a generator that wraps at 2^32, and a range below 1 counts as 1 to avoid dividing by
    // zero. With seed 7 the state becomes 1025555898, shifted 4006077, and modulo 580 that puts
    // the first centre at x = 17.
    int Next(int range)
    {
        State = State * 1664525u + 1013904223u;
        return static_cast<int>((State >> 8) % static_cast<std::uint32_t>(std::max(range, 1)));
    }

    // The clipping here lets the shapes run over the page edge without checks of their own.
    void Ink(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < Image.width() && y < Image.height())
            std::memset(Image.scanLine(y) + 3 * x, 0, 3);
    }

    // Inks the pixels whose distance from the centre is within half a pen of r: pen 8 and r 100
    // cover distances 96 to 104. The box scanned is wider by a whole pen, so the outline is not
    // cut.
    void Ring(int cx, int cy, int r)
    {
        const double half = Pen / 2.0;
        for (int y = cy - r - Pen; y <= cy + r + Pen; ++y)
            for (int x = cx - r - Pen; x <= cx + r + Pen; ++x)
                if (std::fabs(std::hypot(x - cx, y - cy) - r) <= half)
                    Ink(x, y);
    }

    // Both corners are inclusive and the pen grows inwards, unlike in Ring and Stroke, where it
    // straddles the line. Pen 3 with x0 = 12 inks columns 12, 13 and 14.
    void Frame(int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (x - x0 < Pen || x1 - x < Pen || y - y0 < Pen || y1 - y < Pen)
                    Ink(x, y);
    }

    void Stroke(int x0, int y0, int x1, int y1)
    {
        const double dx = x1 - x0, dy = y1 - y0;
        // At least 1, so a stroke whose ends coincide becomes a dot instead of dividing zero by
        // zero.
        const double length2 = std::max(dx * dx + dy * dy, 1.0);
        const double half = Pen / 2.0;
        for (int y = std::min(y0, y1) - Pen; y <= std::max(y0, y1) + Pen; ++y)
            for (int x = std::min(x0, x1) - Pen; x <= std::max(x0, x1) + Pen; ++x) {
                // Position of the nearest point on the stroke, 0 at the start and 1 at the end.
                // Clamping rounds the ends off: for a stroke from (0,0) to (10,0), the pixel
                // (12,0) gives 1.2, becomes 1, and is measured as 2 away from the end.
                const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0);
                if (std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= half)
                    Ink(x, y);
            }
    }

    QImage Image;
    int Pen;
    std::uint32_t State = 0;
};

// The label is also a key: it forms the benchmark's name and finds Pillow's time, so the labels
// must differ.
struct Picture
{
    const char *Label;
    QImage Image;
};

// Drawn at the first call and kept until the program ends, so the pointers handed to the
// registered benchmarks stay valid. CanvasPicture works the same way.
const Picture &A4Page()
{
    static const Picture picture{"A4 2480 x 3508", LineArt(2480, 3508, 8).Draw(60, 2024)};
    return picture;
}

const Picture &CanvasPicture()
{
    static const Picture picture{"580 x 400", LineArt(580, 400, 3).Draw(18, 7)};
    return picture;
}

void RunResampleTo(benchmark::State &state, const Picture *picture)
{
    QImage thumbnail;
    for (auto _ : state) {
        ResampleTo(ThumbWidth, ThumbHeight, Lanczos3, ThumbSupport, picture->Image, thumbnail);
        // constBits, unlike bits, never detaches the image, so no pixel copy slips into the
        // timing.
        benchmark::DoNotOptimize(thumbnail.constBits());
    }
}

void RunPath(benchmark::State &state, const Picture *picture, ResamplePath path)
{
    // Made once, outside the loop, so creating this bitmap is not part of the time; RunResampleTo
    // starts from a null image instead.
    QImage thumbnail(ThumbWidth, ThumbHeight, QImage::Format_RGB888);
    for (auto _ : state) {
        Resample(FilterTable[Lanczos3].Filter, picture->Image, thumbnail, ThumbSupport, path);
        benchmark::DoNotOptimize(thumbnail.constBits());
    }
}

// The console output as usual, plus the mean real time of each run in ms.
class Capture : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Aggregates and failed runs are left out, and a repeated run overwrites the one before.
        // The function name carries no "/real_time" suffix, which is why OursName can find it
        // again. Times arrive in the run's own unit: 2500 us becomes 2500 * 1000 / 1000000 = 2.5
        // ms.
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                Milliseconds[run.run_name.function_name] =
                    run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond)
                    / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Milliseconds;
};

// Used for registering and for looking the time up afterwards; the two must match exactly.
std::string OursName(const Picture &picture)
{
    return std::string("ResampleTo/") + picture.Label;
}

// Writes the pictures as raw RGB and lets Pillow time its resize of each.
QMap<QString, double> PillowMilliseconds(const std::vector<const Picture *> &pictures)
{
    // Still empty at each early return, which main shows as n/a.
    QMap<QString, double> result;
    QTemporaryDir folder;
    if (!folder.isValid())
        return result;
    // The script comes first, then six arguments per picture: file, source width and height,
    // target width and height, and a name carrying the picture's index.
    QStringList arguments{QStringLiteral(BARWIKI_PILLOW_SCRIPT)};
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        const QImage &image = pictures[k]->Image;
        const QString path = folder.filePath(QStringLiteral("picture%1.rgb").arg(k));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return result;
        // Row by row, because QImage pads rows to four bytes: a 581 pixel row would hold 1743
        // bytes in 1744, and the file must contain pixels only.
        for (int y = 0; y < image.height(); ++y)
            file.write(reinterpret_cast<const char *>(image.constScanLine(y)), 3 * image.width());
        file.close();
        arguments << path << QString::number(image.width()) << QString::number(image.height())
                  << QString::number(ThumbWidth) << QString::number(ThumbHeight)
                  << QStringLiteral("picture%1").arg(k);
    }
    QProcess python;
    // Python's messages go straight to our error output, leaving standard output for the times
    // read below.
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral(BARWIKI_BENCH_PYTHON), arguments);
    // Waits up to ten minutes; a Python that cannot be started also ends here. The temporary
    // folder must outlive this wait, since the script reads its files.
    if (!python.waitForFinished(10 * 60 * 1000) || python.exitCode() != 0)
        return result;
    for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
        // A result line is a name and a time, such as "picture1 12.5". Other lines are skipped,
        // including the empty piece after the last newline.
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() != 2)
            continue;
        // Skips the seven letters of "picture", so "picture1" gives index 1, which leads back to
        // the label.
        const int k = fields[0].mid(7).toInt();
        if (k >= 0 && std::size_t(k) < pictures.size())
            result.insert(QString::fromLatin1(pictures[std::size_t(k)]->Label), fields[1].toDouble());
    }
    return result;
}

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // Draws both pictures now, before anything is timed.
    const std::vector<const Picture *> pictures{&A4Page(), &CanvasPicture()};

    // Not timed: the fast path must give the plain algorithm's bytes.
    for (const Picture *picture : pictures) {
        QImage fast(ThumbWidth, ThumbHeight, QImage::Format_RGB888);
        QImage plain(ThumbWidth, ThumbHeight, QImage::Format_RGB888);
        Resample(FilterTable[Lanczos3].Filter, picture->Image, fast, ThumbSupport);
        Resample(FilterTable[Lanczos3].Filter, picture->Image, plain, ThumbSupport,
                 ResamplePath::Reference);
        // QImage compares pixels here, and a difference ends the program before any time is
        // reported.
        if (fast != plain) {
            std::fprintf(stderr, "%s: the fast path differs from the reference path\n", picture->Label);
            return 1;
        }
    }

    for (const Picture *picture : pictures) {
        benchmark::RegisterBenchmark(OursName(*picture).c_str(), RunResampleTo, picture)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        const std::pair<const char *, ResamplePath> paths[] = {
            {"reference", ResamplePath::Reference},
            {"portable", ResamplePath::Portable},
            {"sse2", ResamplePath::Sse2},
            {"avx2", ResamplePath::Avx2},
        };
        // A path this machine cannot run is not registered, so it has no line in the output.
        for (const auto &[name, path] : paths)
            if (ResamplePathAvailable(path))
                benchmark::RegisterBenchmark(
                    (std::string("Resample/") + picture->Label + "/" + name).c_str(), RunPath, picture, path)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
    }

    Capture reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Started only after our own runs are over, so the two do not compete for the processor.
    const QMap<QString, double> pillow = PillowMilliseconds(pictures);
    std::printf("\nResampleTo to %d x %d, Lanczos3, support %.1f, beside Pillow %s (LANCZOS, "
                "reducing_gap=None):\n",
                ThumbWidth, ThumbHeight, double(ThumbSupport), "resize");
    std::printf("%-16s %12s %12s %14s\n", "picture", "ours (ms)", "Pillow (ms)", "ours / Pillow");
    for (const Picture *picture : pictures) {
        // The --benchmark_filter option may have left this picture's run out, and then it gets no
        // row.
        const auto ours = reporter.Milliseconds.find(OursName(*picture));
        const QString label = QString::fromLatin1(picture->Label);
        if (ours == reporter.Milliseconds.end())
            continue;  // filtered out
        // A ratio below 1 means ours is faster: 5 ms beside 10 ms prints 0.500.
        if (pillow.contains(label))
            std::printf("%-16s %12.3f %12.3f %14.3f\n", picture->Label, ours->second, pillow[label],
                        ours->second / pillow[label]);
        else
            std::printf("%-16s %12.3f %12s %14s\n", picture->Label, ours->second, "n/a", "n/a");
    }
    if (pillow.isEmpty())
        std::printf("(Pillow did not run: %s with python3-pil is needed)\n", BARWIKI_BENCH_PYTHON);
    benchmark::Shutdown();
    return 0;
}
