#pragma once

#include <QDialog>

// The thumbnail browser: shown modally over the main window's artwork.
class TFMiniatury : public QDialog
{
    Q_OBJECT
public:
    explicit TFMiniatury(QWidget *parent = nullptr);
};
