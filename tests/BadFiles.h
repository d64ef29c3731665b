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

// A PDF of the given objects, numbered from 1, the first the catalogue.
inline QByteArray Pdf(const QList<QByteArray> &objects)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    const QByteArray size = QByteArray::number(objects.size() + 1);
    pdf += "xref\n0 " + size + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + size + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref)
        + "\n%%EOF\n";
    return pdf;
}

inline QByteArray Stream(const QByteArray &dictionary, const QByteArray &data)
{
    return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
        + "\nendstream";
}

// A PDF whose page tree is empty.
inline QByteArray PdfWithoutPages()
{
    return Pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
}

// Forms that each draw the next one twice, thirty deep: two to the thirtieth
// drawings of a line from a file of three kilobytes.
inline QByteArray NestedFormsPdf()
{
    constexpr int Depth = 30;
    QList<QByteArray> forms;
    // Object 5 + i is form i; all share one resource dictionary naming them all.
    QByteArray names = "<< /XObject << ";
    for (int i = 0; i < Depth; ++i)
        names += "/F" + QByteArray::number(i) + " " + QByteArray::number(i + 6) + " 0 R ";
    names += ">> >>";
    forms << names;
    for (int i = 0; i < Depth; ++i) {
        const QByteArray body = i + 1 < Depth
            ? "/F" + QByteArray::number(i + 1) + " Do /F" + QByteArray::number(i + 1) + " Do"
            : QByteArray("10 10 m 500 300 l S");
        forms << Stream("/Type /XObject /Subtype /Form /BBox [0 0 600 400] /Resources 5 0 R", body);
    }
    // Object 5 is the shared resources, 6 on the forms.
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 400] /Resources 5 0 R /Contents 4 0 R >>",
        Stream({}, "/F0 Do")};
    objects << forms;
    return Pdf(objects);
}

inline QByteArray Deflated(const QByteArray &raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(size), 0);
    compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
              reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()), 9);
    packed.truncate(qsizetype(size));
    return packed;
}

// A page whose content inflates from a few hundred kilobytes to 256 MB of
// drawing operators.
inline QByteArray InflatingPdf()
{
    const QByteArray line = "10 10 m 590 390 l S\n";
    QByteArray raw;
    raw.reserve(qsizetype(256) << 20);
    while (raw.size() + line.size() <= (qsizetype(256) << 20))
        raw += line;
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 400] /Contents 4 0 R >>",
        Stream("/Filter /FlateDecode", Deflated(raw))};
    return Pdf(objects);
}

// One path of the given number of segments, zigzagging across the drawing.
inline QByteArray LongPathSvg(int segments)
{
    QByteArray path = "M 0 0";
    for (int i = 0; i < segments; ++i)
        path += " L " + QByteArray::number((i * 37) % 600) + " " + QByteArray::number((i * 53) % 400);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"400\">"
           "<path fill=\"black\" fill-rule=\"evenodd\" stroke=\"black\" d=\"" + path + "\"/></svg>";
}

// A drawing holding the given number of 8000 x 8000 pictures as data URIs,
// each a small file.
inline QByteArray DataUriSvg(int pictures)
{
    constexpr int Side = 8000;
    const qsizetype rowBytes = 1 + Side / 8;
    QByteArray raw(rowBytes * Side, char(0x55));
    for (qsizetype y = 0; y < Side; ++y)
        raw[y * rowBytes] = 0;
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                     "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"600\" height=\"400\">";
    const QByteArray uri = "data:image/png;base64," + Png(Side, Side, Deflated(raw)).toBase64();
    for (int i = 0; i < pictures; ++i)
        svg += "<image x=\"" + QByteArray::number(i * 10) + "\" y=\"0\" width=\"300\" height=\"300\" "
               "xlink:href=\"" + uri + "\"/>";
    return svg + "</svg>";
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
