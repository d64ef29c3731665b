#include "library/UMiniatury.h"

#include "artwork/Layout.h"

TFMiniatury::TFMiniatury(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FMiniatury"));
    setFixedSize(Layout::Browser::ClientSize);
}
