/*
 * Builds a frameless, fixed-size dialog that refers to the caller's state, which must outlive it.
 */
#include "library/UMiniatury.h"

#include "artwork/Layout.h"

TFMiniatury::TFMiniatury(ProgramState &state, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), State(state)
{
    setObjectName(QStringLiteral("FMiniatury"));
    setFixedSize(Layout::Browser::ClientSize);
}

void TFMiniatury::DrawFolderIcons()
{
}
