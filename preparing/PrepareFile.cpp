#include "preparing/PrepareFile.h"

#include "common/BarwikiError.h"
#include "common/Files.h"
#include "common/Texts.h"
#include "preparing/ForeignMessages.h"
#include "imaging/ImageLoaders.h"
#include "preparing/PreparePage.h"
#include "preparing/SvgIsolation.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

#include <poppler-qt6.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Vector drawings are first drawn to fit this box, to find the drawing, and
// then the drawing alone to fit a box this many times the page inside its
// margin: enough pixels for the page's outlines to come out smooth.
constexpr QSize FindingBox{580, 400};
constexpr double Oversampling = 3.0;
// The finest a PDF page is drawn, in dots per inch, however small its drawing.
constexpr double MaxDocumentDpi = 2400.0;

// As for the program's loaders: Qt's readers may allocate what the largest
// accepted picture needs at eight bytes a pixel, and no more.
constexpr int QtAllocationLimitMB = int((MaxPicturePixels * 8 + (1 << 20) - 1) >> 20) + 16;
constexpr std::int64_t MaxPictureFileBytes = MaxPicturePixels * 8 + (std::int64_t(64) << 20);

[[noreturn]] void Fail(const QString &path, Cause cause)
{
    throw PictureError(path, cause);
}

enum class Kind { Png, Gif, Bmp, Pdf, Svg, Other };

Kind KindOf(const QByteArray &head)
{
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return Kind::Png;
    if (head.startsWith("GIF8"))
        return Kind::Gif;
    if (head.startsWith("BM"))
        return Kind::Bmp;
    // Readers accept the PDF header anywhere in the first kilobyte.
    if (head.left(1024).contains("%PDF-"))
        return Kind::Pdf;
    // An XML file whose first element is <svg>: a byte-order mark, white
    // space, a declaration, comments and a document type may come first.
    qsizetype start = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < head.size() && std::isspace(static_cast<unsigned char>(head[start])))
        ++start;
    if (start < head.size() && head[start] == '<' && head.contains("<svg"))
        return Kind::Svg;
    return Kind::Other;
}

// The whole of an open file, from its start.
QByteArray ReadWhole(const QString &path, QFile &file, std::int64_t limit)
{
    if (file.size() > limit)
        Fail(path, Cause::PictureTooLarge);
    if (!file.seek(0))
        Fail(path, Cause::CannotRead);
    QByteArray data = file.readAll();
    if (data.size() > limit)
        Fail(path, Cause::PictureTooLarge);
    if (file.error() != QFileDevice::NoError)
        Fail(path, Cause::CannotRead);
    if (data.isEmpty())
        Fail(path, Cause::EmptyFile);
    return data;
}

// The cause of a picture that gives no page.
Cause SkipCause(PageSkip skip)
{
    switch (skip) {
    case PageSkip::NothingToColour:
        return Cause::NothingToColour;
    case PageSkip::PhotoNoise:
        return Cause::PhotoNotColourable;
    case PageSkip::None:
    case PageSkip::NearlyBlank:
        break;
    }
    return Cause::NothingDrawn;
}

std::vector<PreparedPage> OnePage(const QString &path, const QImage &picture,
                                  PictureSource source = PictureSource::Raster)
{
    PageOutcome outcome = PrepareColouringPage(picture, source);
    if (!outcome.Page)
        Fail(path, SkipCause(outcome.Skip));
    return {PreparedPage{std::move(*outcome.Page), 0}};
}

// The pages of a document, the ones left out told in `skipped`; refused when
// none is left.
void NoPageLeft(const QString &path, const std::vector<SkippedPage> &left)
{
    const bool allBlank = std::all_of(left.begin(), left.end(), [](const SkippedPage &page) {
        return page.Reason == PageSkip::NearlyBlank;
    });
    if (left.empty() || allBlank)
        Fail(path, Cause::NothingDrawn);
    Fail(path, Cause::NoColouringPages);
}

// ------------------------------------------------------------ raster files

// A JPEG whose data stops early still decodes: the decoder only warns and
// paints the missing rows grey. A complete one has its end marker after the
// start of its last scan (the marker bytes cannot occur inside scan data).
bool JpegComplete(const QByteArray &data)
{
    const qsizetype lastScan = data.lastIndexOf("\xFF\xDA");
    const qsizetype end = data.lastIndexOf("\xFF\xD9");
    return lastScan >= 0 && end > lastScan;
}

// The pictures of a raster file: one, or every page of a TIFF of several,
// each handed to `take` with its number (0 for the only one) as it is read.
void ReadOtherPictures(const QString &path, const QByteArray &data, const PreparingSteps &steps,
                       const std::function<void(QImage, int)> &take)
{
    RouteForeignMessages();
    static const bool limitSet = [] {
        QImageReader::setAllocationLimit(QtAllocationLimitMB);
        return true;
    }();
    (void)limitSet;

    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    // Compressed SVG is left out: its inflated size is not known beforehand.
    if (format.isEmpty() || format == "svg" || format == "svgz")
        Fail(path, Cause::NotAPictureNorPdf);
    buffer.seek(0);

    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // A photo of a page taken on its side is turned the way the camera says.
    reader.setAutoTransform(true);
    const bool jpeg = format == "jpeg";
    if (jpeg && !JpegComplete(data))
        Fail(path, Cause::Damaged);
    // A TIFF of several pages gives each, like a document.
    const int count = format == "tiff" ? std::max(1, reader.imageCount()) : 1;
    if (count > MaxDocumentPages)
        Fail(path, Cause::TooManyPages);
    if (steps.Counted)
        steps.Counted(count);
    for (int i = 0; i < count; ++i) {
        if (steps.Started)
            steps.Started(count > 1 ? i + 1 : 0);
        if (i > 0 && !reader.jumpToImage(i))
            Fail(path, Cause::Damaged);
        const QSize size = reader.size();
        const std::int64_t pixels = size.isValid() ? std::int64_t(size.width()) * size.height() : 0;
        if (jpeg && pixels > MostDecodedJpegPixels && pixels <= MostScaledJpegPixels) {
            // The decoder scales while decoding (libjpeg's own reduced
            // sizes): the whole picture is never held.
            const double shrink = std::sqrt(double(MostDecodedJpegPixels) / double(pixels));
            reader.setScaledSize(QSize(std::max(1, int(size.width() * shrink)),
                                       std::max(1, int(size.height() * shrink))));
        } else if (size.isValid()
                   && (size.width() > MaxPicturePixels || size.height() > MaxPicturePixels
                       || pixels > MaxPicturePixels)) {
            Fail(path, Cause::PictureTooLarge);
        }
        QImage picture;
        if (!reader.read(&picture) || picture.isNull())
            Fail(path, Cause::Damaged);
        if (std::int64_t(picture.width()) * picture.height() > MaxPicturePixels)
            Fail(path, Cause::PictureTooLarge);
        take(std::move(picture), count > 1 ? i + 1 : 0);
    }
}

// ------------------------------------------------------------ drawings

// The size of a box of the given proportions that fits into the given one.
QSize FitInto(QSizeF size, QSizeF box)
{
    const double scale = std::min(box.width() / size.width(), box.height() / size.height());
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
                 std::max(1, int(std::lround(size.height() * scale))));
}

QSizeF Enlarged(QSize page, double factor)
{
    return QSizeF((page.width() - 2 * PageMargin) * factor, (page.height() - 2 * PageMargin) * factor);
}

// Every pixel with a trace of ink in a drawing drawn on white, and two
// pixels around them, as a part of the whole (0..1 across and down). Nothing
// is left out here: a faint line at the drawing's edge, or the paper of a
// scanned page inside a PDF, is the second drawing's to judge.
std::optional<QRectF> InkPart(const QImage &drawn)
{
    const QImage rgb = drawn.convertToFormat(QImage::Format_RGB32);
    int left = rgb.width(), right = -1, top = rgb.height(), bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (qGray(line[x]) < 248) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return std::nullopt;
    const QRect grown = QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-2, -2, 2, 2)
        & rgb.rect();
    return QRectF(double(grown.x()) / rgb.width(), double(grown.y()) / rgb.height(),
                  double(grown.width()) / rgb.width(), double(grown.height()) / rgb.height());
}

QImage DrawSvg(QSvgRenderer &svg, const QRectF &view, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    svg.setViewBox(view);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// The one page of a picture or drawing, handed to the steps as well.
std::vector<PreparedPage> Finished(std::vector<PreparedPage> pages, const PreparingSteps &steps)
{
    if (steps.Finished)
        for (const PreparedPage &page : pages)
            steps.Finished(page);
    return pages;
}

std::vector<PreparedPage> PrepareSvg(const QString &path, const QByteArray &data,
                                     const PreparingSteps &steps)
{
    if (steps.Counted)
        steps.Counted(1);
    if (steps.Started)
        steps.Started(0);
    // Qt SVG would fetch the files a drawing names; it sees the drawing
    // without them.
    const QByteArray isolated = IsolatedSvg(data);
    QSvgRenderer svg;
    if (isolated.isEmpty() || !svg.load(isolated) || !svg.isValid())
        Fail(path, Cause::Damaged);
    QRectF view = svg.viewBoxF();
    if (view.isEmpty())
        view = QRectF(QPointF(0, 0), QSizeF(svg.defaultSize()));
    if (view.isEmpty() || !std::isfinite(view.width()) || !std::isfinite(view.height()))
        Fail(path, Cause::Damaged);

    const QSize firstSize = FitInto(view.size(), QSizeF(FindingBox));
    const std::optional<QRectF> found = InkPart(DrawSvg(svg, view, firstSize));
    if (!found)
        Fail(path, Cause::NothingDrawn);
    const QRectF part = *found;
    const QRectF partView(view.x() + part.x() * view.width(), view.y() + part.y() * view.height(),
                          part.width() * view.width(), part.height() * view.height());
    const QSize size = FitInto(partView.size(), Enlarged(PreparedPageSize, Oversampling));
    return Finished(OnePage(path, DrawSvg(svg, partView, size), PictureSource::Drawing), steps);
}

std::vector<PreparedPage> PreparePdf(const QString &path, const QByteArray &data,
                                     const PreparingSteps &steps, std::vector<SkippedPage> &skipped)
{
    RouteForeignMessages();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(data);
    if (!document)
        Fail(path, Cause::DamagedDocument);
    if (document->isLocked())
        Fail(path, Cause::Locked);
    // Poppler opens a document whose page tree is broken, or cut off before
    // it, as one without pages.
    const int pages = document->numPages();
    if (pages <= 0)
        Fail(path, Cause::DamagedDocument);
    if (pages > MaxDocumentPages)
        Fail(path, Cause::TooManyPages);
    if (steps.Counted)
        steps.Counted(pages);
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    // Hairlines drawn at least a pixel wide, so they do not break up.
    document->setRenderHint(Poppler::Document::ThinLineShape);

    std::vector<PreparedPage> prepared;
    for (int i = 0; i < pages; ++i) {
        if (steps.Started)
            steps.Started(i + 1);
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            Fail(path, Cause::Damaged);
        const QSizeF points = page->pageSizeF();
        if (points.isEmpty() || !std::isfinite(points.width()) || !std::isfinite(points.height()))
            Fail(path, Cause::Damaged);

        const QSize firstSize = FitInto(points, QSizeF(FindingBox));
        const double firstDpi = 72.0 * firstSize.width() / points.width();
        const QImage first = page->renderToImage(firstDpi, firstDpi, 0, 0, firstSize.width(),
                                                 firstSize.height());
        if (first.isNull())
            Fail(path, Cause::Damaged);
        const std::optional<QRectF> found = InkPart(first);
        if (!found) {
            skipped.push_back({i + 1, PageSkip::NearlyBlank});   // an empty page
            if (steps.Skipped)
                steps.Skipped(skipped.back());
            continue;
        }
        const QRectF part = *found;
        const QSizeF partPoints(part.width() * points.width(), part.height() * points.height());
        const QSize size = FitInto(partPoints, Enlarged(PreparedPageSize, Oversampling));
        const double dpi = std::min(MaxDocumentDpi, 72.0 * size.width() / partPoints.width());
        const double pixelsPerPoint = dpi / 72.0;
        const QImage drawn = page->renderToImage(
            dpi, dpi, int(std::floor(part.x() * points.width() * pixelsPerPoint)),
            int(std::floor(part.y() * points.height() * pixelsPerPoint)),
            std::max(1, int(std::ceil(partPoints.width() * pixelsPerPoint))),
            std::max(1, int(std::ceil(partPoints.height() * pixelsPerPoint))));
        if (drawn.isNull())
            Fail(path, Cause::Damaged);
        // A page may hold a scanned sheet: it is a raster like any other.
        PageOutcome outcome = PrepareColouringPage(drawn, PictureSource::Raster);
        if (outcome.Page) {
            prepared.push_back({std::move(*outcome.Page), pages > 1 ? i + 1 : 0});
            if (steps.Finished)
                steps.Finished(prepared.back());
        } else {
            skipped.push_back({i + 1, outcome.Skip});
            if (steps.Skipped)
                steps.Skipped(skipped.back());
        }
    }
    if (prepared.empty())
        NoPageLeft(path, skipped);
    return prepared;
}

} // namespace

bool IsOwnPictureFormat(const QByteArray &head)
{
    const Kind kind = KindOf(head);
    return kind == Kind::Png || kind == Kind::Gif || kind == Kind::Bmp;
}

bool IsSvgDrawing(const QByteArray &head)
{
    return KindOf(head) == Kind::Svg;
}

std::vector<PreparedPage> PrepareFile(const QString &path, std::vector<SkippedPage> *skipped)
{
    // Directories, pipes and devices are not pictures, and reading a pipe
    // could never end: only a regular file is opened.
    QFile file;
    QByteArray head;
    if (const std::optional<Cause> cause = OpenFileStart(file, path, 4096, head, FolderInPlace::Named))
        Fail(path, *cause);

    QImage picture;
    switch (KindOf(head)) {
    case Kind::Png:
        file.close();
        LoadPngFile(path, picture);
        return OnePage(path, picture);
    case Kind::Gif:
        file.close();
        LoadGifFile(path, picture);
        return OnePage(path, picture);
    case Kind::Bmp:
        file.close();
        LoadBmpFile(path, picture);
        return OnePage(path, picture);
    case Kind::Pdf:
    case Kind::Svg:
    case Kind::Other:
        break;
    }
    return PrepareOpenFile(file, path, {}, skipped);
}

namespace {
std::vector<PreparedPage> PrepareOpenFileTold(QFile &file, const QString &path,
                                              const PreparingSteps &steps,
                                              std::vector<SkippedPage> &skipped);
} // namespace

std::vector<PreparedPage> PrepareOpenFile(QFile &file, const QString &path,
                                          const PreparingSteps &steps,
                                          std::vector<SkippedPage> *skipped)
{
    std::vector<SkippedPage> left;
    std::vector<PreparedPage> pages = PrepareOpenFileTold(file, path, steps, left);
    if (skipped)
        *skipped = std::move(left);
    return pages;
}

namespace {

std::vector<PreparedPage> PrepareOpenFileTold(QFile &file, const QString &path,
                                              const PreparingSteps &steps,
                                              std::vector<SkippedPage> &skipped)
{
    if (!file.seek(0))
        Fail(path, Cause::CannotRead);
    const QByteArray head = file.read(4096);
    if (file.error() != QFileDevice::NoError)
        Fail(path, Cause::CannotRead);
    if (head.isEmpty())
        Fail(path, Cause::EmptyFile);
    switch (KindOf(head)) {
    case Kind::Pdf:
        return PreparePdf(path, ReadWhole(path, file, MaxDocumentFileBytes), steps, skipped);
    case Kind::Svg:
        return PrepareSvg(path, ReadWhole(path, file, MaxDrawingFileBytes), steps);
    default:
        break;
    }
    // The program's own formats come here only in the worker, which has no
    // path to hand its loaders: Qt's readers take them there.
    const QByteArray data = ReadWhole(path, file, MaxPictureFileBytes);
    std::vector<PreparedPage> prepared;
    PageSkip lastSkip = PageSkip::None;
    ReadOtherPictures(path, data, steps, [&](QImage picture, int number) {
        PageOutcome outcome = PrepareColouringPage(picture, PictureSource::Raster);
        picture = QImage();
        if (outcome.Page) {
            prepared.push_back({std::move(*outcome.Page), number});
            if (steps.Finished)
                steps.Finished(prepared.back());
        } else if (number > 0) {
            skipped.push_back({number, outcome.Skip});
            if (steps.Skipped)
                steps.Skipped(skipped.back());
        }
        lastSkip = outcome.Skip;
    });
    if (prepared.empty()) {
        if (skipped.empty())
            Fail(path, SkipCause(lastSkip));
        NoPageLeft(path, skipped);
    }
    return prepared;
}

} // namespace

QByteArray EncodePagePng(const QImage &page, const QList<std::pair<QString, QString>> &texts)
{
    QImage mono(page.size(), QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (const auto &[key, value] : texts)
        mono.setText(key, value);
    for (int y = 0; y < page.height(); ++y) {
        const uchar *in = page.constScanLine(y);
        uchar *out = mono.scanLine(y);
        std::fill(out, out + mono.bytesPerLine(), 0);
        for (int x = 0; x < page.width(); ++x) {
            if (in[x] >= 128)
                out[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(mono))
        throw BarwikiError(Texts::CannotEncodePage);
    return bytes;
}
