#pragma once

#include "common/Cause.h"

#include <QString>
#include <stdexcept>

// The one error type of the program. Every operation that fails throws it
// with a readable Polish message; the window handlers' guard shows that
// message in the application's error box and the program goes on.
class BarwikiError : public std::runtime_error
{
public:
    explicit BarwikiError(const QString &message);

    const QString &message() const noexcept { return Message; }

private:
    QString Message;
};

// A picture, or a file a parent adds, that could not be loaded or prepared.
// The message names the file (not its folder) and the cause's words;
// cause() is the cause itself, which the preparing worker hands back to the
// program instead of the message.
class PictureError : public BarwikiError
{
public:
    PictureError(const QString &path, Cause cause);

    Cause cause() const noexcept { return Code; }

private:
    Cause Code;
};
