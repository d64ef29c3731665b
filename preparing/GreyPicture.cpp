/*
 * Turns a picture of any pixel format into a tightly packed buffer of lightness bytes. Grey and
 * 24-bit pictures are read as they are, other opaque ones go through 32-bit RGB, and those with
 * alpha are blended over white.
 */
#include "preparing/GreyPicture.h"

#include <algorithm>

namespace {

inline std::uint8_t Lightness(int r, int g, int b)
{
    // Rec. 601 weights in fixed point, as the eye ranks the colours of ink.
    return std::uint8_t((r * 77 + g * 150 + b * 29 + 128) >> 8);
}

} // namespace

GreyPicture ToGrey(const QImage &picture)
{
    GreyPicture grey;
    grey.Width = picture.width();
    grey.Height = picture.height();
    grey.Pixels.resize(std::size_t(grey.Width) * grey.Height);
    auto *out = grey.Pixels.data();

    // Rows go one at a time because QImage pads its scan lines to four bytes, while Pixels has no
    // padding.
    if (picture.format() == QImage::Format_Grayscale8) {
        for (int y = 0; y < grey.Height; ++y, out += grey.Width)
            std::copy_n(picture.constScanLine(y), grey.Width, out);
        return grey;
    }
    if (picture.format() == QImage::Format_RGB888) {
        for (int y = 0; y < grey.Height; ++y, out += grey.Width) {
            const uchar *p = picture.constScanLine(y);
            for (int x = 0; x < grey.Width; ++x, p += 3)
                out[x] = Lightness(p[0], p[1], p[2]);
        }
        return grey;
    }
    if (!picture.hasAlphaChannel()) {
        const QImage rgb = picture.format() == QImage::Format_RGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < grey.Height; ++y, out += grey.Width) {
            const auto *p = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < grey.Width; ++x)
                out[x] = Lightness(qRed(p[x]), qGreen(p[x]), qBlue(p[x]));
        }
        return grey;
    }
    // Transparent pixels are paper: blended over white by their coverage.
    const QImage argb = picture.format() == QImage::Format_ARGB32
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.Height; ++y, out += grey.Width) {
        const auto *p = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < grey.Width; ++x) {
            const int a = qAlpha(p[x]);
            const int light = Lightness(qRed(p[x]), qGreen(p[x]), qBlue(p[x]));
            // Adding 127 rounds to nearest: black at alpha 128 gives 32512 / 255 = 127, and alpha
            // 0 gives 255 whatever the hidden colour.
            out[x] = std::uint8_t((light * a + 255 * (255 - a) + 127) / 255);
        }
    }
    return grey;
}
