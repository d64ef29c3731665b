#pragma once

// Geometry shared by the windows and the artwork drawn for them. A hotspot and
// the pictogram under it both come from these numbers, so they cannot drift
// apart. All positions are in pixels; rectangles are (x, y, width, height).

#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>

namespace Layout {

// ---------------------------------------------------------------- main window
// Positions are relative to the 800 x 572 background panel PTlo.
namespace Main {
inline constexpr QSize ArtworkSize{800, 572};

inline constexpr QRect LAktDol1{46, 488, 13, 14};
inline constexpr std::array<QRect, 10> LPaleta{{
    {89, 478, 17, 18}, {112, 478, 17, 18}, {135, 478, 17, 18}, {158, 478, 17, 18},
    {32, 296, 17, 18}, {32, 319, 17, 18}, {32, 343, 17, 18},
    {32, 368, 17, 18}, {32, 391, 17, 18}, {32, 417, 17, 18},
}};
inline constexpr QRect LAktDol2{36, 502, 23, 9};
inline constexpr QRect LAktGora{21, 477, 23, 23};
inline constexpr QRect LNazwaPliku{224, 60, 529, 15};
inline constexpr QRect LOpenMiniatury{27, 88, 33, 33};
inline constexpr QRect LKopiujObrazek{86, 89, 33, 33};
inline constexpr QRect LCofnij{139, 88, 33, 33};
inline constexpr QRect LClose{779, 6, 13, 13};
inline constexpr QRect LHelp{745, 6, 13, 13};
inline constexpr QRect LListwaGorna{8, 4, 697, 17};
inline constexpr QRect LMinimize{764, 8, 13, 13};
inline constexpr QRect LResize{717, 6, 18, 14};
inline constexpr QRect PPodObraz{202, 96, 580, 400};   // the canvas
inline constexpr QRect PPodBarwiki{86, 293, 91, 118};  // the swatch image

// Regions of the background picture (approximate boxes the artwork draws).
inline constexpr QRect TitleBand{0, 0, 800, 24};
inline constexpr QRect MenuBox{10, 56, 178, 84};
inline constexpr QRect NameBar{194, 56, 598, 22};
inline constexpr QRect PictureFrame{194, 84, 598, 444};
inline constexpr QRect SetColumn{10, 265, 60, 193};
inline constexpr QRect PaletteBox{76, 265, 112, 173};
inline constexpr QRect SetEmblems{76, 445, 112, 83};
inline constexpr QRect IndicatorBox{10, 463, 60, 65};
inline constexpr QRect FootBar{527, 541, 265, 21};

// The browser window is placed over this spot of the artwork.
inline constexpr QPoint BrowserOffset{133, 49};
} // namespace Main

// --------------------------------------------------------------- about window
namespace About {
inline constexpr QSize ClientSize{248, 247};
inline constexpr QSize PictureSize{250, 250};
inline constexpr QRect LOpenHelp{178, 178, 39, 15};
inline constexpr QRect LCloseAbout{14, 207, 25, 25};
} // namespace About

// ------------------------------------------------------------- browser window
// Positions are relative to the browser's client area (its background panel).
namespace Browser {
inline constexpr QSize ClientSize{607, 458};
inline constexpr QRect PPodMiniatury{85, 45, 490, 330};  // the thumbnail field
inline constexpr int FolderButtonLeft = 12;
inline constexpr QSize FolderButtonSize{44, 44};
// Tops of PBut1..PBut7; the fourth is 208, one below the even spacing.
inline constexpr std::array<int, 7> FolderButtonTops{39, 95, 151, 208, 263, 319, 375};
inline constexpr QRect PButWstecz{488, 386, 29, 29};
inline constexpr QRect PButDalej{536, 386, 29, 29};
inline constexpr QRect PPodClose{88, 384, 29, 29};
inline constexpr QRect PWyborMiniatury{77, 49, 352, 132};
inline constexpr QSize ArrowSize{29, 29};
// Paging arrows of the folder column, shown only when the library has more
// folders than buttons: in the frame above and below the folder strip.
inline constexpr QRect PButFolderUp{21, 6, 26, 24};
inline constexpr QRect PButFolderDown{21, 428, 26, 24};
inline constexpr QSize FolderArrowSize{26, 24};

// Cells of the thumbnail field, numbered 1..9 column by column.
inline constexpr QSize ThumbnailHotspotSize{150, 100};
constexpr QPoint CellCorner(int k) // k = 1..9
{
    return QPoint(((k - 1) / 3) * 165 + 3, ((k - 1) % 3) * 110 + 3);
}
// The thumbnail card, and the shrunk picture drawn on it.
inline constexpr QSize CardSize{156, 106};
inline constexpr int CardShadow = 6;
inline constexpr QPoint ThumbnailOffset{2, 2};
inline constexpr QSize ThumbnailSize{146, 97};

inline constexpr QPoint ClownPosition{260, 20};
inline constexpr QSize ClownSize{210, 210};
} // namespace Browser

// ------------------------------------------------------------ swatch images
namespace Swatch {
inline constexpr QSize ImageSize{91, 118};
inline constexpr int Columns = 4;
inline constexpr int Rows = 5;
inline constexpr int SquareSize = 18;
// Square of cell k (1..20): x from 2 + 23c, y from 2 + 24r, 18 x 18.
constexpr QRect SquareRect(int k)
{
    return QRect(2 + 23 * ((k - 1) % Columns), 2 + 24 * ((k - 1) / Columns), SquareSize, SquareSize);
}
// Presses pick from a 22 x 22 grid from the top-left corner, independent of
// the painted squares.
inline constexpr int HitCell = 22;
} // namespace Swatch

// ---------------------------------------------------------------- icon sheet
namespace IconSheet {
inline constexpr QSize SheetSize{352, 132};
inline constexpr int Columns = 8;
inline constexpr int Cell = 44;
constexpr QRect IconRect(int n) // n = 1..24
{
    return QRect(((n - 1) % Columns) * Cell, ((n - 1) / Columns) * Cell, Cell, Cell);
}
} // namespace IconSheet

// ------------------------------------------------------------------ canvas
namespace Canvas {
inline constexpr QSize Size{580, 400};
inline constexpr QSize StartPictureSize{580, 400};
} // namespace Canvas

} // namespace Layout
