/*
 * Clips the source rectangle to dst, then copies the overlap row by row, as the two images' rows
 * may differ in length.
 */
#include "imaging/BitmapCopy.h"

#include <cstddef>
#include <cstring>

void CopyClipped(QImage &dst, QPoint at, const QImage &src)
{
    const QImage source =
        src.format() == QImage::Format_RGB888 ? src : src.convertToFormat(QImage::Format_RGB888);
    const QRect target = QRect(at, source.size()).intersected(dst.rect());
    if (target.isEmpty())
        return;
    // Above zero only when `at` is negative: at.x() = -3 gives target.x() = 0, so rows start 9
    // bytes in.
    const int skipX = target.x() - at.x();
    const int skipY = target.y() - at.y();
    const std::size_t bytes = std::size_t(target.width()) * 3;
    for (int row = 0; row < target.height(); ++row) {
        const uchar *from = source.constScanLine(skipY + row) + std::ptrdiff_t(skipX) * 3;
        uchar *to = dst.scanLine(target.y() + row) + std::ptrdiff_t(target.x()) * 3;
        std::memcpy(to, from, bytes);
    }
}
