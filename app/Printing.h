#pragma once

#include <QImage>
#include <QRect>

class QPrinter;

// Landscape for a picture wider than tall, portrait otherwise, so that the
// picture fills as much of the sheet as it can.
void SetPrintOrientation(QPrinter &printer, const QImage &picture);

// The place of a picture of the given size on a printable area: as large as
// the area takes it with its proportions kept, centred.
QRect PrintedPictureRect(QSize picture, const QRect &area);

// Prints the picture on one page, placed by PrintedPictureRect. Throws
// BarwikiError when the printer does not take the job.
void PrintPicture(QPrinter &printer, const QImage &picture);

// Loads Qt's own Polish texts, so that the print dialog speaks the program's
// language whatever the desktop's is. Without the translations installed the
// dialog keeps Qt's English.
void UsePolishQtTexts();
