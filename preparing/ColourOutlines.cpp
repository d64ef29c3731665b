#include "preparing/ColourOutlines.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

namespace {

// Pictures are measured on a copy this long on its longer side, and traced
// on one this long: about twice the page, so that a boundary, one or two
// pixels here, is a thin line on the page.
constexpr int MeasuringSide = 480;
constexpr int TracingSide = 1160;
// On the page: black wider than this is an area, not a line; an area is
// hollowed when at least this many of its pixels are that wide, leaving an
// edge this wide.
constexpr int WidestLine = 19;
constexpr int SmallestArea = 3 * WidestLine * WidestLine;
constexpr int AreaEdge = 3;
// Lab lightness (0..255) of dark ink, and of paper with at most this much
// colour (chroma, Lab's a and b from their middle).
constexpr int InkLightness = 80;
constexpr int PaperLightness = 225;
constexpr int PaperChroma = 12;
// A share of colour areas above this is a coloured picture; a printed line
// drawing has only the soft edges of its lines between paper and ink, which
// the measure does not count.
constexpr double ColourAreas = 0.02;
// A picture with less than this share of its pixels in its CommonColours
// most common colours is a photo. Measured on Tux Paint's starters and
// openclipart's cartoons (0.94 and more, 0.76 for one with gradients) and on
// photos (Tux Paint's templates, photos of printed pages: 0.09 to 0.68).
constexpr int CommonColours = 24;
constexpr double FlatPhoto = 0.72;

// The picture as OpenCV's RGB: a grey one (Grayscale8) repeated in the three
// channels.
cv::Mat Wrap(const QImage &picture)
{
    if (picture.format() == QImage::Format_Grayscale8) {
        const cv::Mat grey(picture.height(), picture.width(), CV_8UC1, const_cast<uchar *>(picture.constBits()),
                           std::size_t(picture.bytesPerLine()));
        cv::Mat rgb;
        cv::cvtColor(grey, rgb, cv::COLOR_GRAY2RGB);
        return rgb;
    }
    return cv::Mat(picture.height(), picture.width(), CV_8UC3, const_cast<uchar *>(picture.constBits()),
                   std::size_t(picture.bytesPerLine()));
}

// Only the small copy of a grey picture is made RGB.
cv::Mat SmallRgb(const QImage &picture, int side)
{
    const double scale = double(side) / std::max(picture.width(), picture.height());
    if (picture.format() != QImage::Format_Grayscale8)
        return cv::Mat();
    const cv::Mat grey(picture.height(), picture.width(), CV_8UC1, const_cast<uchar *>(picture.constBits()),
                       std::size_t(picture.bytesPerLine()));
    cv::Mat small, rgb;
    cv::resize(grey, small, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
    cv::cvtColor(small, rgb, cv::COLOR_GRAY2RGB);
    return rgb;
}

cv::Mat Resized(const cv::Mat &image, int side)
{
    const double scale = double(side) / std::max(image.cols, image.rows);
    cv::Mat out;
    cv::resize(image, out, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
    return out;
}

// The Lab lightness, on OpenCV's 8-bit scale (0..255), of each grey level.
// A grey has no colour (Lab's a and b in the middle), and its lightness
// follows from its luminance alone: L* of CIE 1976 over sRGB's transfer
// curve, as OpenCV computes it. OpenCV's conversion would first build its
// colour tables, which costs a good part of a second in every new process,
// and the worker is a new process for each file; a grey scan needs none of
// them.
const std::array<uchar, 256> &GreyLightness()
{
    static const std::array<uchar, 256> table = [] {
        std::array<uchar, 256> lightness{};
        for (int g = 0; g < 256; ++g) {
            const double c = g / 255.0;
            const double y = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            const double f = y > 0.008856 ? std::cbrt(y) : 7.787 * y + 16.0 / 116.0;
            lightness[std::size_t(g)] = uchar(std::clamp(std::lround((116.0 * f - 16.0) * 255.0 / 100.0), 0L, 255L));
        }
        return lightness;
    }();
    return table;
}

} // namespace

ColourMeasure MeasureColour(const QImage &rgb)
{
    ColourMeasure measure;
    if (rgb.isNull())
        return measure;
    const int side = std::min(MeasuringSide, std::max(rgb.width(), rgb.height()));
    const cv::Mat small = rgb.format() == QImage::Format_Grayscale8 ? SmallRgb(rgb, side) : Resized(Wrap(rgb), side);
    const bool grey = rgb.format() == QImage::Format_Grayscale8;
    cv::Mat lab;
    if (!grey)
        cv::cvtColor(small, lab, cv::COLOR_RGB2Lab);
    const std::array<uchar, 256> &greyLightness = GreyLightness();
    cv::Mat fill(small.size(), CV_8U);
    for (int y = 0; y < small.rows; ++y) {
        const cv::Vec3b *line = grey ? small.ptr<cv::Vec3b>(y) : lab.ptr<cv::Vec3b>(y);
        uchar *out = fill.ptr<uchar>(y);
        for (int x = 0; x < small.cols; ++x) {
            const int l = grey ? greyLightness[line[x][0]] : line[x][0];
            const int chroma = grey ? 0 : std::max(std::abs(line[x][1] - 128), std::abs(line[x][2] - 128));
            const bool paper = l >= PaperLightness && chroma <= PaperChroma;
            const bool ink = l < InkLightness && chroma <= 3 * PaperChroma;
            out[x] = !paper && !ink ? 255 : 0;
        }
    }
    // An area, not the soft edge of a line or a speck of noise: what is
    // left after taking two pixels off every side.
    cv::erode(fill, fill, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    measure.Fill = double(cv::countNonZero(fill)) / double(fill.total());

    // Flat colours: clip art is painted with a few colours, each over large
    // areas, so most of its pixels hold one of a few colours (at five bits
    // a channel, which JPEG's noise rarely crosses); a photo's are spread
    // over thousands.
    std::vector<int> counts(1 << 15, 0);
    for (int y = 0; y < small.rows; ++y) {
        const cv::Vec3b *line = small.ptr<cv::Vec3b>(y);
        for (int x = 0; x < small.cols; ++x)
            ++counts[std::size_t((line[x][0] >> 3) << 10 | (line[x][1] >> 3) << 5 | (line[x][2] >> 3))];
    }
    std::partial_sort(counts.begin(), counts.begin() + CommonColours, counts.end(), std::greater<>());
    measure.Flat = double(std::accumulate(counts.begin(), counts.begin() + CommonColours, std::int64_t(0)))
        / double(small.total());
    return measure;
}

bool HasColourAreas(const ColourMeasure &measure)
{
    return measure.Fill > ColourAreas;
}

bool IsPhoto(const ColourMeasure &measure)
{
    return measure.Flat < FlatPhoto;
}

QImage ColourOutlines(const QImage &rgb, int smoothing)
{
    cv::Mat work = Resized(Wrap(rgb), TracingSide);
    // JPEG's noise and a photo's texture smoothed away, keeping edges.
    cv::medianBlur(work, work, 3);
    for (int i = 0; i < smoothing; ++i) {
        cv::Mat smoothed;
        cv::bilateralFilter(work, smoothed, 9, 40.0 * (i + 1), 9);
        work = smoothed;
    }
    cv::Mat lab;
    cv::cvtColor(work, lab, cv::COLOR_RGB2Lab);

    // The colours gathered into a few, found on every fourth pixel across
    // and down, then each pixel given the nearest.
    const int colours = smoothing == 0 ? 10 : 7 - std::min(3, smoothing);
    cv::Mat samples;
    cv::resize(lab, samples, cv::Size(), 0.25, 0.25, cv::INTER_NEAREST);
    samples = samples.reshape(1, int(samples.total()));
    samples.convertTo(samples, CV_32F);
    cv::Mat labels, centres;
    cv::setRNGSeed(1);
    cv::kmeans(samples, std::min(colours, samples.rows), labels,
               cv::TermCriteria(cv::TermCriteria::EPS | cv::TermCriteria::COUNT, 12, 1.0), 2,
               cv::KMEANS_PP_CENTERS, centres);
    cv::Mat area(lab.size(), CV_8U);
    for (int y = 0; y < lab.rows; ++y) {
        const cv::Vec3b *line = lab.ptr<cv::Vec3b>(y);
        uchar *out = area.ptr<uchar>(y);
        for (int x = 0; x < lab.cols; ++x) {
            float best = 1e30f;
            int nearest = 0;
            for (int k = 0; k < centres.rows; ++k) {
                const float *c = centres.ptr<float>(k);
                const float d0 = line[x][0] - c[0], d1 = line[x][1] - c[1], d2 = line[x][2] - c[2];
                const float d = d0 * d0 + d1 * d1 + d2 * d2;
                if (d < best) {
                    best = d;
                    nearest = k;
                }
            }
            out[x] = uchar(nearest);
        }
    }
    // Specks of one colour inside another join their surroundings.
    cv::medianBlur(area, area, smoothing == 0 ? 3 : 5 + 2 * std::min(smoothing, 3));

    // A boundary: a pixel whose area differs from the one right of it or
    // below it.
    cv::Mat lines = cv::Mat::zeros(area.size(), CV_8U);
    for (int y = 0; y + 1 < area.rows; ++y) {
        const uchar *here = area.ptr<uchar>(y), *below = area.ptr<uchar>(y + 1);
        uchar *out = lines.ptr<uchar>(y);
        for (int x = 0; x + 1 < area.cols; ++x)
            out[x] = (here[x] != here[x + 1] || here[x] != below[x]) ? 255 : 0;
    }

    // The picture's own dark lines stay; a dark area wider than a line keeps
    // only its edge.
    std::vector<cv::Mat> planes;
    cv::split(lab, planes);
    cv::Mat dark = planes[0] < InkLightness;
    const int wide = std::max(5, TracingSide / 90) | 1;
    cv::Mat thick;
    cv::morphologyEx(dark, thick, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(wide, wide)));
    cv::Mat inner;
    cv::erode(thick, inner, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    dark.setTo(0, inner);
    lines |= dark;

    QImage out(lines.cols, lines.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < lines.rows; ++y) {
        const uchar *in = lines.ptr<uchar>(y);
        uchar *line = out.scanLine(y);
        for (int x = 0; x < lines.cols; ++x)
            line[x] = in[x] ? 0 : 255;
    }
    return out;
}

bool HollowBlackAreas(QImage &page)
{
    cv::Mat pixels(page.height(), page.width(), CV_8U, page.bits(), std::size_t(page.bytesPerLine()));
    const cv::Mat black = pixels == 0;
    cv::Mat wide;
    cv::morphologyEx(black, wide, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(WidestLine, WidestLine)));
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(wide, labels, stats, centroids, 8, CV_32S);
    cv::Mat areas = cv::Mat::zeros(wide.size(), CV_8U);
    for (int k = 1; k < count; ++k)
        if (stats.at<int>(k, cv::CC_STAT_AREA) >= SmallestArea)
            areas.setTo(255, labels == k);
    if (cv::countNonZero(areas) == 0)
        return false;
    // The area's inside, away from every white pixel by more than its edge.
    cv::Mat inside;
    cv::erode(black, inside,
              cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * AreaEdge + 1, 2 * AreaEdge + 1)));
    inside &= areas;
    pixels.setTo(255, inside);
    return true;
}
