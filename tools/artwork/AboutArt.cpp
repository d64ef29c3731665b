#include "layout/Layout.h"
#include "tools/artwork/Pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

using namespace Layout::About;

// The about picture. Only its top-left 248 x 247 pixels are shown, so the
// panel is framed within that part and the rest is frame colour.
QImage DrawAboutPicture(const ArtSources &src)
{
    QImage image = NewPicture(PictureSize.width(), PictureSize.height(), Style::Title);
    QPainter p(&image);
    PrepareSmooth(p);

    const QRect panel(QPoint(0, 0), ClientSize);
    p.fillRect(panel, Style::Title);
    p.fillRect(panel.adjusted(2, 2, -2, -2), Style::BoxInside);

    // title band
    const QRect band(2, 2, panel.width() - 4, 26);
    p.fillRect(band, Style::Heading);
    p.fillRect(QRect(band.x(), band.y(), band.width(), 2), Style::Heading.lighter(118));
    p.fillRect(QRect(band.x(), band.bottom() + 1, band.width(), 2), Style::Frame);
    p.setPen(Qt::white);
    p.setFont(Style::Lettering(15));
    p.drawText(band.adjusted(10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("O programie"));

    // the clown at the upper right, as a portrait in a round frame
    const QPointF centre(190, 86);
    const qreal radius = 50;
    QPainterPath medal;
    medal.addEllipse(centre, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xEE, 0xF5, 0xEA));
    p.drawPath(medal);
    p.save();
    p.setClipPath(medal);
    src.RenderOrPlaceholder(p, QStringLiteral("klown.svg"),
                            QRect(int(centre.x() - 56), int(centre.y() - 52), 112, 112));
    p.restore();
    p.setPen(QPen(Style::Heading, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius + 0.5, radius + 0.5);

    // lettering
    Style::DrawRainbowWord(p, QPointF(16, 78), Style::Lettering(32), QStringLiteral("Barwiki"),
                           Style::Outline, 1.3, 0.6);
    p.setPen(Style::Frame);
    p.setFont(Style::Lettering(14));
    p.drawText(QPointF(18, 100), QStringLiteral("wersja 1.0"));
    p.setPen(Style::Outline);
    p.setFont(Style::Lettering(13, false));
    p.drawText(QRect(16, 138, 216, 36), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Kolorowanka dla dzieci.\nWybierz obrazek, kolor i klikaj!"));

    // the help link, under the LOpenHelp hotspot
    p.setFont(Style::Lettering(13, false));
    p.drawText(QRect(16, LOpenHelp.y(), LOpenHelp.x() - 20, LOpenHelp.height()),
               Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Dla rodziców:"));
    // the largest size at which the word fits the hotspot
    int linkSize = 14;
    while (linkSize > 9
           && QFontMetrics(Style::Lettering(linkSize)).horizontalAdvance(QStringLiteral("Pomoc"))
                  > LOpenHelp.width() - 3)
        --linkSize;
    p.setFont(Style::Lettering(linkSize));
    p.setPen(Style::Blue.darker(115));
    p.drawText(LOpenHelp.adjusted(0, -1, 0, -2), Qt::AlignCenter, QStringLiteral("Pomoc"));
    p.fillRect(QRect(LOpenHelp.x() + 2, LOpenHelp.bottom() - 1, LOpenHelp.width() - 4, 2),
               Style::Blue.darker(115));

    // a row of bright dots along the bottom
    const std::array<QColor, 7> dots{Style::Red, Style::Orange, Style::Yellow, Style::LightGreen,
                                     Style::Blue, Style::Violet, Style::Pink};
    p.setPen(QPen(Style::Outline, 0.8));
    for (std::size_t i = 0; i < dots.size(); ++i) {
        p.setBrush(dots[i]);
        p.drawEllipse(QPointF(134 + 14.0 * qreal(i), 222), 4.5, 4.5);
    }

    // the close arrow in the lower left corner
    DrawSvgIcon(p, src, QStringLiteral("strzalka.svg"), LCloseAbout);
    return image;
}

QImage DrawIllustration(const ArtSources &src, const QString &file, int width, int height)
{
    QImage image = NewPicture(width, height, Qt::white);
    QPainter p(&image);
    PrepareSmooth(p);
    src.RenderOrPlaceholder(p, file, QRect(0, 0, width, height));
    return image;
}
