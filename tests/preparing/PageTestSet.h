#pragma once

// The files a parent might bring, made from our own line drawings (the SVG
// sources of the sample library): rendered with anti-aliasing and saved the
// ways such pictures come (a scanned page, a JPEG at quality 70, a PNG with a
// transparent ground, small GIFs in two colours and in greys on a transparent
// ground, a BMP, the SVG itself, a PDF), and the
// measures a prepared page is judged by, against the same drawing drawn
// straight onto the page.
//
// Header-only, shared by the preparing test and its benchmark.

#include "preparing/PreparePage.h"
#include "tools/samples/GifWriter.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QSvgRenderer>

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace PageTestSet {

// The whole drawing drawn into an image of the given size, on white or, for
// a transparent ground, as black ink whose coverage is its opacity.
inline QImage Draw(QSvgRenderer &svg, QSize size, bool transparent = false)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    if (!transparent)
        return image;
    QImage ink(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(ink.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = qRgba(0, 0, 0, 255 - qGray(in[x]));
    }
    return ink;
}

inline QSize Scaled(QSvgRenderer &svg, double factor)
{
    const QSizeF view = svg.viewBoxF().size();
    return QSize(std::max(1, int(std::lround(view.width() * factor))),
                 std::max(1, int(std::lround(view.height() * factor))));
}

// A page of the given size as a flatbed scanner gives it back: the drawing
// printed across most of it in dark grey ink on off-white paper that darkens
// toward one side, softened by the optics, with sensor noise and dust.
inline QImage Scan(QSvgRenderer &svg, QSize page, quint32 seed, float ink = 30.0f)
{
    const QSizeF view = svg.viewBoxF().size();
    const double scale = std::min(page.width() * 0.8 / view.width(), page.height() * 0.7 / view.height());
    const QSize drawn(int(view.width() * scale), int(view.height() * scale));
    const QPoint at((page.width() - drawn.width()) / 2, page.height() / 6);
    const QImage drawing = Draw(svg, drawn);

    // Grey levels: the ink on paper of 238, the paper falling to 220 at the
    // right edge.
    std::vector<float> level(std::size_t(page.width()) * page.height());
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const float paper = 238.0f - 18.0f * float(x) / float(page.width());
            float cover = 0;
            const int dx = x - at.x(), dy = y - at.y();
            if (dx >= 0 && dy >= 0 && dx < drawn.width() && dy < drawn.height())
                cover = 1.0f - float(qGray(drawing.pixel(dx, dy))) / 255.0f;
            level[std::size_t(y) * page.width() + x] = paper + (ink - paper) * cover;
        }
    }
    QRandomGenerator random(seed);
    // Dust: a few dark dots of one to three pixels across.
    for (int i = 0; i < 25; ++i) {
        const int cx = random.bounded(page.width()), cy = random.bounded(page.height());
        const int r = random.bounded(1, 3);
        for (int y = std::max(0, cy - r); y < std::min(page.height(), cy + r); ++y)
            for (int x = std::max(0, cx - r); x < std::min(page.width(), cx + r); ++x)
                level[std::size_t(y) * page.width() + x] = 60.0f;
    }
    QImage scan(page, QImage::Format_Grayscale8);
    for (int y = 0; y < page.height(); ++y) {
        uchar *out = scan.scanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            // A 3 x 3 blur for the optics, then noise of about four levels.
            float sum = 0;
            int n = 0;
            for (int j = std::max(0, y - 1); j <= std::min(page.height() - 1, y + 1); ++j)
                for (int i = std::max(0, x - 1); i <= std::min(page.width() - 1, x + 1); ++i, ++n)
                    sum += level[std::size_t(j) * page.width() + i];
            const float noise = float(random.bounded(9) - 4) + float(random.bounded(9) - 4) * 0.5f;
            out[x] = uchar(std::clamp(sum / float(n) + noise, 0.0f, 255.0f));
        }
    }
    return scan;
}

inline QByteArray Encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A small GIF as clip-art sites have them: two colours, a few hundred pixels.
inline QByteArray SmallGif(QSvgRenderer &svg, double factor)
{
    return EncodeBlackWhiteGif(Draw(svg, Scaled(svg, factor)));
}

// A small GIF as clip-art sites have them: drawn with anti-aliasing, its
// edges in sixteen greys, its ground transparent. The transparent entry of
// the colour table is black, as many such files have it, so a reader that
// ignores the transparency sees a black ground.
inline QByteArray ClipArtGif(QSvgRenderer &svg, double factor)
{
    const QImage drawn = Draw(svg, Scaled(svg, factor));
    GifColorType colours[32] = {};
    for (int i = 1; i <= 16; ++i)
        colours[i] = {GifByteType((i - 1) * 17), GifByteType((i - 1) * 17), GifByteType((i - 1) * 17)};
    ColorMapObject *map = GifMakeMapObject(32, colours);
    QByteArray bytes;
    int error = 0;
    GifFileType *gif = EGifOpen(&bytes, [](GifFileType *file, const GifByteType *data, int length) {
        static_cast<QByteArray *>(file->UserData)->append(reinterpret_cast<const char *>(data), length);
        return length;
    }, &error);
    // Transparent index 0, no delay, no disposal.
    const GifByteType control[4] = {0x01, 0, 0, 0};
    bool ok = map && gif && EGifPutScreenDesc(gif, drawn.width(), drawn.height(), 8, 0, map) == GIF_OK
        && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, drawn.width(), drawn.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(std::size_t(drawn.width()));
    for (int y = 0; ok && y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const int grey = qGray(drawn.pixel(x, y));
            line[std::size_t(x)] = grey >= 248 ? 0 : GifPixelType(1 + (grey + 8) / 17);
        }
        ok = EGifPutLine(gif, line.data(), drawn.width()) == GIF_OK;
    }
    if (gif)
        ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok ? bytes : QByteArray();
}

// An A4 PDF with each drawing on a page of its own, drawn as vectors inside
// the page's margins; a null renderer gives an empty page.
inline QByteArray Pdf(const std::vector<QSvgRenderer *> &drawings)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    pdf.setResolution(300);
    QPainter painter(&pdf);
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        if (i > 0)
            pdf.newPage();
        if (!drawings[i])
            continue;
        const QRect area = painter.viewport();
        const QSizeF view = drawings[i]->viewBoxF().size();
        const double scale = std::min(area.width() / view.width(), area.height() * 0.6 / view.height());
        const QRectF place(area.x(), area.y(), view.width() * scale, view.height() * scale);
        // Clipped to the view box, as every other way of drawing it is.
        painter.setClipRect(place);
        drawings[i]->render(&painter, place);
    }
    painter.end();
    return bytes;
}

// The drawing drawn straight onto the page where PreparePage puts it: its
// box found in a clean, large drawing, fitted into the margin and centred.
// Every pixel with a trace of ink is black, so that lines thinner than a
// pixel still part the regions a fill should find.
inline QImage TruthPage(QSvgRenderer &svg)
{
    const QSizeF view = svg.viewBoxF().size();
    const double big = 2400.0 / std::max(view.width(), view.height());
    const QRect found = DrawingBounds(Draw(svg, Scaled(svg, big)));
    const QRectF box(found.x() / big, found.y() / big, found.width() / big, found.height() / big);
    const QSize page = PreparedPageSize;
    const double scale = std::min((page.width() - 2 * PageMargin) / box.width(),
                                  (page.height() - 2 * PageMargin) / box.height());
    QImage image(page, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate((page.width() - box.width() * scale) / 2, (page.height() - box.height() * scale) / 2);
        painter.scale(scale, scale);
        painter.translate(-box.topLeft());
        painter.setClipRect(QRectF(QPointF(0, 0), view));
        svg.render(&painter, QRectF(QPointF(0, 0), view));
    }
    QImage truth(page, QImage::Format_Grayscale8);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            truth.scanLine(y)[x] = qGray(image.pixel(x, y)) >= 224 ? 255 : 0;
    return truth;
}

// ------------------------------------------------------------ measures

struct Quality
{
    int GreyPixels = 0;    // neither 0 nor 255
    int Regions = 0;       // enclosed regions of the drawing larger than 200 pixels
    int Separate = 0;      // of those, the ones a fill on the page keeps inside
    int Specks = 0;        // black spots of any size where the drawing has no line, white
                           // regions under 16 pixels, and holes in the drawing's lines
    std::vector<QPoint> Lost;   // the innermost pixels of the regions not kept separate
};

// Labels of the 4-connected regions of pixels of one value (others -1);
// sizes by label.
inline std::vector<int> Regions(const QImage &page, uchar value, bool diagonals, std::vector<int> &sizes)
{
    const int w = page.width(), h = page.height();
    std::vector<int> label(std::size_t(w) * h, -1);
    std::vector<int> work;
    sizes.clear();
    for (int start = 0; start < w * h; ++start) {
        if (label[std::size_t(start)] >= 0 || page.constScanLine(start / w)[start % w] != value)
            continue;
        const int id = int(sizes.size());
        sizes.push_back(0);
        label[std::size_t(start)] = id;
        work.assign(1, start);
        while (!work.empty()) {
            const int i = work.back();
            work.pop_back();
            ++sizes.back();
            const int x = i % w, y = i / w;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (!diagonals && dx != 0 && dy != 0))
                        continue;
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const int j = ny * w + nx;
                    if (label[std::size_t(j)] < 0 && page.constScanLine(ny)[nx] == value) {
                        label[std::size_t(j)] = id;
                        work.push_back(j);
                    }
                }
            }
        }
    }
    return label;
}

// The page (Format_Grayscale8) against the truth: for every enclosed truth
// region above 200 pixels, its innermost pixel (farthest from any other
// region) must be white on the page, in a region that holds the innermost
// pixel of no other truth region, nor the page's corner (the outside).
inline Quality Measure(const QImage &page, const QImage &truth)
{
    Quality q;
    const int w = truth.width(), h = truth.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            q.GreyPixels += page.constScanLine(y)[x] != 0 && page.constScanLine(y)[x] != 255;

    std::vector<int> truthSizes;
    const std::vector<int> truthLabel = Regions(truth, 255, false, truthSizes);
    // Chamfer distance to the nearest pixel outside the own region.
    std::vector<int> dist(truthLabel.size(), 0);
    auto d = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0 : dist[std::size_t(y) * w + x]; };
    auto same = [&](int x, int y, int id) { return x >= 0 && y >= 0 && x < w && y < h && truthLabel[std::size_t(y) * w + x] == id; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int id = truthLabel[std::size_t(y) * w + x];
            if (id < 0)
                continue;
            int best = 1 << 20;
            best = std::min(best, same(x - 1, y, id) ? d(x - 1, y) + 3 : 3);
            best = std::min(best, same(x, y - 1, id) ? d(x, y - 1) + 3 : 3);
            best = std::min(best, same(x - 1, y - 1, id) ? d(x - 1, y - 1) + 4 : 4);
            best = std::min(best, same(x + 1, y - 1, id) ? d(x + 1, y - 1) + 4 : 4);
            dist[std::size_t(y) * w + x] = best;
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            const int id = truthLabel[std::size_t(y) * w + x];
            if (id < 0)
                continue;
            int &best = dist[std::size_t(y) * w + x];
            best = std::min(best, same(x + 1, y, id) ? d(x + 1, y) + 3 : 3);
            best = std::min(best, same(x, y + 1, id) ? d(x, y + 1) + 3 : 3);
            best = std::min(best, same(x + 1, y + 1, id) ? d(x + 1, y + 1) + 4 : 4);
            best = std::min(best, same(x - 1, y + 1, id) ? d(x - 1, y + 1) + 4 : 4);
        }
    const int outside = truthLabel[0];
    std::vector<int> seed(truthSizes.size(), -1);
    for (std::size_t i = 0; i < truthLabel.size(); ++i) {
        const int id = truthLabel[i];
        if (id >= 0 && (seed[std::size_t(id)] < 0 || dist[i] > dist[std::size_t(seed[std::size_t(id)])]))
            seed[std::size_t(id)] = int(i);
    }
    if (outside >= 0)
        seed[std::size_t(outside)] = 0;

    std::vector<int> pageSizes;
    const std::vector<int> pageLabel = Regions(page, 255, false, pageSizes);
    std::vector<int> seedsIn(pageSizes.size(), 0);
    for (std::size_t id = 0; id < seed.size(); ++id) {
        const bool counted = int(id) == outside || truthSizes[id] > 200;
        if (counted && pageLabel[std::size_t(seed[id])] >= 0)
            ++seedsIn[std::size_t(pageLabel[std::size_t(seed[id])])];
    }
    for (std::size_t id = 0; id < seed.size(); ++id) {
        if (int(id) == outside || truthSizes[id] <= 200)
            continue;
        ++q.Regions;
        const int region = pageLabel[std::size_t(seed[id])];
        const bool separate = region >= 0 && seedsIn[std::size_t(region)] == 1;
        q.Separate += separate;
        if (!separate)
            q.Lost.push_back(QPoint(seed[id] % w, seed[id] / w));
    }

    // Specks: white regions too small to colour, and holes in the lines:
    // regions of under 64 pixels that lie mostly where the drawing is ink.
    std::vector<int> onInk(pageSizes.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int id = pageLabel[std::size_t(y) * w + x];
            if (id >= 0 && truth.constScanLine(y)[x] == 0)
                ++onInk[std::size_t(id)];
        }
    for (std::size_t id = 0; id < pageSizes.size(); ++id)
        q.Specks += pageSizes[id] < 16 || (pageSizes[id] < 64 && onInk[id] * 2 > pageSizes[id]);
    // And black spots, however large, with no line of the drawing within two
    // pixels: dust, noise, dirt.
    std::vector<int> blackSizes;
    const std::vector<int> blackLabel = Regions(page, 0, true, blackSizes);
    std::vector<bool> nearLine(blackSizes.size(), false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int id = blackLabel[std::size_t(y) * w + x];
            if (id < 0 || nearLine[std::size_t(id)])
                continue;
            for (int dy = -2; dy <= 2 && !nearLine[std::size_t(id)]; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (x + dx >= 0 && y + dy >= 0 && x + dx < w && y + dy < h
                        && truth.constScanLine(y + dy)[x + dx] == 0) {
                        nearLine[std::size_t(id)] = true;
                        break;
                    }
        }
    for (std::size_t id = 0; id < blackSizes.size(); ++id)
        q.Specks += !nearLine[id];
    return q;
}

} // namespace PageTestSet
