#include "app/UAbout.h"

#include "artwork/Layout.h"

TFAbout::TFAbout(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FAbout"));
    setFixedSize(Layout::About::ClientSize);
}
