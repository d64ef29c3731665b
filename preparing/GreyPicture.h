#pragma once

// Internal to preparing pages: a picture read as grey. Not for use outside
// preparing/.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

// One byte a pixel: the picture's lightness, over white where it was
// transparent.
struct GreyPicture
{
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;

    const std::uint8_t *row(int y) const { return Pixels.data() + std::size_t(y) * Width; }
    std::uint8_t *row(int y) { return Pixels.data() + std::size_t(y) * Width; }
};

// The picture's lightness by the Rec. 601 weights, as the eye ranks the
// colours of ink; transparent pixels blended over white by their coverage.
[[nodiscard]] GreyPicture ToGrey(const QImage &picture);
