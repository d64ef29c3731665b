#include "layout/Layout.h"
#include "tools/artwork/Pictures.h"

#include <QPainter>
#include <QPainterPath>

using namespace Layout::Browser;

// The browser: a green frame, a white strip behind the folder buttons, and a
// white field with a thin dark border around the thumbnails, the close button
// and the paging arrows.
QImage DrawBrowserBackground(const ArtSources &)
{
    QImage image = NewPicture(ClientSize.width(), ClientSize.height(), Style::Heading);
    QPainter p(&image);
    PrepareSmooth(p);

    // frame: dark rim, a lighter inner rim
    p.fillRect(QRect(QPoint(0, 0), ClientSize), Style::Title);
    p.fillRect(QRect(QPoint(3, 3), ClientSize - QSize(6, 6)), Style::Heading);
    p.setPen(QPen(Style::Heading.lighter(125), 1));
    p.drawRect(QRectF(3.5, 3.5, ClientSize.width() - 8, ClientSize.height() - 8));

    // white strip behind the folder buttons
    const int stripTop = FolderButtonTops.front() - 5;
    const int stripBottom = FolderButtonTops.back() + FolderButtonSize.height() + 5;
    const QRect strip(FolderButtonLeft - 5, stripTop, FolderButtonSize.width() + 10,
                      stripBottom - stripTop);
    Style::DrawBox(p, strip, Style::BoxInside, 8, false);

    // white field around the thumbnails and the buttons below them
    const QRect field(PPodMiniatury.left() - 6, PPodMiniatury.top() - 6,
                      PPodMiniatury.width() + 12,
                      PButWstecz.bottom() + 7 - (PPodMiniatury.top() - 6));
    p.fillRect(field.translated(3, 3), Style::Title);
    p.fillRect(field, Style::Outline);
    p.fillRect(field.adjusted(1, 1, -1, -1), Qt::white);
    // a faint rule between the thumbnails and the buttons
    p.fillRect(QRect(PPodMiniatury.left(), PPodMiniatury.bottom() + 4,
                     PPodMiniatury.width(), 1), QColor(0xDD, 0xE6, 0xD8));

    // heading over the field
    const QRect headRect(field.left(), 6, field.width(), field.top() - 10);
    p.setFont(Style::Lettering(20));
    p.setPen(Qt::white);
    p.drawText(headRect, Qt::AlignCenter, QStringLiteral("Wybierz obrazek do kolorowania"));
    const QFontMetrics fm(p.font());
    const int textWidth = fm.horizontalAdvance(QStringLiteral("Wybierz obrazek do kolorowania"));
    const std::array<QColor, 3> left{Style::Red, Style::Yellow, Style::Blue};
    const std::array<QColor, 3> right{Style::Orange, Style::Pink, Style::Violet};
    p.setPen(QPen(Style::Title, 1));
    for (int i = 0; i < 3; ++i) {
        const qreal y = headRect.center().y() + 1;
        p.setBrush(left[std::size_t(i)]);
        p.drawEllipse(QPointF(headRect.center().x() - textWidth / 2.0 - 14 - i * 12, y), 4, 4);
        p.setBrush(right[std::size_t(i)]);
        p.drawEllipse(QPointF(headRect.center().x() + textWidth / 2.0 + 14 + i * 12, y), 4, 4);
    }
    return image;
}

// A green arrow on the white of the field; the right arrow is the left one
// mirrored, so both stay alike.
QImage DrawArrow(const ArtSources &src, bool right)
{
    QImage image = NewPicture(ArrowSize.width(), ArrowSize.height(), Qt::white);
    QPainter p(&image);
    PrepareSmooth(p);
    if (right) {
        p.translate(ArrowSize.width(), 0);
        p.scale(-1, 1);
    }
    DrawSvgIcon(p, src, QStringLiteral("strzalka.svg"), QRect(QPoint(0, 0), ArrowSize));
    return image;
}

// A paging arrow of the folder column: the thumbnail arrow's green arrow,
// turned to point up or down, on a small white box standing in the frame's
// green above or below the folder strip.
QImage DrawFolderArrow(const ArtSources &src, bool down)
{
    QImage image = NewPicture(FolderArrowSize.width(), FolderArrowSize.height(), Style::Heading);
    QPainter p(&image);
    PrepareSmooth(p);
    Style::DrawBox(p, QRect(QPoint(0, 0), FolderArrowSize), Qt::white, 6, false);
    const QRectF inner(QPointF(0, 0), FolderArrowSize);
    p.translate(inner.center());
    p.rotate(down ? -90 : 90);
    const int side = 18;
    DrawSvgIcon(p, src, QStringLiteral("strzalka.svg"), QRect(-side / 2, -side / 2, side, side));
    return image;
}

// The thumbnail card: a white face with a thin dark outline and a grey shadow
// along its right and bottom edges; the picture goes at (2, 2).
QImage DrawThumbnailCard()
{
    QImage image = NewPicture(CardSize.width(), CardSize.height(), Qt::white);
    QPainter p(&image);
    const QSize face = CardSize - QSize(CardShadow, CardShadow);
    // shadow: darkest next to the card, fading outwards
    for (int i = 0; i < CardShadow; ++i) {
        const int v = 0x98 + i * 0x0C;
        const QColor c(v, v, v);
        p.fillRect(QRect(face.width() + i, CardShadow, 1, face.height() - CardShadow + i + 1), c);
        p.fillRect(QRect(CardShadow, face.height() + i, face.width() - CardShadow + i + 1, 1), c);
    }
    p.fillRect(QRect(QPoint(0, 0), face), Style::Outline);
    p.fillRect(QRect(QPoint(1, 1), face - QSize(2, 2)), Qt::white);
    return image;
}
