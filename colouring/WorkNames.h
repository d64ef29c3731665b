#pragma once

#include <QString>

// Where the child's works go and what their files are called. Every picture
// coloured since it was opened is kept as a PNG of the whole canvas bitmap in
// the works folder of the picture library ("Moje prace"), or in a second
// folder when the library cannot be written.

// The two folders a work may go to, absolute paths without a trailing "/".
// Library is empty when the library is not to be written (read-only
// samples); Fallback is empty when no place is known, and may be the same
// folder as Library.
struct WorkFolders
{
    QString Library;
    QString Fallback;
};

// The file name of a work of the picture with the given caption:
// "<caption>.png", and "<caption> <number>.png" from number 2 on. A caption
// too long for a file name (MaxNameBytes, common/Files.h) is shortened by
// whole characters so that the number and ".png" still fit; an empty one, or
// one that would make a hidden file or a path, gives a name from
// Texts::UnnamedWork.
[[nodiscard]] QString WorkFileName(const QString &caption, int number = 1);

// The first free file name for a new work in the folder: WorkFileName(caption,
// 1), then 2, 3 and so on. A name is taken by anything in its place: a file,
// a folder, a link (a dangling one too). Returns the full path.
[[nodiscard]] QString FreeWorkPath(const QString &folder, const QString &caption);

// True when both name the same folder; links are resolved when they exist.
// An empty path is no folder.
[[nodiscard]] bool SameFolder(const QString &a, const QString &b);

// True when the file lies directly in the folder; links in either path are
// resolved when they exist.
[[nodiscard]] bool IsInFolder(const QString &file, const QString &folder);
