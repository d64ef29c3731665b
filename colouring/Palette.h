#pragma once

#include "common/Colour.h"
#include <QPoint>

// Presses on the swatch image pick from a grid of 22 x 22 cells counted from
// its top-left corner, independent of the painted squares. Column 5 (the last
// three pixel columns) and row 6 (the last eight pixel rows) lie outside the
// 4 x 5 squares: they give cell numbers past the row's end or past 20, which
// the table answers with the next row's first cell or with cell 1.
struct SwatchHit
{
    int Column;
    int Row;
};
SwatchHit SwatchHitAt(QPoint point);

// Colour of cell column + 4 x (row - 1) of the given set.
Colour PaletteColour(int set, int column, int row);
