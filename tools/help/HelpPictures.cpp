// Build-time tool that draws the pictures of the help document from the
// program's own built-in artwork and geometry, so the help shows exactly what
// the program shows and no picture is kept in the repository twice.
// Usage: barwiki_help_pictures <output folder>
// Writes PNG files; the same build always writes the same bytes.

#include "colouring/FloodFill.h"
#include "common/Colour.h"
#include "imaging/ImageLoaders.h"
#include "layout/ArtworkNames.h"
#include "layout/Layout.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

namespace M = Layout::Main;

const Colour LeftStart = ColourFromRgb(153, 205, 255);  // the left button's colour at start
const Colour RightStart = ColourFromRgb(255, 255, 255); // the right button's colour at start

QImage Window(const char *path)
{
    QImage image(QString::fromLatin1(path));
    if (image.isNull())
        throw std::runtime_error(std::string("missing built-in picture ") + path);
    return image.convertToFormat(QImage::Format_RGB888);
}

QImage Named(const char *name)
{
    QImage image;
    LoadResourceImage(QString::fromLatin1(name), image);
    return image;
}

// A fresh picture without the text fields a decoded JPEG may carry, so the
// PNG holds pixels only.
QImage Blank(QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::white);
    return image;
}

QImage Crop(const QImage &from, const QRect &r)
{
    QImage out = Blank(r.size());
    QPainter p(&out);
    p.drawImage(QPoint(0, 0), from, r);
    return out;
}

// Enlarged with smooth filtering, for the small pictograms.
QImage Enlarged(const QImage &image, int factor)
{
    return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Enlarged pixel for pixel, so single pixels stay visible as squares.
QImage Pixels(const QImage &image, int factor)
{
    return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The main window as it looks after start: the background, the start picture
// on the canvas, the first palette set and the two colour indicators.
QImage MainWindow()
{
    QImage window = Blank(M::ArtworkSize);
    QPainter p(&window);
    p.drawImage(QPoint(0, 0), Window(ArtworkNames::GlownyTlo));
    p.drawImage(M::PPodObraz.topLeft(), Named(ArtworkNames::Startowa),
                QRect(QPoint(0, 0), M::PPodObraz.size()));
    p.drawImage(M::PPodBarwiki.topLeft(), Named("Podstawa"));
    p.fillRect(M::LAktGora, ColourToQColor(LeftStart));
    p.fillRect(M::LAktDol1, ColourToQColor(RightStart));
    p.fillRect(M::LAktDol2, ColourToQColor(RightStart));
    return window;
}

// Three small pictures that show why outlines must be closed and free of
// grey edges, each coloured with the program's own fill. Drawn small and
// enlarged pixel for pixel, so the pixels the fill leaves out can be seen.
enum class Outline { Closed, Gap, Smoothed };

QImage OutlineExample(Outline kind)
{
    const QSize size(72, 52);
    const QRectF ball(20.5, 8.5, 32, 32);
    QImage image = Blank(size);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, kind == Outline::Smoothed);
        p.setPen(QPen(Qt::black, kind == Outline::Smoothed ? 2.0 : 3.0, Qt::SolidLine,
                      Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        if (kind == Outline::Gap)
            p.drawArc(ball, 30 * 16, 330 * 16); // leaves a gap at the right
        else
            p.drawEllipse(ball);
        // the ground line
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(QPoint(6, 46), QPoint(65, 46));
    }
    // A press inside the ball with yellow, then one on the ground around it
    // with light blue; with a gap the first press has already coloured both.
    FloodFiller filler;
    filler.Fill(image, int(ball.center().x()), int(ball.center().y()),
                ColourFromRgb(255, 201, 40));
    if (kind != Outline::Gap)
        filler.Fill(image, 2, 2, LeftStart);
    return Pixels(image, 3);
}

void Write(const QDir &out, const QString &name, const QImage &image)
{
    const QString path = out.filePath(name);
    if (!image.save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    try {
        const QDir out(QString::fromLocal8Bit(argv[1]));
        if (!out.mkpath(QStringLiteral(".")))
            throw std::runtime_error("cannot create the output folder");

        const QImage window = MainWindow();
        Write(out, QStringLiteral("okno.png"), window);
        // The boxes with a few pixels of the ground around them (and their shadow).
        Write(out, QStringLiteral("menu.png"), Crop(window, M::MenuBox.adjusted(-6, -6, 6, 6)));
        const QRect colours = M::SetColumn | M::PaletteBox | M::SetEmblems | M::IndicatorBox;
        Write(out, QStringLiteral("kolory.png"), Crop(window, colours.adjusted(-6, -6, 6, 6)));
        // The pictograms at the right end of the title band: mode, help,
        // minimise, close.
        const QRect marks(M::LResize.left() - 6, M::TitleBand.top(),
                          M::TitleBand.right() + 1 - (M::LResize.left() - 6),
                          M::TitleBand.height());
        Write(out, QStringLiteral("pasek.png"), Enlarged(Crop(window, marks), 2));
        const QImage icons = Named(ArtworkNames::IkonyFolder);
        Write(out, QStringLiteral("ikony.png"), Crop(icons, icons.rect()));
        Write(out, QStringLiteral("kontur-zamkniety.png"), OutlineExample(Outline::Closed));
        Write(out, QStringLiteral("kontur-przerwa.png"), OutlineExample(Outline::Gap));
        Write(out, QStringLiteral("kontur-wygladzony.png"), OutlineExample(Outline::Smoothed));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "barwiki_help_pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
