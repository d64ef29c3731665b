#pragma once

// While a test object lives, error boxes are not shown: their messages are
// added to a list the test reads, so no modal box ever blocks the run.

#include "widgets/ErrorBox.h"

#include <QStringList>
#include <utility>

class RecordErrorBoxes
{
public:
    explicit RecordErrorBoxes(QStringList &into)
        : Previous(SetErrorBoxFunction([&into](QWidget *, const QString &message) { into << message; }))
    {
    }
    ~RecordErrorBoxes() { SetErrorBoxFunction(std::move(Previous)); }
    RecordErrorBoxes(const RecordErrorBoxes &) = delete;
    RecordErrorBoxes &operator=(const RecordErrorBoxes &) = delete;

private:
    ErrorBoxFunction Previous;
};
