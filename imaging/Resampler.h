#pragma once

#include <QImage>
#include <cstdint>

// Resizes the 24-bit picture Src into Dst (made 24-bit, NewWidth x NewHeight)
// with filter FilterIndex (0..6) of the filter table; Support 0.0 means the
// filter's default support.
void ResampleTo(int NewWidth, int NewHeight, std::uint8_t FilterIndex, float Support,
                const QImage &Src, QImage &Dst);
