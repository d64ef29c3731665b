/*
 * Fits a picture onto one printed sheet through QPainter, turning a refusal at the start or end of
 * painting into an exception, and separately installs Qt's Polish translation.
 */
#include "app/Printing.h"

#include "common/BarwikiError.h"
#include "common/Texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPageLayout>
#include <QPrinter>
#include <QTranslator>

void SetPrintOrientation(QPrinter &printer, const QImage &picture)
{
    printer.setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
}

QRect PrintedPictureRect(QSize picture, const QRect &area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    // A 400 x 200 picture on a 1000 x 1000 area becomes 1000 x 500 and starts 250 below the area's
    // top; smaller pictures are enlarged too.
    const QSize size = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.x() + (area.width() - size.width()) / 2,
                 area.y() + (area.height() - size.height()) / 2, size.width(), size.height());
}

void PrintPicture(QPrinter &printer, const QImage &picture)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw BarwikiError(Texts::CannotPrint);
    // Outlines drawn larger than the screen shows them stay smooth on paper.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PrintedPictureRect(picture.size(), painter.viewport()), picture);
    if (!painter.end())
        throw BarwikiError(Texts::CannotPrint);
}

void UsePolishQtTexts()
{
    // Static because installTranslator keeps only the pointer and takes no ownership: the
    // translator must outlive this call for its texts to be found.
    static QTranslator translator;
    if (translator.load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}
