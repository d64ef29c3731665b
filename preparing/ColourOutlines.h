#pragma once

// Internal to preparing pages: a coloured picture made into outlines. Not for
// use outside preparing/.
//
// Where a picture has flat areas of colour (clip art, a cartoon, a photo),
// the lines a child needs are the boundaries between the areas, not the
// areas' darkness: a grey cat or a red apple read as grey would turn into a
// black silhouette. So the picture's colours are gathered into a few (OpenCV's
// k-means in the Lab space, where distances follow the eye), the areas of one
// colour become white, and each boundary between two becomes a black line.
// Dark lines of the picture stay, and a dark area wider than a line (a
// dog's black patch) keeps only its edge.

#include <QImage>

struct ColourMeasure
{
    double Fill = 0;   // share of the picture neither paper nor dark ink
    double Flat = 0;   // share of the picture's pixels in its few most common colours
};

// How much of the picture (RGB888 or Grayscale8) is areas of colour, and how
// flat they are.
[[nodiscard]] ColourMeasure MeasureColour(const QImage &rgb);

// Whether a picture so measured has areas of colour to trace rather than
// lines on paper.
[[nodiscard]] bool HasColourAreas(const ColourMeasure &measure);
// Whether it is a photo rather than flat clip art.
[[nodiscard]] bool IsPhoto(const ColourMeasure &measure);

// The picture (RGB888 or Grayscale8) as outlines: a Format_Grayscale8 picture, white with
// black lines. `smoothing` 0 for flat clip art; 1 and more smooth a photo
// more and gather its colours into fewer, larger areas.
[[nodiscard]] QImage ColourOutlines(const QImage &rgb, int smoothing);

// A page's black areas wider than a line (a silhouette, a dark patch, what
// is left of a table's edge) keep only their edge, a line of a few pixels
// around a white region to colour; lines, dots and the places where lines
// meet stay as they are. The page is Format_Grayscale8, 0 and 255. Whether
// any area was hollowed.
bool HollowBlackAreas(QImage &page);
