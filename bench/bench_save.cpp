// Keeping works must never make a press wait. Measured on a 1240 x 1754
// canvas (an A4 page at 150 dpi) in the real main window:
//
// - BM_PressHandler/0: a fill's press handler as it is without keeping works
//   (the canvas press and the repaint request);
// - BM_PressHandler/1: the window's press handler with works kept, and what
//   the timer does run after every press, a child's short pause before the
//   next one, so that each press runs while the save of the one before is
//   being encoded and written (far more often than the two-second timer
//   asks for one);
// - BM_PressHandler/2: a save handed over at once after every pause, the
//   press at the very moment of the hand-over, before the saving thread has
//   taken its own copy of the pixels: the press then pays for copying the
//   shared bitmap. This is the rare worst case, a press within a millisecond
//   of the timer, made a rule;
// - BM_SaveOffThread: from handing the canvas over to the saving thread until
//   its file is written, and the two steps alone: encoding the PNG and the
//   atomic write.
//
// The press alternates two colours over the page's large background region,
// so every press changes some 1.3 million pixels. Press times are wall-clock
// (what the child waits) with the interface thread's CPU time beside them.
// Every press, with or without works, follows a pause of 30 ms, as a
// child's presses never come closer. After the runs the ratios of the press
// handlers with works kept to the one without are printed.

#include "app/UGlowny.h"
#include "colouring/SaveWork.h"
#include "common/AtomicFile.h"
#include "library/PictureLibrary.h"
#include "widgets/Controls.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <time.h>
#include <unistd.h>

namespace {

constexpr QSize PageSize(1240, 1754);
constexpr int PauseMs = 30;
const QPoint Seed(5, 5);

double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A colouring page: a frame, a grid of boxes with a circle in each, and the
// large background around them.
QImage Page()
{
    QImage image(PageSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(2, 2, PageSize.width() - 5, PageSize.height() - 5);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRect box(100 + col * 360, 150 + row * 400, 300, 300);
            p.drawRect(box);
            p.drawEllipse(box.adjusted(40, 40, -40, -40));
        }
    p.end();
    return image.convertToFormat(QImage::Format_RGB888);
}

// The program as it runs: the main window over a library of one page, the
// page chosen and on the canvas.
struct Program
{
    QTemporaryDir Dir;
    ProgramState State;
    std::unique_ptr<TFGlowny> Window;

    Program()
    {
        const QString exeDir = Dir.path() + QLatin1Char('/');
        QDir().mkpath(exeDir + QStringLiteral("Obrazki/Strony"));
        Page().save(exeDir + QStringLiteral("Obrazki/Strony/strona.png"));
        Window = std::make_unique<TFGlowny>(
            State, ScreenInfo{[] { return QRect(0, 0, 1920, 1040); }, [] { return QSize(1920, 1080); }});
        Window->EndProgram = [] {};
        Window->FormShow();
        State.ExeDir = exeDir;
        ScanLibrary(State);
        State.CurrentFolder = 1;
        State.FileList = {QStringLiteral("strona.png")};
        Window->OpenChosenPicture(1);
        Window->Works.FallbackFolder = Dir.filePath(QStringLiteral("zapas"));
        if (Window->Canvas.Bitmap().size() != PageSize) {
            std::fprintf(stderr, "bench_save: the page is not on the canvas\n");
            std::exit(1);
        }
    }
    ~Program() { Window->Works.SaveAndWait(false); }
};

Program &TheProgram()
{
    static Program program;
    return program;
}

void BM_PressHandler(benchmark::State &state)
{
    const int variant = int(state.range(0));
    const bool keeping = variant != 0;
    Program &program = TheProgram();
    TFGlowny &window = *program.Window;
    const Colour colours[2] = {ColourFromRgb(153, 205, 255), ColourFromRgb(255, 200, 0)};
    double cpu = 0;
    int turn = 0;
    for (auto _ : state) {
        program.State.LeftColour = colours[turn++ % 2];
        const double wall = WallSeconds();
        const double start = ThreadSeconds();
        if (keeping) {
            window.ImPodObrazMouseDown(Qt::LeftButton, Seed);
        } else {
            // The handler without keeping works.
            if (window.Canvas.Press(MouseButton::Left, Seed.x(), Seed.y()))
                window.ImPodObraz->update();
        }
        cpu += ThreadSeconds() - start;
        state.SetIterationTime(WallSeconds() - wall);
        // Untimed: the child's pause and what the timer does, a save after
        // every press; at the hand-over the next press follows the save at once.
        state.PauseTiming();
        if (variant == 2)
            QThread::msleep(PauseMs);
        if (variant == 1)
            window.Works.SaveSoon();
        else if (variant == 2)
            window.Works.SaveNow();
        QCoreApplication::processEvents();
        if (variant != 2)
            QThread::msleep(PauseMs);
        state.ResumeTiming();
    }
    if (keeping)
        window.Works.SaveAndWait(false);
    QCoreApplication::processEvents();
    static const char *const labels[] = {"without keeping works",
                                         "works kept, a save in flight at every press",
                                         "works kept, press at the hand-over"};
    state.SetLabel(labels[variant]);
    state.counters["cpu_ms"] = benchmark::Counter(1e3 * cpu / double(state.iterations()));
}

void BM_SaveOffThread(benchmark::State &state)
{
    Program &program = TheProgram();
    TFGlowny &window = *program.Window;
    const int step = int(state.range(0));
    const QImage canvas = window.Canvas.Bitmap();
    const QByteArray png = EncodeWorkPng(canvas);
    const QString path = program.Dir.filePath(QStringLiteral("Obrazki/Moje prace/strona.png"));
    for (auto _ : state) {
        const double wall = WallSeconds();
        switch (step) {
        case 0:
            // A change, handed over, until the saving thread has written it.
            window.Works.Filled(true);
            window.Works.SaveAndWait(false);
            break;
        case 1:
            benchmark::DoNotOptimize(EncodeWorkPng(canvas));
            break;
        default:
            WriteFileAtomically(path, png);
            break;
        }
        state.SetIterationTime(WallSeconds() - wall);
    }
    static const char *const labels[] = {"hand-over to written file", "PNG encoding",
                                          "atomic write with fsync"};
    state.SetLabel(labels[step]);
    state.counters["png_kB"] = benchmark::Counter(double(png.size()) / 1024.0);
}

BENCHMARK(BM_PressHandler)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);
BENCHMARK(BM_SaveOffThread)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Prints as usual and keeps each run's time for the ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            Times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void PrintRatio() const
    {
        // With repetitions the median stands for the run.
        auto time = [this](const std::string &prefix) {
            double single = 0;
            for (const auto &[name, seconds] : Times) {
                if (name.rfind(prefix, 0) != 0)
                    continue;
                if (name.size() > 7 && name.compare(name.size() - 7, 7, "_median") == 0)
                    return seconds;
                if (name.find('_', prefix.size()) == std::string::npos
                    || name.compare(name.size() - 11, 11, "manual_time") == 0)
                    single = seconds;
            }
            return single;
        };
        const double off = time("BM_PressHandler/0/");
        const double on = time("BM_PressHandler/1/");
        const double worst = time("BM_PressHandler/2/");
        if (off > 0 && on > 0)
            std::printf("press handler, works kept / not kept = %.3f\n", on / off);
        if (off > 0 && worst > 0)
            std::printf("press handler at the hand-over / not kept = %.3f\n", worst / off);
    }

private:
    std::map<std::string, double> Times;
};

} // namespace

int main(int argc, char **argv)
{
    // The window is never shown; no display is needed.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
