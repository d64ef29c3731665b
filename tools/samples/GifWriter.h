#pragma once

#include <QByteArray>
#include <QImage>

// Two-colour GIF files, written with giflib, since Qt reads GIF but cannot
// write it. The file is a GIF89a with a two-entry global colour table (index
// 0 black, index 1 white) and one image covering the whole screen, without
// extensions.
//
// Every pixel whose colour is exactly white becomes white; every other pixel
// becomes black. Pass a picture that is already black and white.
//
// Returns an empty array for a null image, for one larger than 65535 pixels
// in either direction, which a GIF cannot describe, and when giflib fails.
QByteArray EncodeBlackWhiteGif(const QImage &image);
