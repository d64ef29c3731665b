#include "preparing/PaperSheet.h"

#include <QPainter>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <vector>

namespace {

// The sheet is looked for on a copy this long on its longer side.
constexpr int LookingSide = 640;
// A sheet covers at least this share of the picture (a photo of a page
// shows mostly the page); an area this close to the whole picture is the
// picture itself, with no surroundings to cut. A drawing's own frame or
// window is smaller, or holds no drawing (HoldsDrawing).
constexpr double SmallestSheet = 0.35;
constexpr double WholePicture = 0.96;
// The sheet's contour fills at least this share of its four-cornered shape.
constexpr double SheetFill = 0.9;
// The surroundings are this much darker than the sheet (0..255).
constexpr double SurroundContrast = 30;
// The share of the sheet's size cut from each of its edges after warping:
// what is left of the shadowed edge and the corners' rounding.
constexpr double EdgeInset = 0.012;
// Light varying by more than this (0..255, between the paper's brightest
// and darkest parts) is evened out.
constexpr double UnevenLight = 14;
// A picture mostly this colourful (HSV saturation, 0..255) is a coloured
// picture, not a printed page; its fills must not be evened out to white.
constexpr int GreyishSaturation = 40;

// A grey picture (a scan, as most are saved) is worked on as grey, a third
// of the bytes; any other as RGB888.
cv::Mat Wrap(QImage &picture)
{
    const int type = picture.format() == QImage::Format_Grayscale8 ? CV_8UC1 : CV_8UC3;
    return cv::Mat(picture.height(), picture.width(), type, picture.bits(), std::size_t(picture.bytesPerLine()));
}

cv::Mat GreyOf(const cv::Mat &image)
{
    if (image.channels() == 1)
        return image;
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_RGB2GRAY);
    return grey;
}

QImage FromMat(const cv::Mat &mat)
{
    const bool grey = mat.channels() == 1;
    QImage out(mat.cols, mat.rows, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    for (int y = 0; y < mat.rows; ++y)
        std::copy_n(mat.ptr<uchar>(y), std::size_t(mat.cols) * mat.channels(), out.scanLine(y));
    return out;
}

double Distance(const cv::Point2f &a, const cv::Point2f &b)
{
    return std::hypot(double(a.x - b.x), double(a.y - b.y));
}

// The corners in the order top-left, top-right, bottom-right, bottom-left.
std::array<cv::Point2f, 4> Ordered(const std::vector<cv::Point2f> &corners)
{
    std::array<cv::Point2f, 4> out;
    auto sum = [](const cv::Point2f &p) { return p.x + p.y; };
    auto diff = [](const cv::Point2f &p) { return p.x - p.y; };
    out[0] = *std::min_element(corners.begin(), corners.end(),
                               [&](auto &a, auto &b) { return sum(a) < sum(b); });
    out[2] = *std::max_element(corners.begin(), corners.end(),
                               [&](auto &a, auto &b) { return sum(a) < sum(b); });
    out[1] = *std::max_element(corners.begin(), corners.end(),
                               [&](auto &a, auto &b) { return diff(a) < diff(b); });
    out[3] = *std::min_element(corners.begin(), corners.end(),
                               [&](auto &a, auto &b) { return diff(a) < diff(b); });
    return out;
}

// The sheet's four corners in the small copy, when there is a sheet with
// surroundings to cut away.
std::optional<std::vector<cv::Point2f>> SheetCorners(const cv::Mat &grey)
{
    cv::Mat blurred, bright;
    cv::GaussianBlur(grey, blurred, cv::Size(5, 5), 0);
    cv::threshold(blurred, bright, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    // The drawing's lines are holes in the sheet; closing fills them, opening
    // cuts thin bright bridges to the surroundings.
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(9, 9));
    cv::morphologyEx(bright, bright, cv::MORPH_CLOSE, kernel);
    cv::morphologyEx(bright, bright, cv::MORPH_OPEN, kernel);

    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(bright, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty())
        return std::nullopt;
    const auto largest = std::max_element(contours.begin(), contours.end(), [](auto &a, auto &b) {
        return cv::contourArea(a) < cv::contourArea(b);
    });
    const double whole = double(grey.rows) * grey.cols;
    const double area = cv::contourArea(*largest);
    if (area < SmallestSheet * whole || area > WholePicture * whole)
        return std::nullopt;

    std::vector<cv::Point> hull, polygon;
    cv::convexHull(*largest, hull);
    cv::approxPolyDP(hull, polygon, 0.02 * cv::arcLength(hull, true), true);
    std::vector<cv::Point2f> corners;
    if (polygon.size() == 4) {
        for (const cv::Point &p : polygon)
            corners.emplace_back(float(p.x), float(p.y));
    } else {
        cv::Point2f box[4];
        cv::minAreaRect(hull).points(box);
        corners.assign(box, box + 4);
    }
    std::vector<cv::Point> quad;
    for (const cv::Point2f &p : corners)
        quad.emplace_back(cvRound(p.x), cvRound(p.y));
    const double quadArea = cv::contourArea(quad);
    if (quadArea <= 0 || area / quadArea < SheetFill || quadArea > WholePicture * whole)
        return std::nullopt;

    // The surroundings must be clearly darker than the sheet.
    cv::Mat inside = cv::Mat::zeros(grey.size(), CV_8U);
    cv::fillConvexPoly(inside, quad, cv::Scalar(255));
    const double sheet = cv::mean(grey, inside)[0];
    cv::Mat outside;
    cv::bitwise_not(inside, outside);
    const double around = cv::mean(grey, outside)[0];
    if (sheet - around < SurroundContrast)
        return std::nullopt;
    return corners;
}

// Whether the area inside the corners holds the drawing: a sheet is printed
// on, while the inside of a drawing's rectangle (a house's wall, a window)
// is usually empty. Edges (Canny's) inside, away from the sheet's own edge.
bool HoldsDrawing(const cv::Mat &grey, const std::vector<cv::Point2f> &corners)
{
    std::vector<cv::Point> quad;
    for (const cv::Point2f &p : corners)
        quad.emplace_back(cvRound(p.x), cvRound(p.y));
    cv::Mat inside = cv::Mat::zeros(grey.size(), CV_8U);
    cv::fillConvexPoly(inside, quad, cv::Scalar(255));
    const int band = std::max(3, std::max(grey.cols, grey.rows) / 30);
    cv::erode(inside, inside, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * band + 1, 2 * band + 1)));
    cv::Mat edges;
    cv::Canny(grey, edges, 40, 120);
    const double area = std::max(1, cv::countNonZero(inside));
    return cv::countNonZero(edges & inside) / area >= 0.002;
}

// Whether the area inside the corners is paper: mostly bright and of little
// colour, as a printed sheet is and the sky of a photo rarely is.
bool IsPaper(const cv::Mat &small, const std::vector<cv::Point2f> &corners)
{
    std::vector<cv::Point> quad;
    for (const cv::Point2f &p : corners)
        quad.emplace_back(cvRound(p.x), cvRound(p.y));
    cv::Mat inside = cv::Mat::zeros(small.size(), CV_8U);
    cv::fillConvexPoly(inside, quad, cv::Scalar(255));
    const double area = std::max(1, cv::countNonZero(inside));
    if (small.channels() == 1)
        return cv::countNonZero((small > 150) & inside) / area > 0.5;
    cv::Mat hsv;
    cv::cvtColor(small, hsv, cv::COLOR_RGB2HSV);
    std::vector<cv::Mat> planes;
    cv::split(hsv, planes);
    const double bright = cv::countNonZero((planes[2] > 150) & (planes[1] <= GreyishSaturation) & inside);
    return bright / area > 0.5;
}

// The sheet's four corners found by its edges, for a sheet whose
// surroundings are not darker than all of it: a scanner's white lid beyond
// a sheet lit unevenly, a grey border lighter than the sheet's shadowed side.
// The largest closed outline with four corners that is not the picture's
// own edge.
std::optional<std::vector<cv::Point2f>> SheetCornersByEdges(const cv::Mat &grey)
{
    cv::Mat blurred, edges;
    cv::GaussianBlur(grey, blurred, cv::Size(5, 5), 0);
    cv::Canny(blurred, edges, 20, 60);
    cv::dilate(edges, edges, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(edges, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    const double whole = double(grey.rows) * grey.cols;
    double best = 0;
    std::vector<cv::Point2f> corners;
    for (const std::vector<cv::Point> &contour : contours) {
        std::vector<cv::Point> hull, polygon;
        cv::convexHull(contour, hull);
        const double area = cv::contourArea(hull);
        if (area < SmallestSheet * whole || area > WholePicture * whole || area <= best)
            continue;
        cv::approxPolyDP(hull, polygon, 0.02 * cv::arcLength(hull, true), true);
        // The sheet's edge is straight: its outline is its own hull.
        if (polygon.size() != 4 || cv::contourArea(contour) < SheetFill * area)
            continue;
        best = area;
        corners.clear();
        for (const cv::Point &p : polygon)
            corners.emplace_back(float(p.x), float(p.y));
    }
    if (corners.empty())
        return std::nullopt;
    return corners;
}

bool Greyish(const cv::Mat &small)
{
    if (small.channels() == 1)
        return true;
    cv::Mat hsv;
    cv::cvtColor(small, hsv, cv::COLOR_RGB2HSV);
    std::vector<cv::Mat> planes;
    cv::split(hsv, planes);
    const cv::Mat colourful = (planes[1] > GreyishSaturation) & (planes[2] > 60);
    return std::size_t(cv::countNonZero(colourful)) <= small.total() / 5;
}

// The picture's light evened out: each colour divided by the paper's
// brightness around it, when that brightness varies and the picture is a
// greyish printed page.
bool EvenLight(cv::Mat &bgr)
{
    const double shrink = double(LookingSide) / std::max(bgr.cols, bgr.rows);
    cv::Mat small;
    cv::resize(bgr, small, cv::Size(), std::min(1.0, shrink), std::min(1.0, shrink), cv::INTER_AREA);
    if (!Greyish(small))
        return false;

    // The paper's brightness: a closing wider than any line, then smoothed.
    const int side = std::max(15, std::max(small.cols, small.rows) / 24) | 1;
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(side, side));
    cv::Mat paper;
    cv::morphologyEx(small, paper, cv::MORPH_CLOSE, kernel);
    cv::GaussianBlur(paper, paper, cv::Size(0, 0), side / 2.0);
    const cv::Mat paperGrey = GreyOf(paper);
    // Light that is even already is left alone.
    cv::Mat sorted = paperGrey.reshape(1, 1).clone();
    cv::sort(sorted, sorted, cv::SORT_ASCENDING);
    const double low = sorted.at<uchar>(int(sorted.cols * 0.05));
    const double high = sorted.at<uchar>(int(sorted.cols * 0.95));
    if (high - low < UnevenLight && high > 215)
        return false;
    cv::resize(paper, paper, bgr.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat evened;
    cv::divide(bgr, paper, evened, 255.0);
    bgr = evened;
    return true;
}

} // namespace

QImage OverWhite(const QImage &picture)
{
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB888);
    QImage out(picture.size(), QImage::Format_RGB888);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, picture);
    painter.end();
    return out;
}

PaperSheet FindPaperSheet(const QImage &picture)
{
    PaperSheet result;
    // A picture of greys alone (a grey scan saved as colour) is worked on as
    // grey too.
    QImage rgb = picture.format() == QImage::Format_Grayscale8 ? picture
        : !picture.hasAlphaChannel() && picture.allGray()  ? picture.convertToFormat(QImage::Format_Grayscale8)
                                                          : OverWhite(picture);
    if (rgb.isNull())
        return result;
    cv::Mat image = Wrap(rgb);

    const double shrink = std::min(1.0, double(LookingSide) / std::max(image.cols, image.rows));
    cv::Mat small, grey;
    cv::resize(image, small, cv::Size(), shrink, shrink, cv::INTER_AREA);
    grey = GreyOf(small);

    cv::Mat sheet = image;
    std::optional<std::vector<cv::Point2f>> corners = SheetCorners(grey);
    if (!corners && Greyish(small))
        corners = SheetCornersByEdges(grey);
    if (corners && (!IsPaper(small, *corners) || !HoldsDrawing(grey, *corners)))
        corners.reset();
    if (corners) {
        std::vector<cv::Point2f> full;
        for (const cv::Point2f &p : *corners)
            full.emplace_back(float(p.x / shrink), float(p.y / shrink));
        const std::array<cv::Point2f, 4> c = Ordered(full);
        const double width = std::max(Distance(c[0], c[1]), Distance(c[3], c[2]));
        const double height = std::max(Distance(c[0], c[3]), Distance(c[1], c[2]));
        const float dx = float(width * EdgeInset), dy = float(height * EdgeInset);
        const cv::Point2f target[4] = {{-dx, -dy},
                                       {float(width) - 1 + dx, -dy},
                                       {float(width) - 1 + dx, float(height) - 1 + dy},
                                       {-dx, float(height) - 1 + dy}};
        const cv::Mat warp = cv::getPerspectiveTransform(c.data(), target);
        cv::warpPerspective(image, sheet, warp, cv::Size(int(width), int(height)), cv::INTER_LINEAR,
                            cv::BORDER_REPLICATE);
        result.Found = true;
    } else {
        sheet = image.clone();
    }
    result.Evened = EvenLight(sheet);
    result.Picture = result.Found || result.Evened ? FromMat(sheet) : rgb;
    return result;
}

void StartImageProcessing()
{
    cv::setNumThreads(cv::getNumberOfCPUs());
}
