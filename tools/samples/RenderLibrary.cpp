// Build-time renderer of the sample picture library. Reads the manifest
// (obrazki.txt) beside the picture sources and writes the library as the
// program finds it on disk:
//   <output>/<Folder>/<picture>.png|.gif|.bmp   one per source line
//   <output>/<Folder>/Ico.dat                   the folder's icon number
//
// Manifest lines, one entry a line, blank lines and lines starting with "#"
// ignored; names may hold spaces, the fields after them are separated by
// blanks:
//   <Folder>/<name>.svg  <WIDTH>x<HEIGHT>  <png|gif|bmp>   (the drawing's size)
//   <Folder>/Ico.dat  <icon number 1..24>
//
// Each source is drawn by QSvgRenderer at exactly its manifest size (its
// viewBox must be that size). A picture that fits on the canvas (580 x 400) is
// then cut to pure black and white: a pixel darker than the middle grey
// becomes black, every other one white, so no grey edge pixel is left for a
// flood fill to stop at. A larger one (an A4 page) is prepared into a 580 x 400
// page the way the program prepares a parent's picture, trimmed and fitted,
// so that the whole drawing shows on the canvas. White specks smaller than
// MinWhiteRegion pixels, which antialiased joins of outlines can leave behind,
// are made black: nobody can colour them, and they would only look like dirt.
//
// Picture files in the output that the manifest no longer lists are removed,
// so a renamed picture does not linger in the build tree.
//
// Usage: barwiki_render_library [--report] <manifest> <output folder>
//   --report  prints, per picture, how many regions it has, those narrower
//             than 8 pixels and the specks it made black

#include "preparing/PreparePage.h"
#include "tools/samples/GifWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int MinWhiteRegion = 40;

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const QString &message)
{
    throw Failure(message.toStdString());
}

// ---------------------------------------------------------------- manifest

struct PictureEntry
{
    QString folder;
    QString source;   // file name of the SVG
    QString output;   // file name of the picture written
    QSize size;
    QByteArray format;
};

struct Manifest
{
    std::vector<PictureEntry> pictures;
    QMap<QString, int> icons;   // folder name -> icon number
};

Manifest ReadManifest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));

    static const QRegularExpression pictureLine(
        QStringLiteral("^(.+?)/([^/]+\\.svg)\\s+(\\d+)x(\\d+)\\s+(png|gif|bmp)$"));
    static const QRegularExpression iconLine(QStringLiteral("^(.+?)/Ico\\.dat\\s+(\\d+)$"));

    Manifest manifest;
    QSet<QString> outputs;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        auto bad = [&](const QString &why) {
            Fail(QStringLiteral("%1:%2: %3: %4").arg(path).arg(i + 1).arg(why, line));
        };
        if (const auto m = iconLine.match(line); m.hasMatch()) {
            const int icon = m.captured(2).toInt();
            if (icon < 1 || icon > 24 || m.captured(2).startsWith(QLatin1Char('0')))
                bad(QStringLiteral("icon number must be 1 to 24"));
            if (manifest.icons.contains(m.captured(1)))
                bad(QStringLiteral("second icon for the folder"));
            manifest.icons.insert(m.captured(1), icon);
        } else if (const auto p = pictureLine.match(line); p.hasMatch()) {
            PictureEntry e;
            e.folder = p.captured(1);
            e.source = p.captured(2);
            e.output = e.source.chopped(3) + p.captured(5);
            e.size = QSize(p.captured(3).toInt(), p.captured(4).toInt());
            e.format = p.captured(5).toLatin1();
            if (e.size.width() < 16 || e.size.height() < 16 || e.size.width() > 4000
                || e.size.height() > 4000)
                bad(QStringLiteral("picture size out of range"));
            if (e.folder.contains(QLatin1Char('/')))
                bad(QStringLiteral("pictures lie directly in their folder"));
            const QString key = (e.folder + QLatin1Char('/') + e.output).toLower();
            if (outputs.contains(key))
                bad(QStringLiteral("two pictures give the same file"));
            outputs.insert(key);
            manifest.pictures.push_back(e);
        } else {
            bad(QStringLiteral("not a picture or icon line"));
        }
    }
    for (const PictureEntry &e : manifest.pictures)
        if (!manifest.icons.contains(e.folder))
            Fail(QStringLiteral("%1: folder \"%2\" has no Ico.dat line").arg(path, e.folder));
    for (auto it = manifest.icons.cbegin(); it != manifest.icons.cend(); ++it) {
        const bool used = std::any_of(manifest.pictures.begin(), manifest.pictures.end(),
                                      [&](const PictureEntry &e) { return e.folder == it.key(); });
        if (!used)
            Fail(QStringLiteral("%1: folder \"%2\" has no pictures").arg(path, it.key()));
    }
    return manifest;
}

// --------------------------------------------------------------- rendering

QImage DrawSource(const QString &path, QSize size)
{
    QSvgRenderer svg(path);
    if (!svg.isValid())
        Fail(QStringLiteral("%1: not a readable SVG picture").arg(path));
    if (svg.viewBoxF() != QRectF(QPointF(0, 0), QSizeF(size)))
        Fail(QStringLiteral("%1: viewBox must be \"0 0 %2 %3\"")
                 .arg(path).arg(size.width()).arg(size.height()));
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return canvas;
}

// One byte a pixel, 1 for white and 0 for black.
struct Mask
{
    int w = 0;
    int h = 0;
    std::vector<unsigned char> px;
    unsigned char &at(int x, int y) { return px[std::size_t(y) * w + x]; }
};

Mask Threshold(const QImage &canvas)
{
    Mask m{canvas.width(), canvas.height(), {}};
    m.px.resize(std::size_t(m.w) * m.h);
    for (int y = 0; y < m.h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
        for (int x = 0; x < m.w; ++x)
            m.at(x, y) = qGray(line[x]) >= 128 ? 1 : 0;
    }
    return m;
}

// White regions (4-connected), as lists of pixel indices.
std::vector<std::vector<int>> WhiteRegions(const Mask &m)
{
    std::vector<std::vector<int>> regions;
    std::vector<unsigned char> seen(m.px.size(), 0);
    std::vector<int> work;
    for (int start = 0; start < int(m.px.size()); ++start) {
        if (!m.px[start] || seen[start])
            continue;
        std::vector<int> region;
        seen[start] = 1;
        work.push_back(start);
        while (!work.empty()) {
            const int i = work.back();
            work.pop_back();
            region.push_back(i);
            const int x = i % m.w;
            const int y = i / m.w;
            auto visit = [&](int j) {
                if (m.px[j] && !seen[j]) {
                    seen[j] = 1;
                    work.push_back(j);
                }
            };
            if (x > 0) visit(i - 1);
            if (x + 1 < m.w) visit(i + 1);
            if (y > 0) visit(i - m.w);
            if (y + 1 < m.h) visit(i + m.w);
        }
        regions.push_back(std::move(region));
    }
    return regions;
}

// Returns where the specks were (one pixel of each).
QList<QPoint> RemoveSpecks(Mask &m)
{
    QList<QPoint> removed;
    for (const auto &region : WhiteRegions(m)) {
        if (int(region.size()) >= MinWhiteRegion)
            continue;
        for (int i : region)
            m.px[i] = 0;
        removed.append(QPoint(region.front() % m.w, region.front() / m.w));
    }
    return removed;
}

// For --report: the widest brush that fits somewhere in each region, in
// pixels, from a 3-4 chamfer distance to the nearest black pixel or the edge
// (a third of a pixel a unit), so round regions measure about right.
void Report(const QString &name, Mask &m, const QList<QPoint> &specks)
{
    const int w = m.w;
    const int h = m.h;
    std::vector<int> dist(m.px.size(), 0);
    auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : dist[std::size_t(y) * w + x];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (m.at(x, y))
                dist[std::size_t(y) * w + x] =
                    std::min({at(x - 1, y) + 3, at(x, y - 1) + 3, at(x - 1, y - 1) + 4,
                              at(x + 1, y - 1) + 4});
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x)
            if (m.at(x, y)) {
                int &d = dist[std::size_t(y) * w + x];
                d = std::min({d, at(x + 1, y) + 3, at(x, y + 1) + 3, at(x + 1, y + 1) + 4,
                              at(x - 1, y + 1) + 4});
            }
    const auto regions = WhiteRegions(m);
    int narrow = 0;
    QStringList where;
    for (const auto &region : regions) {
        int deepest = 0;
        for (int i : region)
            deepest = std::max(deepest, dist[i]);
        const int widest = 2 * deepest / 3;
        if (widest < 8) {
            ++narrow;
            where << QStringLiteral("(%1,%2) %3px wide, %4px")
                         .arg(region.front() % w).arg(region.front() / w)
                         .arg(widest).arg(region.size());
        }
    }
    QStringList speckPlaces;
    for (const QPoint &p : specks)
        speckPlaces << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    std::printf("%-40s %4d regions, %2d narrow %s\n%40s %2d specks removed %s\n",
                qPrintable(name), int(regions.size()), narrow,
                qPrintable(where.join(QStringLiteral("; "))), "", int(specks.size()),
                qPrintable(speckPlaces.join(QLatin1Char(' '))));
}

QImage ToImage(const Mask &m)
{
    QImage out(m.w, m.h, QImage::Format_Mono);
    out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < m.h; ++y) {
        uchar *line = out.scanLine(y);
        std::fill(line, line + out.bytesPerLine(), 0);
        for (int x = 0; x < m.w; ++x)
            if (m.px[std::size_t(y) * m.w + x])
                line[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    return out;
}

// --------------------------------------------------------------- writing

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

void WritePicture(const QString &path, const QImage &picture, const QByteArray &format)
{
    if (format == "gif") {
        WriteBytes(path, EncodeBlackWhiteGif(picture));
        return;
    }
    // PNG keeps the two-colour palette (a 1-bit file); BMP is written the way
    // most paint programs save, 24 bits a pixel.
    const QImage image = format == "bmp" ? picture.convertToFormat(QImage::Format_RGB888) : picture;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    QImageWriter writer(&file, format);
    if (!writer.write(image) || !file.commit())
        Fail(QStringLiteral("cannot write %1: %2").arg(path, writer.errorString()));
}

// Picture files left from earlier builds that the manifest no longer names,
// and folders emptied by that.
void RemoveStale(const QDir &out, const Manifest &manifest)
{
    QSet<QString> wanted;
    for (const PictureEntry &e : manifest.pictures)
        wanted.insert(e.folder + QLatin1Char('/') + e.output);
    const QStringList pictureKinds{QStringLiteral("*.png"), QStringLiteral("*.gif"),
                                   QStringLiteral("*.bmp"), QStringLiteral("*.PNG"),
                                   QStringLiteral("*.GIF"), QStringLiteral("*.BMP")};
    const QStringList folders = out.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : folders) {
        QDir dir(out.filePath(folder));
        for (const QString &file : dir.entryList(pictureKinds, QDir::Files))
            if (!wanted.contains(folder + QLatin1Char('/') + file))
                dir.remove(file);
        if (!manifest.icons.contains(folder)) {
            dir.remove(QStringLiteral("Ico.dat"));
            out.rmdir(folder);   // only if nothing else is left in it
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool report = args.removeAll(QStringLiteral("--report")) > 0;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: barwiki_render_library [--report] <manifest> <output folder>\n");
        return 2;
    }
    try {
        const QString manifestPath = args[0];
        const QDir sources = QFileInfo(manifestPath).absoluteDir();
        const QDir out(args[1]);
        const Manifest manifest = ReadManifest(manifestPath);

        for (auto it = manifest.icons.cbegin(); it != manifest.icons.cend(); ++it) {
            if (!out.mkpath(it.key()))
                Fail(QStringLiteral("cannot create %1").arg(out.filePath(it.key())));
            WriteBytes(out.filePath(it.key() + QStringLiteral("/Ico.dat")),
                       QByteArray::number(it.value()) + "\r\n");
        }
        for (const PictureEntry &e : manifest.pictures) {
            const QString source = sources.filePath(e.folder + QLatin1Char('/') + e.source);
            QImage drawn = DrawSource(source, e.size);
            if (e.size.width() > PreparedPageSize.width() || e.size.height() > PreparedPageSize.height()) {
                const std::optional<QImage> page = PreparePage(drawn);
                if (!page)
                    Fail(QStringLiteral("%1: nothing drawn").arg(source));
                drawn = page->convertToFormat(QImage::Format_RGB32);
            }
            Mask mask = Threshold(drawn);
            const QList<QPoint> specks = RemoveSpecks(mask);
            if (report)
                Report(e.folder + QLatin1Char('/') + e.source, mask, specks);
            WritePicture(out.filePath(e.folder + QLatin1Char('/') + e.output), ToImage(mask),
                         e.format);
        }
        RemoveStale(out, manifest);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "barwiki_render_library: %s\n", e.what());
        return 1;
    }
    return 0;
}
