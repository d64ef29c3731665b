#include "common/BarwikiError.h"

BarwikiError::BarwikiError(const QString &message)
    : std::runtime_error(message.toStdString()), Message(message)
{
}
