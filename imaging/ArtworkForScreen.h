#pragma once

// Built-in artwork for a screen of more device pixels than pixels, from the
// renditions described in layout/Renditions.h.

#include <QImage>
#include <QRect>
#include <QString>

// The part `part` (in 1x pixels; the whole picture when empty) of the picture
// at `path`, for a screen of the given device pixel ratio: drawn from the
// rendition Renditions::DensityFor chooses and, when that density is not the
// ratio itself, resampled smoothly to it. The result has the ratio as its
// devicePixelRatio, so a painter draws it at the part's size in pixels, and
// Renditions::RenditionSize(part size, ratio) device pixels. A picture with
// no renditions is enlarged from its 1x pixels. A null image when the picture
// is not in the resources.
[[nodiscard]] QImage ArtworkForScreen(const QString &path, double devicePixelRatio, const QRect &part = QRect());
