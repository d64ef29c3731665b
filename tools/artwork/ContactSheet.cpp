// Writes the built-in pictures, read back from the program's resources, onto
// one labelled sheet, so they can be judged side by side, and copies of the
// window pictures with their hotspots outlined and their controls filled in,
// to check at 100 % that every pictogram lies under its hotspot.
// Usage: barwiki_artwork_sheet <output folder>

#include "colouring/KoloryWykaz.h"
#include "imaging/ImageLoaders.h"
#include "layout/ArtworkNames.h"
#include "layout/Layout.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <vector>

namespace {

// One entry of the contact sheet; Sheet adds the pixel size to the label when it measures and
// draws it.
struct Shown {
    QString label;
    QImage image;
};

// A named image as the program loads it.
QImage LoadNamed(const QString &name)
{
    QImage image;
    LoadResourceImage(name, image);
    return image;
}
// Lets the char constants of ArtworkNames be passed as they are; PaletteImageName's result goes to
// the QString overload.
QImage LoadNamed(const char *name)
{
    return LoadNamed(QString::fromLatin1(name));
}

QImage Load(const char *path)
{
    QImage image(QString::fromLatin1(path));
    // A missing picture is reported but the null image is still returned. On the sheet it then
    // shows as a bare label reading 0 x 0, and the other pictures are still laid out.
    if (image.isNull())
        std::fprintf(stderr, "missing resource %s\n", path);
    return image;
}

// Works in two passes: the first loop fixes a position for each item, the second draws there. The
// sheet's height is known only after the first pass, so the image cannot be created earlier.
QImage Sheet(const std::vector<Shown> &items)
{
    const int width = 1700, gap = 16, labelHeight = 18;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    const QFontMetrics fm(f);
    // Both passes take their text from here, so the width reserved for a label is that of the text
    // drawn.
    auto label = [](const Shown &s) {
        return QStringLiteral("%1  %2 x %3").arg(s.label).arg(s.image.width()).arg(s.image.height());
    };
    // lay out in rows, left to right; a small picture gets the width of its label
    std::vector<QPoint> at;
    int x = gap, y = gap, rowHeight = 0;
    for (const Shown &s : items) {
        const QSize size = s.image.size().expandedTo(QSize(fm.horizontalAdvance(label(s)), 1));
        // Starts a new row when the item and its right gap would pass the sheet's edge. After a
        // picture 1000 wide, x is 16 + 1000 + 16 = 1032; one 700 wide would need 1748 of 1700, so
        // it goes to x = 16 below the tallest item of the row plus label and gap.
        if (x + size.width() + gap > width) {
            x = gap;
            y += rowHeight + labelHeight + gap;
            rowHeight = 0;
        }
        at.push_back(QPoint(x, y));
        x += size.width() + gap;
        rowHeight = std::max(rowHeight, size.height());
    }
    // The loop adds a row's height to y only when the next row begins, so the last row is added
    // here. With no items the sheet is 16 + 0 + 18 + 16 = 50 pixels high.
    QImage sheet(width, y + rowHeight + labelHeight + gap, QImage::Format_RGB32);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&sheet);
    p.setFont(f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Shown &s = items[i];
        p.setPen(Qt::white);
        // The point given to drawText is the baseline, so the text sits 12 pixels down in the
        // 18-pixel label strip above the picture.
        p.drawText(at[i] + QPoint(0, 12), label(s));
        p.drawImage(at[i] + QPoint(0, labelHeight), s.image);
    }
    return sheet;
}

void Outline(QPainter &p, const QRect &r, const QColor &c)
{
    p.setPen(QPen(c, 1));
    p.setBrush(Qt::NoBrush);
    // A 1-pixel pen makes drawRect cover one pixel more than the rectangle's width and height.
    // Taking one off each keeps the outline on the outermost pixels inside the hotspot.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts and font metrics need a QGuiApplication, so it is created before Sheet or the previews
    // use them.
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

    std::vector<Shown> items;
    for (const auto &e : ArtworkNames::NamedImages)
        items.push_back({QString::fromLatin1(e.Path), Load(e.Path)});
    for (const auto &e : ArtworkNames::WindowPictures)
        items.push_back({QString::fromLatin1(e.Path), Load(e.Path)});
    items.push_back({QStringLiteral("(chooser) ") + QString::fromLatin1(ArtworkNames::IkonyFolderPicture),
                     Load(ArtworkNames::IkonyFolderPicture)});
    const QString sheetPath = out.filePath(QStringLiteral("artwork_contact_sheet.png"));
    Sheet(items).save(sheetPath);

    // main window: hotspots in red, colour patches and picture panels in blue
    {
        using namespace Layout::Main;
        // QPainter cannot draw on a palette-indexed image, so the picture is brought to a 32-bit
        // format before it is painted on.
        QImage img = Load(ArtworkNames::GlownyTlo).convertToFormat(QImage::Format_RGB32);
        // The two images share their pixels until one is painted on; the painter then detaches
        // debug, so img stays free of outlines for the preview below.
        QImage debug = img;
        QPainter p(&debug);
        for (const QRect &r : LPaleta)
            Outline(p, r, Qt::red);
        for (const QRect &r : {LOpenMiniatury, LKopiujObrazek, LCofnij, LClose, LHelp, LMinimize,
                               LResize, LListwaGorna})
            Outline(p, r, Qt::red);
        for (const QRect &r : {LAktDol1, LAktDol2, LAktGora, LNazwaPliku, PPodObraz, PPodBarwiki})
            Outline(p, r, Qt::blue);
        // The painter is ended before saving, so that all drawing has reached the image.
        p.end();
        debug.save(out.filePath(QStringLiteral("artwork_hotspots_glowny.png")));

        // the window as it looks at start-up
        QPainter q(&img);
        q.drawImage(PPodObraz.topLeft(), LoadNamed(ArtworkNames::Startowa));
        q.drawImage(PPodBarwiki.topLeft(), LoadNamed(PaletteImageName(1)));
        q.fillRect(LAktGora, ColourToQColor(0xFFCD99));
        // The two lower patches get the same colour because together they are the visible L of one
        // back square.
        q.fillRect(LAktDol1, ColourToQColor(0x0000FF));
        q.fillRect(LAktDol2, ColourToQColor(0x0000FF));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        f.setPixelSize(11);
        q.setFont(f);
        q.setPen(Qt::white);
        q.drawText(LNazwaPliku, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Żółwik i ślimak"));
        q.end();
        img.save(out.filePath(QStringLiteral("artwork_preview_glowny.png")));
    }
    // about window: the shown part, with its two hotspots
    {
        using namespace Layout::About;
        // The crop starts at (0, 0), so the hotspot coordinates hold for the cropped picture
        // without any shift.
        QImage img = Load(ArtworkNames::About).copy(QRect(QPoint(0, 0), ClientSize));
        QPainter p(&img);
        Outline(p, LOpenHelp, Qt::red);
        Outline(p, LCloseAbout, Qt::red);
        p.end();
        img.save(out.filePath(QStringLiteral("artwork_hotspots_about.png")));
    }
    // browser: thumbnails, buttons and arrows in their places
    {
        using namespace Layout::Browser;
        QImage img = Load(ArtworkNames::MiniaturyTlo).convertToFormat(QImage::Format_RGB32);
        QImage debug = img;
        QPainter p(&debug);
        Outline(p, PPodMiniatury, Qt::blue);
        for (int top : FolderButtonTops)
            Outline(p, QRect(QPoint(FolderButtonLeft, top), FolderButtonSize), Qt::red);
        for (const QRect &r : {PButWstecz, PButDalej, PPodClose})
            Outline(p, r, Qt::red);
        p.end();
        debug.save(out.filePath(QStringLiteral("artwork_hotspots_miniatury.png")));

        QPainter q(&img);
        const QImage card = LoadNamed(ArtworkNames::PodMiniature);
        const QImage sheet = Load(ArtworkNames::IkonyFolderPicture);
        // Scaled to exactly ThumbnailSize, whatever the proportions of the source, and once for
        // all the cells.
        const QImage start = LoadNamed(ArtworkNames::Startowa).scaled(ThumbnailSize, Qt::IgnoreAspectRatio,
                                                             Qt::SmoothTransformation);
        // Cells are numbered from 1, and CellCorner gives a position relative to the thumbnail
        // panel, hence the added top-left corner. The card is drawn first, as the picture lies on
        // top of it.
        for (int k = 1; k <= 7; ++k) {
            const QPoint c = PPodMiniatury.topLeft() + CellCorner(k);
            q.drawImage(c, card);
            q.drawImage(c + ThumbnailOffset, start);
        }
        // Button tops are indexed from 0 but icons from 1, so the third button, i = 2, takes icon
        // 3.
        for (std::size_t i = 0; i < FolderButtonTops.size(); ++i)
            q.drawImage(QPoint(FolderButtonLeft, FolderButtonTops[i]),
                        sheet.copy(Layout::IconSheet::IconRect(int(i) + 1)));
        q.drawImage(PButWstecz.topLeft(), Load(ArtworkNames::Wstecz));
        q.drawImage(PButDalej.topLeft(), Load(ArtworkNames::Dalej));
        // The close button shows the same picture as the back arrow.
        q.drawImage(PPodClose.topLeft(), Load(ArtworkNames::Wstecz));
        q.end();
        img.save(out.filePath(QStringLiteral("artwork_preview_miniatury.png")));
    }
    std::printf("%s\n", qPrintable(sheetPath));
    return 0;
}
