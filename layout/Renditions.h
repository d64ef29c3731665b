#pragma once

// The skin drawn for dense screens. Besides its 1x picture (the design's
// pixels, the size the windows are laid out in), every window picture and the
// named pictures shown in a window are rendered at a few more densities from
// the same sources and drawing code. A rendition sits beside its picture in the
// resources under Qt's "@<density>x" naming: ":/windows/GLOWNY_TLO@2x" is the
// main window's background at two device pixels per pixel.
//
// The 1x pictures stay what everything that reads pixels reads (the swatch
// colours, the start picture on the canvas, the help pictures); renditions
// are only ever drawn. This header holds the scheme; imaging/ArtworkForScreen.h
// reads the pictures.

#include <QSize>
#include <QString>

#include <array>
#include <cmath>

namespace Renditions {

// The densities (device pixels per pixel) rendered besides 1, smallest first.
// artwork/CMakeLists.txt names the same files.
inline constexpr std::array<double, 3> Densities{1.5, 2.0, 3.0};

// The named pictures that have renditions, as stored under :/named/: the ten
// swatch images, the clown and the thumbnail card of the browser field, and
// the folder icon sheet. The start picture has none: the canvas shows the 1x
// bitmap itself.
inline constexpr std::array<const char *, 13> NamedWithRenditions{
    "PODSTAWA", "PASTELE", "ARTYSTYCZNE", "SZARE", "NIEBIESKIE", "CZERWONE", "ZIELONE",
    "POMARANCZ", "FIOLET", "ZOLTE", "KLOWN", "IKONYFOLDER", "PODMINIATURE"};

// A picture of the given size drawn at a density: every logical pixel is
// covered, so a fractional edge is rounded up (91 x 118 at 1.5 is 137 x 177).
inline QSize RenditionSize(QSize size, double density)
{
    return QSize(int(std::ceil(size.width() * density - 1e-9)),
                 int(std::ceil(size.height() * density - 1e-9)));
}

// ":/windows/GLOWNY_TLO" at 2 is ":/windows/GLOWNY_TLO@2x", at 1.5
// ":/windows/GLOWNY_TLO@1.5x"; at 1 the path itself.
inline QString RenditionPath(const QString &path, double density)
{
    if (density == 1.0)
        return path;
    return path + QLatin1Char('@') + QString::number(density) + QLatin1Char('x');
}

// The density whose rendition suits a screen of the given device pixel
// ratio: the smallest rendered density at least as large, else the largest.
// A ratio of 1 or less gets the 1x picture.
inline double DensityFor(double devicePixelRatio)
{
    if (devicePixelRatio <= 1.0)
        return 1.0;
    for (double density : Densities) {
        if (density >= devicePixelRatio)
            return density;
    }
    return Densities.back();
}

// imaging/ArtworkForScreen.h reads a picture for a screen by these rules.

} // namespace Renditions
