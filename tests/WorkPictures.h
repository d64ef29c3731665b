#pragma once

// Pictures and folders the canvas and works tests make and read back: an
// outline of two regions, a saved file decoded as the program decodes it,
// and what a folder holds.

#include "common/BarwikiError.h"
#include "imaging/ImageLoaders.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStringList>

// An outline picture: a black bar down the middle splits it into a left and
// a right region, each white.
inline QImage TwoRegions(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(w / 2 - 2, 0, 4, h, Qt::black);
    return image;
}

// The picture in a file as the program's loader gives it; null when the
// loader refuses the file.
inline QImage Decoded(const QString &path)
{
    QImage image;
    try {
        LoadPictureFile(path, image);
    } catch (const BarwikiError &) {
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

// The entries of a folder, hidden ones too.
inline QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                      | QDir::NoDotAndDotDot,
                                  QDir::Name);
}
