#pragma once

#include <QDialog>

// The about window: a small borderless picture window shown modally.
class TFAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFAbout(QWidget *parent = nullptr);
};
