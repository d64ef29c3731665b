#pragma once

// What screen readers see of the skinned windows' own controls, through Qt's
// accessibility (and so AT-SPI): a hotspot is a button (or what its
// AccessibleRole says) that can be pressed; a picture box is a graphic, a
// canvas or a button, and the parts it names (the swatches) are buttons of
// their own; a colour patch is a graphic. Names are the accessible names the
// windows give their controls, in Polish.

// Installs the interfaces once; every control of these kinds calls it when
// it is made, so nothing else has to.
void InstallAccessibility();
