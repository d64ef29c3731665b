#pragma once

// The look shared by every built-in picture: colours, the lettering face and
// the framed boxes. Keeping them here keeps the windows consistent.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace Style {

inline const QColor Ground{0xE3, 0xED, 0xDC};      // light grey-green ground
inline const QColor GroundShade{0xC9, 0xD9, 0xC1}; // soft shadow under boxes
inline const QColor Frame{0x2F, 0x6B, 0x3A};       // frames of the boxes
inline const QColor Heading{0x3C, 0x8A, 0x4A};     // heading bands
inline const QColor Title{0x24, 0x5B, 0x2E};       // title band, name bar
inline const QColor BoxInside{0xFF, 0xFF, 0xFF};
inline const QColor BoxInsideSoft{0xF6, 0xFA, 0xF3};
inline const QColor Red{0xE8, 0x41, 0x3C};
inline const QColor Yellow{0xFF, 0xC9, 0x28};
inline const QColor Blue{0x3A, 0x8D, 0xDE};
inline const QColor Orange{0xF7, 0x93, 0x1E};
inline const QColor Violet{0x8E, 0x5B, 0xC8};
inline const QColor Pink{0xF0, 0x6E, 0xAA};
inline const QColor LightGreen{0x7C, 0xC5, 0x5A};
inline const QColor Outline{0x2B, 0x2B, 0x2B};

// The lettering face (a Debian font package installed by the set-up).
inline const QString LetteringFamily = QStringLiteral("Comic Neue");

// Throws std::runtime_error when the lettering face is not installed, so a
// build never silently renders with whatever face happens to be there.
void RequireLetteringFont();

QFont Lettering(int pixelSize, bool bold = true);

// A box with rounded corners and a 2-pixel frame whose outer edge is exactly
// `outer`, with a soft shadow below and to the right of it.
void DrawBox(QPainter &p, const QRect &outer, const QColor &inside = BoxInside,
             int radius = 8, bool shadow = true);

// The same box with a heading band across its top, `band` pixels high
// (frame included), holding `heading` in white.
void DrawHeadedBox(QPainter &p, const QRect &outer, int band, const QString &heading,
                   int pixelSize = 15, const QColor &inside = BoxInside);

// Text drawn as an outlined shape: fill colour with a darker rim outside the
// letters; `embolden` thickens the letters by that many pixels.
void DrawOutlinedText(QPainter &p, const QPointF &baseline, const QFont &font,
                      const QString &text, const QColor &fill, const QColor &rim,
                      qreal rimWidth, qreal embolden = 0);

// "Barwiki" in letters of the bright accent colours.
void DrawRainbowWord(QPainter &p, const QPointF &baseline, const QFont &font,
                     const QString &text, const QColor &rim, qreal rimWidth, qreal embolden = 0);

// A light diagonal hatch with a notice, for an illustration whose source is
// not there yet; it keeps the build going and is plain to see.
void DrawPlaceholder(QPainter &p, const QRect &r, const QString &what);

} // namespace Style

// The editable vector sources in artwork/src.
class ArtSources {
public:
    explicit ArtSources(QString dir) : dir_(std::move(dir)) {}
    QString Path(const QString &name) const { return dir_ + QLatin1Char('/') + name; }
    bool Has(const QString &name) const;
    // Renders the SVG file `name` into `target`; throws when it is missing or
    // not a valid picture.
    void Render(QPainter &p, const QString &name, const QRectF &target) const;
    // Renders the illustration when its source exists, else a placeholder.
    void RenderOrPlaceholder(QPainter &p, const QString &name, const QRect &target) const;

private:
    QString dir_;
};

// The density the pictures are drawn at, in device pixels per pixel (1 unless
// set). Every picture is drawn in the pixels of its 1x size; at another
// density it has Renditions::RenditionSize pixels and a painter on it scales.
void SetDensity(double density);
double Density();

// A fresh 24-bit picture of width x height pixels at the current density,
// filled with one colour, and a painter set up for smooth drawing.
QImage NewPicture(int width, int height, const QColor &fill);
void PrepareSmooth(QPainter &p);

// Writes the picture as a baseline JPEG with full colour resolution (no
// chroma subsampling), of quality 95 unless told otherwise.
void WriteJpeg(const QImage &image, const QString &path, int quality = 95);
