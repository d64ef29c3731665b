#pragma once

// The small drawing the tests of adding parents' pictures feed in: a house
// outline, black on white, and the PNG file of it.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

// Walls and a roof, 300 x 200, and a door when asked for.
inline QImage House(bool door = false)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 4));
    painter.drawRect(80, 80, 140, 100);
    painter.drawLine(80, 80, 150, 20);
    painter.drawLine(150, 20, 220, 80);
    if (door)
        painter.drawRect(130, 120, 40, 60);
    return image;
}

inline QByteArray PngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

inline QByteArray HousePng()
{
    return PngOf(House());
}

// The house, with its door, on each of n PDF pages.
inline QByteArray HousePdf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    QPainter painter(&pdf);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            pdf.newPage();
        painter.drawImage(QRect(0, 0, 3000, 2000), House(true));
    }
    painter.end();
    return bytes;
}
