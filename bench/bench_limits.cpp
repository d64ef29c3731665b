// Memory and time of the largest pictures the loader takes (64 megapixels),
// and of a thumbnail page of nine of them. Each case runs in a child process
// of its own, so its peak resident memory (from the kernel's rusage of the
// child) is that case's alone. The files are made here, in a temporary
// folder, before anything is timed.
//
//   bench_limits            every case
//   bench_limits NAME...    only the named cases
//
// Targets: any single file loads or is refused in at most 1.5 s and 400 MB;
// a page of nine such files stays under 1 GB on any number of threads.

#include "browser/ThumbnailField.h"
#include "common/BarwikiError.h"
#include "imaging/ImageLoaders.h"
#include "library/PictureLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <png.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int Side = 8000;   // 8000 x 8000: 64 megapixels, the limit

// A smooth picture that compresses well, as scans of line art do: a 16-bit
// 8000 x 8000 one comes to well under a megabyte. Level 0 stores it without
// compression.
bool WritePng(const std::string &path, int depth, int colourType, bool interlaced, int level = 6)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, Side, Side, depth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int channels = colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    const int bytes = depth / 8;
    std::vector<unsigned char> row(std::size_t(Side) * channels * bytes);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < Side; ++y) {
            for (int x = 0; x < Side; ++x) {
                for (int c = 0; c < channels; ++c) {
                    const unsigned v = c == 3 ? 40000u + unsigned(x / 64) * 97u
                                              : unsigned(y) * 8u + unsigned(c) * 1000u + unsigned(x / 500);
                    unsigned char *p = row.data() + (std::size_t(x) * channels + c) * bytes;
                    if (bytes == 2) {
                        p[0] = (unsigned char)(v >> 8);
                        p[1] = (unsigned char)v;
                    } else {
                        p[0] = (unsigned char)(v >> 5);
                    }
                }
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

void Le16(QByteArray &out, int v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void Le32(QByteArray &out, std::uint32_t v)
{
    Le16(out, int(v & 0xffff));
    Le16(out, int(v >> 16));
}

// A 24-bit BMP, 192 MB of pixel rows.
bool WriteBmp(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::uint32_t stride = Side * 3;
    QByteArray head("BM");
    Le32(head, 54 + stride * Side);
    Le32(head, 0);
    Le32(head, 54);
    Le32(head, 40);
    Le32(head, Side);
    Le32(head, Side);
    Le16(head, 1);
    Le16(head, 24);
    for (int i = 0; i < 6; ++i)
        Le32(head, 0);
    file.write(head);
    QByteArray row(int(stride), '\0');
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side * 3; ++x)
            row[x] = char((x / 3 + y) & 0xff);
        file.write(row);
    }
    return file.error() == QFileDevice::NoError;
}

// LZW data of literal codes only: with a clear code after every two pixels
// the codes stay 3 bits wide (two colours, minimum code size 2).
QByteArray LiteralLzw(std::int64_t pixels, const std::function<int(std::int64_t)> &index)
{
    QByteArray packed;
    std::uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= std::uint32_t(code) << count;
        count += 3;
        while (count >= 8) {
            packed.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    for (std::int64_t i = 0; i < pixels; ++i) {
        if (i % 2 == 0)
            put(4);   // clear
        put(index(i));
    }
    put(5);   // end
    if (count > 0)
        packed.append(char(bits & 0xff));
    QByteArray blocks;
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const qsizetype n = std::min<qsizetype>(255, packed.size() - at);
        blocks.append(char(n)).append(packed.constData() + at, n);
    }
    return blocks.append('\0');
}

// A GIF with the given screen and one frame at the top left.
QByteArray Gif(int screenWidth, int screenHeight, int frameWidth, int frameHeight)
{
    QByteArray out("GIF89a");
    Le16(out, screenWidth);
    Le16(out, screenHeight);
    out.append(char(0x80)).append('\0').append('\0');   // a two-colour table
    out.append("\xff\xff\xff\x00\x00\x00", 6);
    out.append(',');
    Le16(out, 0);
    Le16(out, 0);
    Le16(out, frameWidth);
    Le16(out, frameHeight);
    out.append('\0').append('\2');
    out.append(LiteralLzw(std::int64_t(frameWidth) * frameHeight,
                          [frameWidth](std::int64_t i) { return int((i % frameWidth) / 97 % 2); }));
    return out.append(';');
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Two damaged copies of a PNG: one cut short after its pixel data (the
// closing chunk gone, as a download stopped a moment too early leaves it),
// one with a byte of its middle pixel-data chunk changed (its CRC no longer
// matches).
bool WriteDamagedCopies(const QString &from, const QString &cut, const QString &damaged)
{
    QFile file(from);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray whole = file.readAll();
    QByteArray middle = whole;
    middle[middle.size() / 2] = char(middle[middle.size() / 2] ^ 0x5a);
    return WriteBytes(cut, whole.first(whole.size() - 12)) && WriteBytes(damaged, middle);
}

struct Case
{
    const char *Name;
    const char *File;   // in the folder; for a page, the first of nine
    int Threads;        // 0: one picture; else a page on that many threads
};

const Case Cases[] = {
    {"png-16bit-rgb", "png-16bit-rgb.png", 0},
    {"png-16bit-rgba-interlaced", "png-16bit-rgba-interlaced.png", 0},
    {"png-16bit-rgb-cut-after-pixels", "png-16bit-rgb-cut.png", 0},
    {"png-16bit-rgb-damaged-pixels", "png-16bit-rgb-damaged.png", 0},
    {"png-8bit-rgb", "png-8bit-rgb.png", 0},
    {"png-8bit-rgb-stored", "png-8bit-rgb-stored.png", 0},
    {"bmp-24bit", "bmp-24bit.bmp", 0},
    {"gif-full-frame", "gif-full-frame.gif", 0},
    {"gif-1056x59395-screen-1x1-frame", "gif-screen.gif", 0},
    {"page-of-nine-16bit-png-1-thread", "Strona/1.png", 1},
    {"page-of-nine-16bit-png-2-threads", "Strona/1.png", 2},
    {"page-of-nine-16bit-png-9-threads", "Strona/1.png", 9},
};

void MakeFiles(const QString &dir)
{
    auto check = [](bool ok, const char *what) {
        if (!ok) {
            std::fprintf(stderr, "cannot write %s\n", what);
            std::exit(1);
        }
    };
    const std::string d = QFile::encodeName(dir).toStdString() + "/";
    check(WritePng(d + "png-16bit-rgb.png", 16, PNG_COLOR_TYPE_RGB, false), "16-bit PNG");
    check(WriteDamagedCopies(dir + "/png-16bit-rgb.png", dir + "/png-16bit-rgb-cut.png",
                             dir + "/png-16bit-rgb-damaged.png"),
          "damaged 16-bit PNGs");
    check(WritePng(d + "png-16bit-rgba-interlaced.png", 16, PNG_COLOR_TYPE_RGB_ALPHA, true),
          "16-bit RGBA PNG");
    check(WritePng(d + "png-8bit-rgb.png", 8, PNG_COLOR_TYPE_RGB, false), "8-bit PNG");
    check(WritePng(d + "png-8bit-rgb-stored.png", 8, PNG_COLOR_TYPE_RGB, false, 0),
          "8-bit PNG stored");
    check(WriteBmp(dir + "/bmp-24bit.bmp"), "BMP");
    check(WriteBytes(dir + "/gif-full-frame.gif", Gif(Side, Side, Side, Side)), "GIF");
    check(WriteBytes(dir + "/gif-screen.gif", Gif(1056, 59395, 1, 1)), "GIF screen");
    check(QDir(dir).mkpath(QStringLiteral("Obrazki/Strona")), "page folder");
    for (int n = 1; n <= 9; ++n)
        check(QFile::copy(dir + "/png-16bit-rgb.png",
                          dir + QStringLiteral("/Obrazki/Strona/%1.png").arg(n)),
              "page picture");
}

// In the child: one case, its own time printed.
int RunCase(const Case &c, const QString &dir)
{
    QElapsedTimer timer;
    timer.start();
    QString outcome;
    if (c.Threads == 0) {
        try {
            QImage picture;
            LoadPictureFile(dir + QLatin1Char('/') + QLatin1String(c.File), picture);
            outcome = QStringLiteral("loaded %1 x %2").arg(picture.width()).arg(picture.height());
        } catch (const BarwikiError &e) {
            outcome = QStringLiteral("refused: ") + e.message();
        }
    } else {
        ProgramState state;
        state.ExeDir = dir + QLatin1Char('/');
        ScanLibrary(state);
        state.CurrentFolder = 1;
        ReadFileList(state, state.FolderList.value(0));
        QImage field = NewThumbnailField();
        QImage card(156, 106, QImage::Format_RGB888);
        card.fill(Qt::gray);
        const PageDrawing page = DrawPage(field, card, state, 0, c.Threads);
        outcome = page.ErrorMessage().isEmpty() ? QStringLiteral("page of %1 drawn").arg(page.Cells.size())
                                                : page.ErrorMessage();
    }
    std::printf("%.2f\t%s\n", timer.nsecsElapsed() / 1e9, qPrintable(outcome));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--child")) {
        for (const Case &c : Cases) {
            if (args[1] == QLatin1String(c.Name))
                return RunCase(c, args[2]);
        }
        return 2;
    }

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench-limits-XXXXXX"));
    std::printf("making the files...\n");
    std::fflush(stdout);
    MakeFiles(dir.path());
    // Wall time is the child's own, around the load; processor time (all
    // threads, from rusage) tells more on a busy machine.
    std::printf("%-36s %9s %8s %7s %9s  %s\n", "case", "file KB", "time s", "cpu s", "peak MB",
                "outcome");
    for (const Case &c : Cases) {
        if (!args.isEmpty() && !args.contains(QLatin1String(c.Name)))
            continue;
        int out[2];
        if (pipe(out) != 0)
            return 1;
        const pid_t child = fork();
        if (child == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
            const QByteArray path = QFile::encodeName(dir.path());
            execl(self.constData(), self.constData(), "--child", c.Name, path.constData(),
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string report;
        char buffer[512];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            report.append(buffer, std::size_t(n));
        close(out[0]);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        while (!report.empty() && report.back() == '\n')
            report.pop_back();
        const std::size_t tab = report.find('\t');
        const std::string seconds = tab == std::string::npos ? "-" : report.substr(0, tab);
        const std::string outcome = tab == std::string::npos ? report : report.substr(tab + 1);
        const qint64 fileBytes = QFile(dir.path() + QLatin1Char('/')
                                       + (c.Threads ? QStringLiteral("Obrazki/") : QString())
                                       + QLatin1String(c.File)).size();
        const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        std::printf("%-36s %9lld %8s %7.2f %9.0f  %s%s\n", c.Name,
                    static_cast<long long>(fileBytes / 1024), seconds.c_str(), cpu,
                    usage.ru_maxrss / 1024.0, outcome.c_str(),
                    WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : " (child failed)");
        std::fflush(stdout);
    }
    return 0;
}
