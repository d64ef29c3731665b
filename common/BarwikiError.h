#pragma once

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
