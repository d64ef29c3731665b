/*
 * Maps a press to a 1-based cell, then to a table colour: x 50 gives column 3.
 */
#include "colouring/Palette.h"

#include "colouring/KoloryWykaz.h"
#include "layout/Layout.h"

SwatchHit SwatchHitAt(QPoint point)
{
    return {point.x() / Layout::Swatch::HitCell + 1, point.y() / Layout::Swatch::HitCell + 1};
}

Colour PaletteColour(int set, int column, int row)
{
    return SwatchColour(set, column + 4 * (row - 1));
}
