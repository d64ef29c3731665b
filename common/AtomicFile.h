#pragma once

#include "common/Files.h"

#include <QByteArray>
#include <QString>

// Every file the program writes goes through here. The bytes go to a
// temporary file beside the target, every step is checked (each write, the
// flush to the disk, the close, the rename), and only a complete file
// replaces the old one. Any failure removes the temporary file, keeps the old
// file exactly as it was and throws FileWriteError (common/Files.h).
//
// A target that is a symbolic link is replaced by a regular file by default:
// in a folder others can write to, a link must not steer the write to a file
// elsewhere. FollowLink writes to the file the link points to instead, for
// files in the user's own folders that dotfile managers keep as links.
enum class LinkPolicy { ReplaceLink, FollowLink };

void WriteFileAtomically(const QString &path, const QByteArray &bytes,
                         LinkPolicy links = LinkPolicy::ReplaceLink);

// Temporary files older than this are leftovers of a write that was killed
// half-way; the next write into the same folder removes them.
inline constexpr int StaleTemporarySeconds = 60;
