#pragma once

#include "common/Colour.h"

#include <QString>
#include <array>

// The ten palette sets of twenty colours each, cells numbered 1..20 row by
// row, four to a row, as on the swatch images. The swatch images are drawn
// from this table at build time, so the table and the pictures agree.
inline constexpr int PaletteSetCount = 10;
inline constexpr int PaletteCellCount = 20;

using PaletteColours = std::array<Colour, PaletteCellCount>;
extern const std::array<PaletteColours, PaletteSetCount> PaletteTable;

// Name of the built-in swatch image of set 1..10 ("Podstawa", ...).
QString PaletteImageName(int set);

// Colour of cell 1..20 of set 1..10; any other cell number gives cell 1.
Colour SwatchColour(int set, int cell);
