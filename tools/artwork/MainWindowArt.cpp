#include "colouring/KoloryWykaz.h"
#include "layout/Layout.h"
#include "tools/artwork/Pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace Layout::Main;

void DrawSvgIcon(QPainter &p, const ArtSources &src, const QString &file, const QRect &at)
{
    src.Render(p, QStringLiteral("pictograms/") + file, QRectF(at));
}

// A small square emblem under a palette-set hotspot, with a dark rim and a
// touch of gloss in its upper left corner.
static void DrawSetSquare(QPainter &p, const QRect &r, const QColor &colour)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Style::Outline);
    p.drawRoundedRect(QRectF(r), 2.5, 2.5);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 1.5, 1.5);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawEllipse(QRectF(r.x() + 3, r.y() + 3, 5, 4));
    p.restore();
}

// The emblem of a mixed set: four colours of the set in a two-by-two grid.
static void DrawSetEmblem(QPainter &p, const QRect &r, int set, const std::array<int, 4> &cells)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Style::Outline);
    p.drawRoundedRect(QRectF(r), 2.5, 2.5);
    const QRectF in = QRectF(r).adjusted(1, 1, -1, -1);
    const qreal hw = in.width() / 2, hh = in.height() / 2;
    p.setClipRect(in);
    for (int i = 0; i < 4; ++i) {
        const QRectF q(in.x() + (i % 2) * hw, in.y() + (i / 2) * hh, hw, hh);
        p.fillRect(q, ColourToQColor(SwatchColour(set, cells[std::size_t(i)])));
    }
    p.restore();
}

static void DrawTitleBand(QPainter &p, const ArtSources &src)
{
    p.fillRect(TitleBand, Style::Title);
    p.fillRect(QRect(0, TitleBand.bottom(), TitleBand.width(), 1), Style::Frame.darker(140));

    // the name of the program in bright letters
    Style::DrawRainbowWord(p, QPointF(12, 20), Style::Lettering(22), QStringLiteral("Barwiki"),
                           QColor(0x12, 0x30, 0x18), 0.9, 1.0);

    // a soft pill behind the four frame buttons
    const QRect pill(LResize.left() - 5, 2, LClose.right() + 5 - (LResize.left() - 5), 20);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Style::Frame);
    p.drawRoundedRect(QRectF(pill), 10, 10);
    p.restore();

    DrawSvgIcon(p, src, QStringLiteral("pasek_pioro.svg"), LResize);
    DrawSvgIcon(p, src, QStringLiteral("pasek_pomoc.svg"), LHelp);
    DrawSvgIcon(p, src, QStringLiteral("pasek_minimalizuj.svg"), LMinimize);
    DrawSvgIcon(p, src, QStringLiteral("pasek_zamknij.svg"), LClose);
}

static void DrawMenuBox(QPainter &p, const ArtSources &src)
{
    Style::DrawHeadedBox(p, MenuBox, 22, QStringLiteral("Menu"));
    DrawSvgIcon(p, src, QStringLiteral("menu_miniatury.svg"), LOpenMiniatury);
    DrawSvgIcon(p, src, QStringLiteral("menu_kopiuj.svg"), LKopiujObrazek);
    DrawSvgIcon(p, src, QStringLiteral("menu_cofnij.svg"), LCofnij);
    // a short word under each pictogram
    p.save();
    p.setPen(Style::Frame);
    p.setFont(Style::Lettering(11));
    const int labelTop = std::max({LOpenMiniatury.bottom(), LKopiujObrazek.bottom(), LCofnij.bottom()}) + 2;
    auto label = [&](const QRect &icon, const QString &text) {
        p.drawText(QRect(icon.center().x() - 30, labelTop, 61, 14), Qt::AlignHCenter | Qt::AlignTop, text);
    };
    label(LOpenMiniatury, QStringLiteral("Obrazki"));
    label(LKopiujObrazek, QStringLiteral("Kopiuj"));
    label(LCofnij, QStringLiteral("Cofnij"));
    p.restore();
}

// The free ground between the menu and the palette boxes holds a cup of
// crayons.
static void DrawCrayonCup(QPainter &p, const ArtSources &src)
{
    const QRect place(MenuBox.left(), MenuBox.bottom() + 8, MenuBox.width(),
                      SetColumn.top() - MenuBox.bottom() - 14);
    const QSize cup(178, 112);
    DrawSvgIcon(p, src, QStringLiteral("kubek_kredek.svg"),
                QRect(place.center().x() - cup.width() / 2 + 1, place.center().y() - cup.height() / 2 + 1,
                      cup.width(), cup.height()));
}

static void DrawNameBar(QPainter &p, const ArtSources &src)
{
    p.save();
    QPainterPath bar;
    bar.addRoundedRect(QRectF(NameBar).adjusted(1, 1, -1, -1), 6, 6);
    p.fillPath(bar.translated(3, 3), Style::GroundShade);
    p.fillPath(bar, Style::Title);
    p.setPen(QPen(Style::Frame.darker(130), 2));
    p.drawPath(bar);
    p.restore();
    // a little crayon before the file name
    DrawSvgIcon(p, src, QStringLiteral("kredka.svg"),
                QRect(NameBar.x() + 6, NameBar.y() + 3, 20, 16));
}

static void DrawPictureFrame(QPainter &p)
{
    Style::DrawBox(p, PictureFrame, Style::BoxInsideSoft, 10);
    p.save();
    // the canvas lies on a white sheet with a shadow to its lower right
    p.fillRect(PPodObraz.translated(4, 4), QColor(0xB8, 0xC9, 0xB0));
    p.fillRect(PPodObraz.translated(2, 2), QColor(0xA3, 0xB8, 0x9B));
    p.fillRect(PPodObraz.adjusted(-1, -1, 1, 1), QColor(0x8C, 0xA3, 0x85));
    p.fillRect(PPodObraz, Qt::white);
    p.restore();
}

static void DrawSetColumn(QPainter &p)
{
    Style::DrawHeadedBox(p, SetColumn, 22, QStringLiteral("Odcienie"), 12);
    // sets 5..10: blues, reds, greens, oranges, violets, yellows
    const std::array<QColor, 6> colours{
        QColor(0x6C, 0xB4, 0xF0), QColor(0xE8, 0x41, 0x41), QColor(0x5C, 0xBF, 0x4A),
        QColor(0xD9, 0x9A, 0x2B), QColor(0xD6, 0x3C, 0xD9), QColor(0xFB, 0xE5, 0x3C)};
    for (int i = 0; i < 6; ++i)
        DrawSetSquare(p, LPaleta[std::size_t(4 + i)], colours[std::size_t(i)]);
}

static void DrawPaletteBox(QPainter &p)
{
    Style::DrawHeadedBox(p, PaletteBox, 22, QStringLiteral("Kolory"));
    // a sunk well where the swatch image lies
    p.fillRect(PPodBarwiki.adjusted(-2, -2, 2, 2), QColor(0xDD, 0xE6, 0xD8));
    p.fillRect(PPodBarwiki.adjusted(-1, -1, 1, 1), QColor(0x9C, 0xB0, 0x95));
    p.fillRect(PPodBarwiki, Qt::white);
}

static void DrawSetEmblems(QPainter &p)
{
    Style::DrawHeadedBox(p, SetEmblems, 22, QStringLiteral("Zestawy"));
    // sets 1..4: basic, pastel, artistic, greys
    DrawSetEmblem(p, LPaleta[0], 1, {11, 9, 4, 8});
    DrawSetEmblem(p, LPaleta[1], 2, {1, 3, 9, 6});
    DrawSetEmblem(p, LPaleta[2], 3, {1, 4, 10, 7});
    DrawSetEmblem(p, LPaleta[3], 4, {3, 8, 13, 18});
}

// Two overlapping colour squares: the front one (left button) at the upper
// left, the back one (right button) showing an L-shaped part. The colour
// patches of the window cover exactly the inside of each square; the 2-pixel
// dark rims stay visible around them.
static void DrawIndicatorBox(QPainter &p)
{
    Style::DrawBox(p, IndicatorBox, Style::BoxInside, 8);
    const QRect back(LAktDol2.left() - 2, LAktDol1.top() - 2, LAktDol2.width() + 4,
                     LAktDol1.height() + LAktDol2.height() + 4);
    const QRect front = LAktGora.adjusted(-2, -2, 2, 2);
    p.fillRect(back, Style::Outline);
    p.fillRect(back.adjusted(2, 2, -2, -2), QColor(255, 255, 255));
    p.fillRect(front, Style::Outline);
    p.fillRect(LAktGora, QColor(153, 205, 255));
}

static void DrawFootBar(QPainter &p)
{
    p.save();
    QPainterPath bar;
    bar.addRoundedRect(QRectF(FootBar).adjusted(1, 1, -1, -1), 9, 9);
    p.fillPath(bar.translated(2, 2), Style::GroundShade);
    p.fillPath(bar, Style::Title);
    p.setPen(QPen(Style::Frame.darker(130), 2));
    p.drawPath(bar);
    const std::array<QColor, 6> dots{Style::Red, Style::Orange, Style::Yellow,
                                     Style::LightGreen, Style::Blue, Style::Violet};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(dots[std::size_t(i)]);
        p.drawEllipse(QPointF(FootBar.x() + 14 + i * 9, FootBar.center().y() + 0.5), 3, 3);
    }
    p.setPen(Qt::white);
    p.setFont(Style::Lettering(13));
    p.drawText(QRect(FootBar.x() + 68, FootBar.y(), FootBar.width() - 76, FootBar.height()),
               Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Barwiki – kolorowanka dla dzieci"));
    p.restore();
}

QImage DrawMainBackground(const ArtSources &src)
{
    QImage image = NewPicture(ArtworkSize.width(), ArtworkSize.height(), Style::Ground);
    QPainter p(&image);
    PrepareSmooth(p);
    DrawTitleBand(p, src);
    DrawMenuBox(p, src);
    DrawCrayonCup(p, src);
    DrawNameBar(p, src);
    DrawPictureFrame(p);
    DrawSetColumn(p);
    DrawPaletteBox(p);
    DrawSetEmblems(p);
    DrawIndicatorBox(p);
    DrawFootBar(p);
    return image;
}
