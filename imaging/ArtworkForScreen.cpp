/*
 * Reads the 1x size, cuts the wanted rectangle out of a denser rendition or the picture itself,
 * and rescales that cut only when its density is not the screen's.
 */
#include "imaging/ArtworkForScreen.h"

#include "layout/Renditions.h"

#include <QImageReader>

#include <cmath>

QImage ArtworkForScreen(const QString &path, double devicePixelRatio, const QRect &part)
{
    // The 1x picture's size without decoding it.
    const QSize size = QImageReader(path).size();
    if (!size.isValid())
        return QImage();
    const QRect wanted = part.isEmpty() ? QRect(QPoint(0, 0), size) : part;

    double density = Renditions::DensityFor(devicePixelRatio);
    QImage source(Renditions::RenditionPath(path, density));
    if (source.isNull()) {
        // Density drops to 1 together with the source, because the corner and size of the cut
        // below are computed from it.
        density = 1.0;
        source = QImage(path);
        if (source.isNull())
            return QImage();
    }
    // The 1e-9 absorbs rounding error: a product of 149.9999999999 still floors to 150, not 149.
    const QPoint corner(int(std::floor(wanted.x() * density + 1e-9)),
                        int(std::floor(wanted.y() * density + 1e-9)));
    QImage piece = source.copy(QRect(corner, Renditions::RenditionSize(wanted.size(), density)));
    if (density != devicePixelRatio)
        piece = piece.scaled(Renditions::RenditionSize(wanted.size(), devicePixelRatio),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    piece.setDevicePixelRatio(devicePixelRatio);
    return piece;
}
