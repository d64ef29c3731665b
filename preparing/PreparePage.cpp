#include "preparing/PreparePage.h"

#include "preparing/ColourOutlines.h"
#include "preparing/GreyPicture.h"
#include "preparing/InkSpecks.h"
#include "preparing/PageResampling.h"
#include "preparing/PaperSheet.h"
#include "preparing/PaperTone.h"
#include "preparing/RegionLabels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// The steps, each in a file of its own: the picture read as grey
// (GreyPicture), its paper and ink measured (PaperTone), its spots of ink
// found and the specks among them left out and wiped off (InkSpecks, over
// RegionLabels), the drawing laid onto the page (PageResampling). Here: the
// page's pixels made black or white, and its specks removed (InkSpecks).

namespace {

// A pixel at least this dark (0 paper, 1 the ink's own level) is black.
constexpr float StrongInk = 0.5f;
// A pixel at least this dark is black where it touches black.
constexpr float WeakInk = 0.25f;
// The same when enlarging, where no line is thinner than a page pixel and a
// lower value would only thicken the lines. Two pixels that touch only at a
// corner still join: the B-spline gives 0.46 between them.
constexpr float WeakInkEnlarging = 0.4f;
// When shrinking, a page pixel is at least this share as dark as the darkest
// pixel of the picture under it.
constexpr float ThinLineShare = 0.55f;

QImage ToImage(const std::vector<std::uint8_t> &page, int w, int h)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        std::copy_n(page.data() + std::size_t(y) * w, w, image.scanLine(y));
    return image;
}

} // namespace

QRect DrawingBounds(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const GreyPicture grey = ToGrey(picture);
    const PaperTone paper(grey);
    return VisibleBounds(InkSpots(grey, paper, StrongInk).Regions);
}

std::optional<QImage> PreparePage(const QImage &picture)
{
    if (picture.isNull())
        return std::nullopt;
    GreyPicture grey = ToGrey(picture);
    const PaperTone paper(grey);
    const RegionLabels spots = InkSpots(grey, paper, StrongInk);
    const QRect bounds = VisibleBounds(spots.Regions);
    if (bounds.isNull())
        return std::nullopt;

    // The drawing fits inside the margin, centred; page pixels within two of
    // its edge are worked out too, for the faint edge of an outline that the
    // box left out.
    const double scale = FitScale(bounds);
    EraseSpecks(grey, spots, paper, scale);
    const int pw = PreparedPageSize.width(), ph = PreparedPageSize.height();
    const double width = bounds.width() * scale, height = bounds.height() * scale;
    const double left = (pw - width) / 2, top = (ph - height) / 2;
    const int x0 = std::max(0, int(std::floor(left)) - 2);
    const int x1 = std::min(pw, int(std::ceil(left + width)) + 2);
    const int y0 = std::max(0, int(std::floor(top)) - 2);
    const int y1 = std::min(ph, int(std::ceil(top + height)) + 2);
    const PageWindow window = ResampleOntoPage(grey, bounds, scale, left, top, x0, y0, x1 - x0, y1 - y0);

    // How dark each page pixel is against the paper where it came from. When
    // shrinking, a line much thinner than a page pixel would average out to
    // a pale grey, here and there split over two pixels, and break up; so a
    // pixel is also at least ThinLineShare as dark as the darkest source
    // pixel under it, which keeps such a line one pixel wide and unbroken.
    const bool shrinking = scale < 1;
    std::vector<float> dark(std::size_t(pw) * ph, 0.0f);
    for (int j = 0; j < window.Height; ++j) {
        const float sy = float(bounds.top() + (y0 + j + 0.5 - top) / scale);
        const float *average = window.Average.data() + std::size_t(j) * window.Width;
        const std::uint8_t *least = window.Darkest.data() + std::size_t(j) * window.Width;
        float *out = dark.data() + std::size_t(y0 + j) * pw + x0;
        for (int i = 0; i < window.Width; ++i) {
            const float sx = float(bounds.left() + (x0 + i + 0.5 - left) / scale);
            const float tone = paper.At(sx, sy);
            out[i] = paper.Darkness(average[i], tone);
            if (shrinking)
                out[i] = std::max(out[i], ThinLineShare * paper.Darkness(float(least[i]), tone));
        }
    }

    // Clearly dark pixels are black, and so are fainter ones joined to them:
    // each 8-connected region of at least faintly dark pixels that holds a
    // clearly dark one.
    const float weak = shrinking ? WeakInk : WeakInkEnlarging;
    RegionLabeller labeller(pw, Neighbours::Eight);
    for (int y = 0; y < ph; ++y) {
        const float *line = dark.data() + std::size_t(y) * pw;
        labeller.AddRow([line, weak](int x) { return line[x] >= weak; });
    }
    const RegionLabels faint = labeller.Finish();
    std::vector<bool> inked(faint.Regions.size(), false);
    for (std::size_t i = 0; i < faint.Runs.size(); ++i) {
        const PixelRun &run = faint.Runs[i];
        const float *line = dark.data() + std::size_t(run.Y) * pw;
        if (std::any_of(line + run.X0, line + run.X1 + 1, [](float d) { return d >= StrongInk; }))
            inked[std::size_t(faint.RegionOf[i])] = true;
    }
    std::vector<std::uint8_t> page(dark.size(), PageWhite);
    PaintRegions(page.data(), pw, faint, inked, PageBlack);

    RemovePageSpecks(page, pw, ph);
    return ToImage(page, pw, ph);
}

namespace {

// Clip art traced with more black than this is traced again, smoothed: the
// noise of a photo or of JPEG has become lines.
constexpr double MostCartoonBlack = 0.15;

} // namespace

PageOutcome PrepareColouringPage(const QImage &picture, PictureSource source)
{
    if (picture.isNull())
        return {std::nullopt, PageSkip::NearlyBlank};
    const QImage rgb = source == PictureSource::Raster ? FindPaperSheet(picture).Picture : OverWhite(picture);
    const ColourMeasure colour = MeasureColour(rgb);

    auto judged = [](std::optional<QImage> page, bool photo) -> PageOutcome {
        if (!page)
            return {std::nullopt, PageSkip::NearlyBlank};
        if (HollowBlackAreas(*page)) {
            // A hollowed area's inside may leave a pinhole where it was
            // narrow: the page is cleaned of specks again.
            std::vector<std::uint8_t> pixels(std::size_t(page->width()) * page->height());
            for (int y = 0; y < page->height(); ++y)
                std::copy_n(page->constScanLine(y), page->width(), pixels.data() + std::size_t(y) * page->width());
            RemovePageSpecks(pixels, page->width(), page->height());
            page = ToImage(pixels, page->width(), page->height());
        }
        const PageMeasure measure = MeasurePage(*page);
        const PageSkip skip = photo ? JudgePhotoPage(measure) : JudgePage(measure);
        if (skip != PageSkip::None)
            return {std::nullopt, skip};
        return {std::move(page), PageSkip::None};
    };
    if (!HasColourAreas(colour))
        return judged(PreparePage(rgb), false);
    // Flat clip art traces cleanly as it is.
    const bool photo = source == PictureSource::Raster && IsPhoto(colour);
    PageOutcome flat{std::nullopt, PageSkip::PhotoNoise};
    if (!photo) {
        flat = judged(PreparePage(ColourOutlines(rgb, 0)), false);
        if (!flat.Page || MeasurePage(*flat.Page).Black <= MostCartoonBlack)
            return flat;
    }
    // A photo, clip art photographed or compressed into noise, or a drawing
    // of fine shading: smoothed more each time, until its outlines are
    // regions to colour.
    PageOutcome outcome{std::nullopt, PageSkip::PhotoNoise};
    for (int smoothing = 1; smoothing <= 3; ++smoothing) {
        outcome = judged(PreparePage(ColourOutlines(rgb, smoothing)), true);
        if (outcome.Page)
            return outcome;
    }
    // Clip art keeps its first tracing; a photo that gave no drawing is
    // refused as a photo.
    if (!photo)
        return flat;
    return {std::nullopt, PageSkip::PhotoNoise};
}
