/*
 * Draws the boxes, lettering and placeholders the artwork is made of, renders the SVG sources and
 * writes finished pictures as JPEG. A picture begins in NewPicture, which takes its pixel count
 * from the density last given to SetDensity, so the density has to be set first. A painter on it
 * goes through PrepareSmooth, and the Style functions and ArtSources then draw with it in 1x
 * coordinates. A missing font, an unreadable SVG or a failed write surfaces as std::runtime_error.
 */
#include "tools/artwork/HouseStyle.h"

#include "layout/Renditions.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <stdexcept>

namespace Style {

void RequireLetteringFont()
{
    if (!QFontDatabase::families().contains(LetteringFamily))
        throw std::runtime_error("the lettering face \"Comic Neue\" is not installed "
                                 "(Debian package fonts-comic-neue, see scripts/packages.txt)");
}

QFont Lettering(int pixelSize, bool bold)
{
    QFont f(LetteringFamily);
    // A size in pixels keeps the lettering independent of the screen's dots per inch.
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Rounded rectangle whose 2-pixel stroke lies exactly inside `outer`.
static QPainterPath FramePath(const QRect &outer, int radius)
{
    QPainterPath path;
    // The stroke is centred on the path, so a path inset by 1 puts the stroke's outer edge on
    // `outer`. With radius 8 the path turns at 7, and the outer edge at 8 again.
    path.addRoundedRect(QRectF(outer).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    return path;
}

void DrawBox(QPainter &p, const QRect &outer, const QColor &inside, int radius, bool shadow)
{
    p.save();
    if (shadow) {
        QPainterPath s;
        // The shadow reaches 3 pixels beyond `outer` on the right and at the bottom, so the caller
        // has to leave that room.
        s.addRoundedRect(QRectF(outer).translated(3, 3), radius, radius);
        p.fillPath(s, GroundShade);
    }
    const QPainterPath path = FramePath(outer, radius);
    p.fillPath(path, inside);
    p.setPen(QPen(Frame, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

void DrawHeadedBox(QPainter &p, const QRect &outer, int band, const QString &heading,
                   int pixelSize, const QColor &inside)
{
    DrawBox(p, outer, inside);
    p.save();
    // The radius must match DrawBox's default of 8, or the band's corners would not follow the
    // box.
    const QPainterPath path = FramePath(outer, 8);
    p.setClipPath(path);
    const QRect bandRect(outer.x(), outer.y(), outer.width(), band);
    p.fillRect(bandRect, Heading);
    // a lighter rim on the band's top edge gives it a little relief
    p.fillRect(QRect(outer.x(), outer.y() + 2, outer.width(), 2), Heading.lighter(118));
    // The clip runs along the middle of the frame's stroke and would cut off its outer half, so it
    // is lifted before the frame is drawn again over the band.
    p.setClipping(false);
    p.setPen(QPen(Frame, 2));
    // Centred on band - 1, the 2-pixel line ends exactly at the band's height: for 22 it covers 20
    // to 22.
    p.drawLine(QPointF(outer.x() + 1, outer.y() + band - 1),
               QPointF(outer.right(), outer.y() + band - 1));
    p.drawPath(path);
    p.setPen(Qt::white);
    p.setFont(Lettering(pixelSize));
    p.drawText(bandRect.adjusted(2, 1, -2, -1), Qt::AlignCenter, heading);
    p.restore();
}

void DrawOutlinedText(QPainter &p, const QPointF &baseline, const QFont &font,
                      const QString &text, const QColor &fill, const QColor &rim,
                      qreal rimWidth, qreal embolden)
{
    QPainterPath path;
    path.addText(baseline, font, text);
    p.save();
    p.setBrush(Qt::NoBrush);
    // Half of the pen falls outside the letter. With rimWidth 1.3 and embolden 0.6 it is 3.2 wide
    // and reaches out 1.6; the fill's own 0.6 pen then covers 0.3, leaving a rim of 1.3.
    p.setPen(QPen(rim, rimWidth * 2 + embolden, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.fillPath(path, fill);
    if (embolden > 0) {
        p.setPen(QPen(fill, embolden, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    p.restore();
}

void DrawRainbowWord(QPainter &p, const QPointF &baseline, const QFont &font,
                     const QString &text, const QColor &rim, qreal rimWidth, qreal embolden)
{
    const std::array<QColor, 7> colours{Red, Orange, Yellow, LightGreen, Blue, Violet, Pink};
    QFontMetricsF fm(font);
    qreal x = baseline.x();
    for (int i = 0; i < text.size(); ++i) {
        const QString letter = text.mid(i, 1);
        DrawOutlinedText(p, QPointF(x, baseline.y()), font, letter,
                         colours[std::size_t(i) % colours.size()], rim, rimWidth, embolden);
        // The extra advance makes room for rim and thickening; 1.3 and 0.6 add 0.65 + 0.6 = 1.25
        // pixels per letter.
        x += fm.horizontalAdvance(letter) + rimWidth * 0.5 + embolden;
    }
}

void DrawPlaceholder(QPainter &p, const QRect &r, const QString &what)
{
    p.save();
    p.setClipRect(r);
    p.fillRect(r, QColor(0xF2, 0xF2, 0xF2));
    p.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 2));
    // Starting at minus the height lets the slanted lines cover the lower left corner too; what
    // sticks out is clipped.
    for (int d = -r.height(); d < r.width(); d += 14)
        p.drawLine(r.x() + d, r.bottom() + 1, r.x() + d + r.height(), r.y());
    p.setPen(QPen(Red, 2, Qt::DashLine));
    p.drawRect(QRectF(r).adjusted(1, 1, -1, -1));
    p.setPen(Red);
    // A tenth of the height, held between 9 and 22: a height of 112 gives 11, one of 50 gives 9.
    p.setFont(Lettering(qBound(9, r.height() / 10, 22)));
    p.drawText(r.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("PLACEHOLDER\n%1").arg(what));
    p.restore();
}

} // namespace Style

bool ArtSources::Has(const QString &name) const
{
    return QFile::exists(Path(name));
}

void ArtSources::Render(QPainter &p, const QString &name, const QRectF &target) const
{
    QSvgRenderer svg(Path(name));
    if (!svg.isValid())
        throw std::runtime_error("cannot read the vector source " + Path(name).toStdString());
    svg.setAspectRatioMode(Qt::IgnoreAspectRatio);
    svg.render(&p, target);
}

void ArtSources::RenderOrPlaceholder(QPainter &p, const QString &name, const QRect &target) const
{
    // Only an absent file leads to the placeholder; one that exists but cannot be parsed still
    // throws in Render.
    if (Has(name))
        Render(p, name, target);
    else
        Style::DrawPlaceholder(p, target, name);
}

// Shared by the whole program; a change affects pictures made afterwards, while existing ones keep
// their ratio.
static double CurrentDensity = 1.0;

void SetDensity(double density)
{
    CurrentDensity = density;
}

double Density()
{
    return CurrentDensity;
}

QImage NewPicture(int width, int height, const QColor &fill)
{
    QImage image(Renditions::RenditionSize(QSize(width, height), CurrentDensity),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(CurrentDensity);
    // A new QImage holds uninitialised pixels, so the fill is needed even where drawing will cover
    // it.
    image.fill(fill);
    return image;
}

void PrepareSmooth(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Qt's JPEG writer always halves the colour resolution (4:2:0), which bleeds
// colour across the edges of small shapes and shifts flat swatch colours by
// more than a few steps. libjpeg is asked directly for full colour resolution
// (4:4:4); the same decoder reads it back.
void WriteJpeg(const QImage &image, const QString &path, int quality)
{
    // Three bytes per pixel in R, G, B order, matching input_components and in_color_space below.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);

    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr); // a libjpeg error ends the tool with its message
    jpeg_create_compress(&cinfo);
    unsigned char *data = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates and grows one itself with malloc, which is why it is
    // released with free.
    jpeg_mem_dest(&cinfo, &data, &size);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space and overwrite quality and sampling factors, so this
    // call stays between them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPLE *>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing flushes the last bytes and sets the final data and size, so the file is written
    // after it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly)
                         && file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size)
                         && file.flush();
    // Freed before the check, so the throw does not leak the buffer.
    std::free(data);
    if (!written)
        throw std::runtime_error("cannot write " + path.toStdString() + ": "
                                 + file.errorString().toStdString());
}
