#pragma once

// Where the built-in artwork lives in the program's resources. The pictures are
// rendered at build time from artwork/src and artwork/tool and embedded by the
// barwiki_artwork library; linking that library is all a program needs, the
// resources register themselves at start-up.
//
// Named images are looked up by LoadResourceImage, ignoring letter case; they
// are stored under upper-case names without an extension. Window pictures are
// loaded straight into their windows with QImage / QPixmap.

#include <QString>
#include <array>

namespace ArtworkNames {

inline constexpr char NamedPrefix[] = ":/named/";

// Where LoadResourceImage finds the named image `name`.
inline QString NamedPath(const QString &name)
{
    return QLatin1String(NamedPrefix) + name.toUpper();
}

// Names the program asks LoadResourceImage for (the swatch images' names come
// from PaletteImageName).
inline constexpr char Startowa[] = "Startowa";
inline constexpr char Klown[] = "Klown";
inline constexpr char IkonyFolder[] = "IkonyFolder";
inline constexpr char PodMiniature[] = "PodMiniature";

// Window pictures.
inline constexpr char GlownyTlo[] = ":/windows/GLOWNY_TLO";       // main window background
inline constexpr char MiniaturyTlo[] = ":/windows/MINIATURY_TLO"; // browser background
inline constexpr char Wstecz[] = ":/windows/WSTECZ";              // left arrow, also the browser's close button
inline constexpr char Dalej[] = ":/windows/DALEJ";                // right arrow
inline constexpr char About[] = ":/windows/ABOUT";                // about window picture
inline constexpr char FolderyWyzej[] = ":/windows/FOLDERY_WYZEJ"; // folder column: the folders before
inline constexpr char FolderyNizej[] = ":/windows/FOLDERY_NIZEJ"; // folder column: the folders after
// The icon chooser shows the icon sheet itself.
inline constexpr char IkonyFolderPicture[] = ":/named/IKONYFOLDER";

struct Entry {
    const char *Path;
    int Width;
    int Height;
};

// Every built-in picture with its size: the fourteen named images (the ten
// swatch images in palette-set order first) and the seven window pictures.
inline constexpr std::array<Entry, 14> NamedImages{{
    {":/named/PODSTAWA", 91, 118},
    {":/named/PASTELE", 91, 118},
    {":/named/ARTYSTYCZNE", 91, 118},
    {":/named/SZARE", 91, 118},
    {":/named/NIEBIESKIE", 91, 118},
    {":/named/CZERWONE", 91, 118},
    {":/named/ZIELONE", 91, 118},
    {":/named/POMARANCZ", 91, 118},
    {":/named/FIOLET", 91, 118},
    {":/named/ZOLTE", 91, 118},
    {":/named/STARTOWA", 580, 400},
    {":/named/KLOWN", 210, 210},
    {":/named/IKONYFOLDER", 352, 132},
    {":/named/PODMINIATURE", 156, 106},
}};

inline constexpr std::array<Entry, 7> WindowPictures{{
    {GlownyTlo, 800, 572},
    {MiniaturyTlo, 607, 458},
    {Wstecz, 29, 29},
    {Dalej, 29, 29},
    {About, 250, 250},
    {FolderyWyzej, 26, 24},
    {FolderyNizej, 26, 24},
}};

} // namespace ArtworkNames
