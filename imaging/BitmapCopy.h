#pragma once

#include <QImage>
#include <QPoint>

// Copies src (made 24-bit) onto the 24-bit dst with its top-left pixel at
// `at`, pixel for pixel, no blending; whatever falls outside dst is left out.
void CopyClipped(QImage &dst, QPoint at, const QImage &src);
