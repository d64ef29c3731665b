#pragma once

#include "common/BarwikiError.h"
#include "common/Cause.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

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

// ------------------------------------------------------------ file names

// File names on Linux are bytes, most of them UTF-8. A name that is not (an
// old archive unpacked from ISO-8859-2 or CP1250) must still be opened, so
// the program keeps every name in a QString that gives back its exact bytes:
// valid UTF-8 is decoded as usual, and each byte that is not part of a valid
// UTF-8 sequence becomes the lone surrogate U+DC80 + (byte - 0x80), as
// Python's "surrogateescape" does. No valid UTF-8 name can hold a lone
// surrogate, so the two never mix up. Qt's own QFile::decodeName turns such
// bytes into U+FFFD, and the file cannot be found again; every path the
// program hands to the system goes through NameBytes.

// The name for the bytes, as above.
[[nodiscard]] QString NameFromBytes(QByteArrayView bytes);

// The bytes of a name made by NameFromBytes (or of any ordinary name: its
// UTF-8).
[[nodiscard]] QByteArray NameBytes(const QString &name);

// A name as it is shown to the user: each byte that was not UTF-8 becomes
// U+FFFD, the sign every desktop shows for a letter it cannot read.
[[nodiscard]] QString ShownName(const QString &name);

// A name fit to give a new file, in UTF-8: each byte that was not UTF-8
// becomes "_". The letters those bytes meant cannot be known for sure (the
// same byte is "ź" in ISO-8859-2 and "Ľ" in CP1250), and a wrong guess would
// look right while it is not; "_" shows plainly that a letter is missing and
// is easy to type over when the parent renames the page.
[[nodiscard]] QString Utf8Name(const QString &name);

// The local file a file: URL names (a dropped file), its bytes kept as
// NameFromBytes keeps them; QUrl::toLocalFile() would decode them as UTF-8
// and lose any that are not. Empty for a URL that names no local file.
[[nodiscard]] QString LocalFileOfUrl(const QUrl &url);

// ------------------------------------------------------------ reading

// Whether a file may be reached through a symbolic link.
enum class FileLinks
{
    // Library pictures, Ico.dat, the settings file and the files given to
    // add: a parent may well link a picture into the library or keep the
    // settings with their other files; what the link leads to is checked as
    // any file is.
    Follow,
    // Files only the program itself writes (the thumbnail cache): a link
    // there was put there by somebody else, and is not followed.
    Refuse,
};

// What came of opening a file to read.
enum class OpenedFile
{
    Opened,       // open, a regular file
    Missing,      // nothing has the name, or a folder on the way is missing
    NotAFile,     // a folder, a pipe, a device, a socket, or a refused link
    Unreadable,   // no permission, or any other failure
};

// Opens a file for reading only when it is a regular file, so that no pipe
// or device put in its place can block the program or be read without end:
// the name is looked at first (a device is never opened: opening some has
// effects of its own), then opened without waiting (O_NONBLOCK, which a pipe
// would otherwise wait in for a writer) and looked at again through the open
// descriptor, which closes the gap in which the name could be replaced.
// `file` is opened on the descriptor (and closes it) only on Opened.
[[nodiscard]] OpenedFile OpenToRead(QFile &file, const QString &path,
                                    FileLinks links = FileLinks::Follow);

// How a folder found in a file's place is told: the picture library lists
// only files, so a folder there is just a file that cannot be read; a parent
// who adds a folder is told what it is.
enum class FolderInPlace { Unreadable, Named };

// Opens a picture or a file a parent adds, as OpenToRead does (links
// followed), and reads its first bytes, up to headBytes, into `head`.
// Nothing when the file is open and not empty; else why it cannot be read:
// Cause::NoSuchFile, Cause::IsFolderNotFile (a folder, as `folders` says),
// Cause::CannotRead (not a regular file, no permission, a read error) or
// Cause::EmptyFile.
[[nodiscard]] std::optional<Cause> OpenFileStart(QFile &file, const QString &path,
                                                 qsizetype headBytes, QByteArray &head,
                                                 FolderInPlace folders);

// The names in a folder of the entries that are regular files (files), or
// folders (folders), links to them included; in the directory's own order.
// A folder that cannot be read has no entries. Nothing is opened but the
// folder.
enum class EntryKind { Files, Folders };
[[nodiscard]] QStringList FolderEntries(const QString &folder, EntryKind kind);
