#pragma once

#include <QImage>

#include <cstring>

// Whether two pictures show the same colours in every pixel, whatever their
// pixel formats; an alpha channel is not compared.
inline bool SameImage(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    if (x.size() != y.size())
        return false;
    for (int row = 0; row < x.height(); ++row) {
        if (std::memcmp(x.constScanLine(row), y.constScanLine(row), std::size_t(x.width()) * 3) != 0)
            return false;
    }
    return true;
}
