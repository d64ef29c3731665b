#pragma once

#include "common/BarwikiError.h"

#include <QString>
#include <QStringList>

// The file-system steps the program is made of, each written once: making
// folders, telling whether a name is taken, finding a free name, copying a
// file, flushing a folder, renaming without replacing. Every failure throws
// a FileError that carries the errno and its Polish cause; a caller that
// words a cause its own way reads error(). The atomic write of a whole file
// is in common/AtomicFile.h.

// A file operation that failed.
class FileError : public BarwikiError
{
public:
    FileError(const QString &message, const QString &path, int error, const QString &cause);

    const QString &path() const noexcept { return Path; }
    // The errno of the step that failed.
    int error() const noexcept { return Error; }
    // The reason in Polish, without the file's name, e.g. "brak miejsca na dysku".
    const QString &cause() const noexcept { return Cause; }

private:
    QString Path;
    int Error;
    QString Cause;
};

// A file could not be written (or copied, or flushed, or renamed into place).
// The message names the file and the cause.
class FileWriteError : public FileError
{
public:
    // The cause given as errno, worded by FileErrorCause.
    FileWriteError(const QString &path, int error);
    // The cause given as text, for a failure that has no errno (EIO stands in).
    FileWriteError(const QString &path, const QString &cause);
};

// A folder could not be made. error() is ENOTDIR when something that is no
// folder (a file, a link that leads to no folder) has the name of the folder
// or of one above it; InTheWay() tells the two apart.
class FolderError : public FileError
{
public:
    FolderError(const QString &path, int error, bool inTheWay = false);

    // Something that is no folder has the folder's own name.
    bool InTheWay() const noexcept { return OwnPlace; }

private:
    bool OwnPlace;
};

// The Polish reason for a failed file operation's errno.
[[nodiscard]] QString FileErrorCause(int error);

// The longest file name the usual Linux file systems take, in bytes of the
// file system's encoding.
inline constexpr qsizetype MaxNameBytes = 255;

// Whether anything has the name: a file, a folder, a link (a dangling one
// too: writing there would replace somebody's link).
[[nodiscard]] bool NameTaken(const QString &path);

// "<base><extension>" for number 1, "<base> <number><extension>" from 2 on.
// A base too long for a file name is shortened by whole characters (never
// below one) so that the number and the extension still fit in MaxNameBytes.
[[nodiscard]] QString NumberedName(const QString &base, int number, const QString &extension);

// The first of NumberedName(base, 1, extension), 2, 3, ... that nothing in
// the folder has (NameTaken). Returns the name, without the folder. A folder
// that does not exist has every name free.
[[nodiscard]] QString FreeName(const QString &folder, const QString &base,
                               const QString &extension);

// Makes the folder and every missing folder above it, as the user's umask
// allows; a link to a folder counts as the folder. Each folder it makes is
// added to `made`, outermost first, as soon as it is made, so that a caller
// knows them also when a later step fails. Throws FolderError naming the step
// that failed; the folders made before it stay (RemoveEmptyFolders takes
// them away).
void MakeFolders(const QString &folder, QStringList *made = nullptr);

// Makes one folder whose parent exists. Throws FolderError, with EEXIST when
// anything has the name already.
void MakeFolder(const QString &folder);

// Removes the folders MakeFolders made, innermost first, each only if it is
// empty: whatever anybody put into one meanwhile stays, with its folders. A
// folder that cannot be removed is left as it is; nothing is lost by that.
void RemoveEmptyFolders(const QStringList &made);

// Removes a file (or a link, never what it points to). Throws
// FileWriteError when it cannot, e.g. EISDIR when a folder has the name.
void RemoveFile(const QString &path);

// A new file `to` (it must not exist) with the bytes of `from`, flushed to
// the disk, as any file the user makes. Throws FileWriteError.
void CopyNewFile(const QString &from, const QString &to);

// Flushes a folder's entries to the disk, so that files made or renamed in it
// survive a power cut. Throws FileWriteError.
void SyncFolder(const QString &folder);

// Renames `from` to `to` only when nothing has the name `to` yet, not even an
// empty folder (which a plain rename would replace). Returns false when the
// name is taken; any other failure throws FileWriteError.
[[nodiscard]] bool RenameNoReplace(const QString &from, const QString &to);
