#pragma once

#include "common/Colour.h"

#include <QString>

// A colour in Polish words, as a screen reader says it: white, black or a
// grey by lightness; otherwise the nearest of a few hues, light or dark
// ("jasnoniebieski", "ciemnozielony"), and brown for a dark orange.
QString ColourName(Colour colour);
