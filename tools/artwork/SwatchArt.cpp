#include "colouring/KoloryWykaz.h"
#include "layout/Layout.h"
#include "tools/artwork/Pictures.h"

#include <QPainter>

// Swatch images: twenty flat squares of the table's colours on white, each
// sunk into a groove (grey above and left, light grey below and right). The
// squares are drawn without anti-aliasing so every pixel of a square is
// exactly the table colour before compression.
QImage DrawSwatchImage(int set)
{
    using namespace Layout::Swatch;
    QImage image = NewPicture(ImageSize.width(), ImageSize.height(), Qt::white);
    QPainter p(&image);
    const QColor grooveDark(0x9C, 0x9C, 0x9C);
    const QColor grooveLight(0xD8, 0xD8, 0xD8);
    for (int k = 1; k <= Columns * Rows; ++k) {
        const QRect sq = SquareRect(k);
        p.fillRect(sq.x() - 1, sq.y() - 1, sq.width() + 1, 1, grooveDark);
        p.fillRect(sq.x() - 1, sq.y() - 1, 1, sq.height() + 1, grooveDark);
        p.fillRect(sq.x(), sq.bottom() + 1, sq.width() + 1, 1, grooveLight);
        p.fillRect(sq.right() + 1, sq.y(), 1, sq.height() + 1, grooveLight);
        p.fillRect(sq, ColourToQColor(SwatchColour(set, k)));
    }
    return image;
}
