#pragma once

// Internal to preparing pages: a photo or scan of a printed sheet made into
// the sheet alone, straight and evenly lit. Not for use outside preparing/.
//
// OpenCV's imgproc does the work: the sheet is the largest bright area with
// four corners that stands out from what is around it (a table, a scanner's
// dark lid, the sheet's own shadowed edge), found by Otsu's threshold and the
// area's contour; a sheet photographed at an angle is warped straight from
// its four corners. The light is evened out by dividing each colour by the
// paper's own brightness around it (a large closing, which sees past the
// lines), so that a page lit from one side is white all over before black
// and white are decided.

#include <QImage>

struct PaperSheet
{
    QImage Picture;      // Grayscale8 for a grey picture, else RGB888: the sheet alone when one was found, evenly lit
    bool Found = false;  // a sheet with its surroundings was cut out
    bool Evened = false; // the light was evened out
};

// The picture (any format; transparent parts over white) made into its
// sheet. A picture that shows no sheet and whose light is even (a drawing, a
// clean scan) comes back unchanged, only in RGB888 unless it is grey.
[[nodiscard]] PaperSheet FindPaperSheet(const QImage &picture);

// The picture in RGB888, its transparent parts over white.
[[nodiscard]] QImage OverWhite(const QImage &picture);

// Starts OpenCV's parallel work with the machine's count of processors, read
// now: OpenCV reads it from /sys and /proc the first time it is asked, which
// the locked-down worker may no longer open, and the worker calls this before
// it locks itself down.
void StartImageProcessing();
