#include "preparing/SvgIsolation.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// href in any namespace: xlink:href, SVG 2's plain href, or one under a
// prefix of the file's own choosing.
bool IsLink(const QXmlStreamAttribute &attribute)
{
    const QStringView name = attribute.qualifiedName();
    return name == QLatin1String("href") || name.endsWith(QLatin1String(":href"));
}

// The bytes a data: URI holds, or an empty array when it is not one.
QByteArray DataUriBytes(QStringView uri)
{
    const qsizetype comma = uri.indexOf(u',');
    if (comma < 0)
        return {};
    const QStringView head = uri.first(comma);
    const QByteArray payload = uri.sliced(comma + 1).toLatin1();
    if (head.endsWith(u";base64", Qt::CaseInsensitive)) {
        // Qt reads base64 with white space between its lines too.
        QByteArray compact = payload;
        compact.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
        return QByteArray::fromBase64(compact);
    }
    return QByteArray::fromPercentEncoding(payload);
}

// Whether a link may stay: one inside the drawing, or a raster picture held
// in a data: URI.
bool LinkStays(QStringView value)
{
    const QStringView link = value.trimmed();
    if (link.startsWith(u'#'))
        return true;
    if (!link.startsWith(u"data:", Qt::CaseInsensitive))
        return false;
    QByteArray bytes = DataUriBytes(link);
    if (bytes.isEmpty())
        return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    return !format.isEmpty() && format != "svg" && format != "svgz";
}

// A style sheet without @import rules: "@import url(...) ...;" or up to the
// end of the line where the semicolon is missing.
QString WithoutImports(const QString &css)
{
    static const QRegularExpression import(QStringLiteral("@import[^;\\n]*;?"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString clean = css;
    clean.remove(import);
    return clean;
}

} // namespace

QByteArray IsolatedSvg(const QByteArray &svg)
{
    QXmlStreamReader reader(svg);
    // As Qt SVG reads it: names as written, a prefix nobody declared (a
    // common slip, "xlink:href" without its xmlns) no error. The namespace
    // declarations are then attributes like any other and are written back
    // as such.
    reader.setNamespaceProcessing(false);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    // Inside <style>, text is a style sheet.
    int styleDepth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement: {
            // Names as written, so that Qt reads the same document.
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                if (IsLink(attribute) && !LinkStays(attribute.value()))
                    continue;
                writer.writeAttribute(attribute.qualifiedName().toString(),
                                      attribute.value().toString());
            }
            if (reader.qualifiedName() == QLatin1String("style") || styleDepth > 0)
                ++styleDepth;
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            if (styleDepth > 0)
                --styleDepth;
            break;
        case QXmlStreamReader::Characters: {
            const QString text = styleDepth > 0 ? WithoutImports(reader.text().toString())
                                                : reader.text().toString();
            if (reader.isCDATA())
                writer.writeCDATA(text);
            else
                writer.writeCharacters(text);
            break;
        }
        case QXmlStreamReader::DTD:                     // entity declarations
        case QXmlStreamReader::EntityReference:         // one the reader did not expand
        case QXmlStreamReader::ProcessingInstruction:   // <?xml-stylesheet?> and the like
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::NoToken:
        case QXmlStreamReader::Invalid:
            break;
        }
    }
    if (reader.hasError())
        return {};
    return out;
}
