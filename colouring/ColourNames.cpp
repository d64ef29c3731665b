/*
 * Turns a colour into words by its HSL values: near-greys and the extremes of lightness are named
 * by lightness alone, the rest by a hue band that lightness may then qualify.
 */
#include "colouring/ColourNames.h"

#include "common/Texts.h"

#include <QColor>

QString ColourName(Colour colour)
{
    const QColor c = QColor::fromRgb(ColourToQRgb(colour));
    const double lightness = c.lightnessF();
    const double saturation = c.hslSaturationF();
    // Too little colour to name a hue: a grey of some lightness.
    if (saturation < 0.15 || lightness > 0.96 || lightness < 0.06) {
        // The extremes come first, so a tinted near-white such as (255, 255, 250), fully saturated
        // in HSL, is still white.
        if (lightness > 0.92)
            return Texts::ColourWhite;
        if (lightness < 0.1)
            return Texts::ColourBlack;
        if (lightness > 0.65)
            return Texts::ColourLight + Texts::ColourGrey;
        if (lightness < 0.35)
            return Texts::ColourDark + Texts::ColourGrey;
        return Texts::ColourGrey;
    }
    // Greys have returned by now; their hue of -1 would otherwise count as red.
    const int hue = c.hslHue();
    QString name;
    // Red spans the wrap at 0: hues 350 and 5 both land here.
    if (hue < 12 || hue >= 340)
        name = Texts::ColourRed;
    else if (hue < 45)
        name = lightness < 0.4 ? Texts::ColourBrown : Texts::ColourOrange;
    else if (hue < 70)
        name = Texts::ColourYellow;
    else if (hue < 160)
        name = Texts::ColourGreen;
    else if (hue < 190)
        name = Texts::ColourTurquoise;
    else if (hue < 255)
        name = Texts::ColourBlue;
    else if (hue < 290)
        name = Texts::ColourViolet;
    else
        name = Texts::ColourPink;
    // For example, (173, 216, 230) has hue about 195 and lightness 0.79, so it is a light blue.
    if (lightness > 0.72)
        return Texts::ColourLight + name;
    // Brown is the dark shade of orange already.
    if (lightness < 0.3 && name != Texts::ColourBrown)
        return Texts::ColourDark + name;
    return name;
}
