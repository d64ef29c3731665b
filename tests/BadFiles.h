#pragma once

// Files that must be refused when a parent adds them, made in memory: the
// broken and hostile inputs the preparing test, the adding test and the
// command-line test all feed in. Each is small; the bomb only claims to be
// large.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPainter>

#include <zlib.h>

namespace BadFiles {

// A PNG: signature, IHDR of the given size (1-bit grey), the given IDAT, IEND.
inline QByteArray Png(quint32 width, quint32 height, const QByteArray &idat)
{
    auto chunk = [](const char *type, const QByteArray &data) {
        QByteArray out;
        const quint32 length = quint32(data.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((length >> shift) & 0xFF));
        const QByteArray body = QByteArray(type) + data;
        out += body;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()));
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((crc >> shift) & 0xFF));
        return out;
    };
    QByteArray header;
    for (const quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((v >> shift) & 0xFF));
    header += QByteArray("\x01\x00\x00\x00\x00", 5);   // 1 bit, grey, deflate, no filter, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", idat)
        + chunk("IEND", {});
}

// A complete white 30000 x 30000 picture: 112 MB of rows in 110 kB of file.
inline QByteArray BombPng()
{
    constexpr int Side = 30000;
    const qsizetype rowBytes = 1 + Side / 8;
    QByteArray raw(rowBytes * Side, char(0xFF));
    for (qsizetype y = 0; y < Side; ++y)
        raw[y * rowBytes] = 0;   // filter "none"
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(size), 0);
    compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
              reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()), 9);
    packed.truncate(qsizetype(size));
    return Png(Side, Side, packed);
}

// A PDF whose page tree is empty.
inline QByteArray PdfWithoutPages()
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    offsets << pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    offsets << pdf.size();
    pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A JPEG of a drawing (a house) cut off half-way through its picture data:
// the decoder alone would paint the missing half grey and go on.
inline QByteArray TruncatedJpeg()
{
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 5));
        painter.drawRect(150, 170, 300, 200);
        painter.drawLine(150, 170, 300, 40);
        painter.drawLine(300, 40, 450, 170);
        painter.drawRect(270, 260, 60, 110);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 80);
    return jpeg.left(jpeg.size() / 2);
}

// Plain text under a picture's name.
inline QByteArray TextNamedPng()
{
    return QByteArray("To jest zwykły tekst, a nie obrazek.\n");
}

} // namespace BadFiles
