#pragma once

#include "common/BarwikiError.h"

#include <QByteArray>
#include <QString>

// Every file the program writes goes through here. The bytes go to a
// temporary file beside the target, every step is checked (each write, the
// flush to the disk, the close, the rename), and only a complete file
// replaces the old one. Any failure removes the temporary file, keeps the old
// file exactly as it was and throws FileWriteError.
//
// A target that is a symbolic link is replaced by a regular file by default:
// in a folder others can write to, a link must not steer the write to a file
// elsewhere. FollowLink writes to the file the link points to instead, for
// files in the user's own folders that dotfile managers keep as links.
enum class LinkPolicy { ReplaceLink, FollowLink };

class FileWriteError : public BarwikiError
{
public:
    FileWriteError(const QString &path, const QString &cause);

    const QString &path() const noexcept { return Path; }
    // The reason in Polish, without the file's name, e.g. "brak miejsca na dysku".
    const QString &cause() const noexcept { return Cause; }

private:
    QString Path;
    QString Cause;
};

void WriteFileAtomically(const QString &path, const QByteArray &bytes,
                         LinkPolicy links = LinkPolicy::ReplaceLink);

// The Polish reason for a failed file operation's errno.
QString FileErrorCause(int error);

// Temporary files older than this are leftovers of a write that was killed
// half-way; the next write into the same folder removes them.
inline constexpr int StaleTemporarySeconds = 60;
