#pragma once

#include <QByteArray>

// An SVG drawing a parent brings may come from anywhere; Qt SVG, drawing it,
// would fetch what it names outside itself: an <image> by a file path or a
// file: URL (relative paths from the working folder, usually the home), a
// style sheet named by <?xml-stylesheet?>. A downloaded drawing could so
// copy a private picture of the computer into the child's library, and a
// name that leads to a pipe would make the program wait for ever.
//
// Qt SVG 6.4 has no option to forbid it, so the drawing is written anew
// before Qt sees it, with nothing in it that reaches outside:
//
//   - the document type goes, and with it every entity declaration (the
//     reader expands internal entities; one naming a file is left out);
//   - every processing instruction goes (<?xml-stylesheet?> among them),
//     and every comment;
//   - a link (href, xlink:href, on any element) stays only when it points
//     inside the drawing ("#id") or holds its picture itself ("data:") as a
//     raster picture; a data: URI holding another SVG goes too, since Qt
//     would draw that one without this care;
//   - @import rules go from style sheets.
//
// What is left draws as before, pictures held inside included.

// The drawing with nothing that reaches outside it, or an empty array when
// the bytes are not well-formed XML.
[[nodiscard]] QByteArray IsolatedSvg(const QByteArray &svg);
