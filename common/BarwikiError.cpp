#include "common/BarwikiError.h"

#include "common/Files.h"
#include "common/Texts.h"

#include <QFileInfo>

BarwikiError::BarwikiError(const QString &message)
    : std::runtime_error(message.toStdString()), Message(message)
{
}

namespace {

// The file's name as a user sees it; the path itself when it names no file.
QString FileNameShown(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return ShownName(name.isEmpty() ? path : name);
}

} // namespace

PictureError::PictureError(const QString &path, Cause cause)
    : BarwikiError(Texts::CannotLoadPicture.arg(FileNameShown(path), Texts::CauseText(cause))), Code(cause)
{
}
