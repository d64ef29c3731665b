// Build-time renderer of the built-in artwork. Draws every picture from the
// sources in artwork/src and the geometry and colours of the program, and
// writes them as JPEG files named as they are stored in the resources:
//   <out>/named/PODSTAWA ... <out>/windows/GLOWNY_TLO ...
// and the renditions for dense screens beside them (see layout/Renditions.h):
//   <out>/named/PODSTAWA@1.5x ... <out>/windows/GLOWNY_TLO@2x ...
// Usage: barwiki_render_artwork <source folder> <output folder>

#include "colouring/KoloryWykaz.h"
#include "layout/Renditions.h"
#include "tools/artwork/Pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <exception>
#include <vector>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source folder> <output folder>\n", argv[0]);
        return 2;
    }
    try {
        Style::RequireLetteringFont();
        const ArtSources src(QString::fromLocal8Bit(argv[1]));
        const QDir out(QString::fromLocal8Bit(argv[2]));
        if (!out.mkpath(QStringLiteral("named")) || !out.mkpath(QStringLiteral("windows")))
            throw std::runtime_error("cannot create the output folders");
        std::vector<double> densities{1.0};
        densities.insert(densities.end(), Renditions::Densities.begin(), Renditions::Densities.end());
        for (const double density : densities) {
            SetDensity(density);
            auto named = [&](const QString &name, const QImage &image, int quality = 95) {
                WriteJpeg(image, out.filePath(QStringLiteral("named/")
                                              + Renditions::RenditionPath(name, density)), quality);
            };
            auto window = [&](const QString &name, const QImage &image) {
                WriteJpeg(image, out.filePath(QStringLiteral("windows/")
                                              + Renditions::RenditionPath(name, density)));
            };

            // The swatch images show the colours the fill uses. At quality 95
            // the edges of the small squares ring by up to 10 steps into their
            // inside; at 100 (still lossy, a few kilobytes each) the inside
            // stays within 3.
            for (int set = 1; set <= PaletteSetCount; ++set)
                named(PaletteImageName(set).toUpper(), DrawSwatchImage(set), 100);
            // The canvas shows the start picture's own pixels at every density.
            if (density == 1.0)
                named(QStringLiteral("STARTOWA"),
                      DrawIllustration(src, QStringLiteral("startowa.svg"), 580, 400));
            named(QStringLiteral("KLOWN"), DrawIllustration(src, QStringLiteral("klown.svg"), 210, 210));
            named(QStringLiteral("IKONYFOLDER"),
                  DrawIllustration(src, QStringLiteral("ikony_folder.svg"), 352, 132));
            named(QStringLiteral("PODMINIATURE"), DrawThumbnailCard());

            window(QStringLiteral("GLOWNY_TLO"), DrawMainBackground(src));
            window(QStringLiteral("MINIATURY_TLO"), DrawBrowserBackground(src));
            window(QStringLiteral("WSTECZ"), DrawArrow(src, false));
            window(QStringLiteral("DALEJ"), DrawArrow(src, true));
            window(QStringLiteral("ABOUT"), DrawAboutPicture(src));
            window(QStringLiteral("FOLDERY_WYZEJ"), DrawFolderArrow(src, false));
            window(QStringLiteral("FOLDERY_NIZEJ"), DrawFolderArrow(src, true));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "barwiki_render_artwork: %s\n", e.what());
        return 1;
    }
    return 0;
}
