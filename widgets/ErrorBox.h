#pragma once

#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

#include "common/Failure.h"

// The application's error box: caption "Barwiki 1.0", error icon, OK, the
// message with a full stop added when it does not end with one.
void ShowErrorBox(QWidget *parent, const QString &message);
QString WithFullStop(const QString &message);

// Tests replace the modal box with a recorder; returns the previous function.
using ErrorBoxFunction = std::function<void(QWidget *parent, const QString &message)>;
ErrorBoxFunction SetErrorBoxFunction(ErrorBoxFunction function);

// Every event handler runs through this guard: an error that escapes the
// handler is shown in the error box, in the words FailureText gives it, and
// the program goes on.
template <typename Handler>
void Guarded(QWidget *parent, Handler &&handler)
{
    try {
        handler();
    } catch (...) {
        ShowErrorBox(parent, FailureText(std::current_exception()));
    }
}
