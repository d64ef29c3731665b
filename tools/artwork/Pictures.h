#pragma once

// The built-in pictures, each drawn at its exact size. Geometry comes from
// layout/Layout.h so that every pictogram lies under its hotspot, colours of
// the swatch images from the palette table.

#include "tools/artwork/HouseStyle.h"

#include <QImage>

QImage DrawSwatchImage(int set);                      // 91 x 118, set 1..10
QImage DrawMainBackground(const ArtSources &src);     // 800 x 572
QImage DrawBrowserBackground(const ArtSources &src);  // 607 x 458
QImage DrawArrow(const ArtSources &src, bool right);  // 29 x 29
QImage DrawFolderArrow(const ArtSources &src, bool down); // 26 x 24
QImage DrawThumbnailCard();                           // 156 x 106
QImage DrawAboutPicture(const ArtSources &src);       // 250 x 250
// An illustration drawn by its own SVG source at its own size, or a marked
// placeholder of that size while the source is missing.
QImage DrawIllustration(const ArtSources &src, const QString &file, int width, int height);

// Small helpers shared by the pictures.
void DrawSvgIcon(QPainter &p, const ArtSources &src, const QString &file, const QRect &at);
