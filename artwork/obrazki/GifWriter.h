#pragma once

#include <QByteArray>
#include <QImage>

// A GIF writer for two-colour pictures, since Qt reads GIF but cannot write
// it. The file is a GIF89a with a two-entry global colour table (index 0
// black, index 1 white), one image covering the whole screen, no extensions,
// and LZW data with the smallest code size the format allows (2 bits).
//
// Every pixel whose colour is exactly white becomes white; every other pixel
// becomes black. Pass a picture that is already black and white.
//
// Returns an empty array for a null image or one larger than 65535 pixels in
// either direction, which a GIF cannot describe.
QByteArray EncodeBlackWhiteGif(const QImage &image);
