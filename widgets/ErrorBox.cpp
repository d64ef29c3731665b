/*
 * Shows error messages through a replaceable function, at first a modal message box; replacing it
 * hands back the previous one, so that a caller can restore it.
 */
#include "widgets/ErrorBox.h"

#include "common/Texts.h"
#include <QMessageBox>
#include <utility>

QString WithFullStop(const QString &message)
{
    return message.endsWith(QLatin1Char('.')) ? message : message + QLatin1Char('.');
}

static void ShowModalErrorBox(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, Texts::AppTitle, WithFullStop(message),
                    QMessageBox::Ok, parent);
    box.exec();
}

static ErrorBoxFunction &CurrentErrorBox()
{
    // Made on the first call, so it is ready even during static initialisation.
    static ErrorBoxFunction function = ShowModalErrorBox;
    return function;
}

ErrorBoxFunction SetErrorBoxFunction(ErrorBoxFunction function)
{
    return std::exchange(CurrentErrorBox(), std::move(function));
}

void ShowErrorBox(QWidget *parent, const QString &message)
{
    CurrentErrorBox()(parent, message);
}
