#include "common/Files.h"

#include "common/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString &path)
{
    return NameBytes(path);
}

bool IsFolder(const QByteArray &path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file descriptor closed on every way out.
class Descriptor
{
public:
    explicit Descriptor(int fd) : Fd(fd) {}
    ~Descriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return Fd; }
    // Closes now, so that an error the close reports is not lost: 0 or errno.
    int Close()
    {
        const int fd = Fd;
        Fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int Fd;
};

} // namespace

FileError::FileError(const QString &message, const QString &path, int error, const QString &cause)
    : BarwikiError(message), Path(path), Error(error), Cause(cause)
{
}

FileWriteError::FileWriteError(const QString &path, int error)
    : FileError(Texts::CannotWriteFile.arg(ShownName(QFileInfo(path).fileName()), FileErrorCause(error)), path,
                error, FileErrorCause(error))
{
}

FileWriteError::FileWriteError(const QString &path, const QString &cause)
    : FileError(Texts::CannotWriteFile.arg(ShownName(QFileInfo(path).fileName()), cause), path, EIO, cause)
{
}

namespace {

// The cause of a folder that cannot be made: a file in its own place, a file
// where a folder above it should be, or the system's reason.
QString FolderCause(int error, bool inTheWay)
{
    if (inTheWay)
        return Texts::CauseFileInTheWay;
    if (error == ENOTDIR)
        return Texts::CauseFileInPath;
    return FileErrorCause(error);
}

} // namespace

FolderError::FolderError(const QString &path, int error, bool inTheWay)
    : FileError(Texts::CannotMakeFolder.arg(ShownName(QDir(path).dirName()), FolderCause(error, inTheWay)),
                path, error, FolderCause(error, inTheWay)),
      OwnPlace(inTheWay)
{
}

QString FileErrorCause(int error)
{
    switch (error) {
    case ENOSPC: return Texts::CauseDiskFull;
    case EDQUOT: return Texts::CauseQuota;
    case EACCES:
    case EPERM: return Texts::CauseNoPermission;
    case EROFS: return Texts::CauseReadOnly;
    case ENOENT:
    case ENOTDIR: return Texts::CauseNoFolder;
    case EISDIR: return Texts::CauseIsFolder;
    case ENAMETOOLONG: return Texts::CauseNameTooLong;
    case EFBIG: return Texts::CauseFileTooLarge;
    case EIO: return Texts::CauseDeviceError;
    default: return Texts::CauseWriteError;
    }
}

bool NameTaken(const QString &path)
{
    struct stat st {};
    return ::lstat(Native(path).constData(), &st) == 0;
}

QString NumberedName(const QString &base, int number, const QString &extension)
{
    const QString tail = (number > 1 ? QStringLiteral(" %1").arg(number) : QString()) + extension;
    QString fitted = base;
    while (Native(fitted + tail).size() > MaxNameBytes && fitted.size() > 1) {
        // Drop one whole character: a surrogate pair goes together.
        fitted.chop(fitted.size() >= 2 && fitted.back().isLowSurrogate() ? 2 : 1);
    }
    return fitted + tail;
}

QString FreeName(const QString &folder, const QString &base, const QString &extension)
{
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (int number = 1;; ++number) {
        QString name = NumberedName(base, number, extension);
        if (!NameTaken(prefix + name))
            return name;
    }
}

void MakeFolders(const QString &folder, QStringList *made)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path += QLatin1Char('/') + parts[i];
        const QByteArray name = Native(path);
        if (IsFolder(name))
            continue;
        if (::mkdir(name.constData(), 0777) == 0) {
            if (made)
                made->append(path);
            continue;
        }
        const int error = errno;
        if (IsFolder(name))
            continue; // made meanwhile by somebody else
        // Something that is no folder has the name: a file, or a link that
        // leads nowhere or to a file.
        const bool last = i == parts.size() - 1;
        if (error == EEXIST)
            throw FolderError(folder, ENOTDIR, last);
        throw FolderError(folder, error);
    }
}

void MakeFolder(const QString &folder)
{
    if (::mkdir(Native(folder).constData(), 0777) != 0)
        throw FolderError(folder, errno);
}

void RemoveEmptyFolders(const QStringList &made)
{
    // rmdir fails on a folder that is not empty; that is the point.
    for (qsizetype i = made.size() - 1; i >= 0; --i)
        ::rmdir(Native(made[i]).constData());
}

void RemoveFile(const QString &path)
{
    if (::unlink(Native(path).constData()) != 0)
        throw FileWriteError(path, errno);
}

void CopyNewFile(const QString &from, const QString &to)
{
    Descriptor in(::open(Native(from).constData(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        throw FileWriteError(to, errno);
    Descriptor out(::open(Native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.Get() < 0)
        throw FileWriteError(to, errno);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileWriteError(to, errno);
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out.Get(), buffer + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                throw FileWriteError(to, errno);
            done += put;
        }
    }
    if (::fsync(out.Get()) != 0)
        throw FileWriteError(to, errno);
    if (const int error = out.Close())
        throw FileWriteError(to, error);
}

void SyncFolder(const QString &folder)
{
    Descriptor dir(::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0)
        throw FileWriteError(folder, errno);
    if (::fsync(dir.Get()) != 0)
        throw FileWriteError(folder, errno);
    if (const int error = dir.Close())
        throw FileWriteError(folder, error);
}

bool RenameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = Native(from), target = Native(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        throw FileWriteError(to, errno);
#endif
    // A file system without the flag: look first. Only another start of the
    // program could get in between, and it makes the same copy.
    if (NameTaken(to))
        return false;
    if (::rename(source.constData(), target.constData()) == 0)
        return true;
    if (errno == EEXIST || errno == ENOTEMPTY)
        return false;
    throw FileWriteError(to, errno);
}

// ------------------------------------------------------------ file names

namespace {

constexpr char16_t EscapeBase = 0xDC00;   // byte b (0x80..0xFF) is U+DC00 + b

// The length of the valid UTF-8 sequence at the start of the bytes, or 0.
// Valid means as RFC 3629 says: no overlong forms, no surrogates, nothing
// above U+10FFFF.
qsizetype Utf8SequenceLength(const unsigned char *p, qsizetype left)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    qsizetype length;
    unsigned char low = 0x80, high = 0xBF;   // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    }
    return length;
}

bool IsEscape(QChar c)
{
    return c.unicode() >= EscapeBase + 0x80 && c.unicode() <= EscapeBase + 0xFF;
}

// The name with each escaped byte replaced by `with`.
QString ReplaceEscapes(const QString &name, QStringView with)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool pairLow = i > 0 && name[i - 1].isHighSurrogate();
        if (IsEscape(c) && !pairLow)
            out += with;
        else
            out += c;
    }
    return out;
}

} // namespace

QString NameFromBytes(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    QString name;
    name.reserve(n);
    qsizetype runStart = 0;   // start of the valid UTF-8 not yet decoded
    qsizetype i = 0;
    while (i < n) {
        const qsizetype length = Utf8SequenceLength(p + i, n - i);
        if (length > 0) {
            i += length;
            continue;
        }
        name += QString::fromUtf8(bytes.sliced(runStart, i - runStart));
        name += QChar(char16_t(EscapeBase + p[i]));
        runStart = ++i;
    }
    name += QString::fromUtf8(bytes.sliced(runStart, n - runStart));
    return name;
}

QByteArray NameBytes(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;   // start of the ordinary characters not yet encoded
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // A low surrogate after a high one is half of an ordinary character.
        if (!IsEscape(c) || (i > 0 && name[i - 1].isHighSurrogate()))
            continue;
        bytes += QStringView(name).sliced(runStart, i - runStart).toUtf8();
        bytes += char(c.unicode() - EscapeBase);
        runStart = i + 1;
    }
    bytes += QStringView(name).sliced(runStart).toUtf8();
    return bytes;
}

QString ShownName(const QString &name)
{
    return ReplaceEscapes(name, u"\uFFFD");
}

QString Utf8Name(const QString &name)
{
    return ReplaceEscapes(name, u"_");
}

QString LocalFileOfUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    // A URL with a host (file://server/share/...) names a network path;
    // Qt's own reading of it is kept.
    if (!url.host().isEmpty())
        return url.toLocalFile();
    return NameFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

// ------------------------------------------------------------ reading

OpenedFile OpenToRead(QFile &file, const QString &path, FileLinks links)
{
    const QByteArray native = NameBytes(path);
    const auto failed = [](int error) {
        return error == ENOENT || error == ENOTDIR ? OpenedFile::Missing : OpenedFile::Unreadable;
    };
    struct stat st {};
    const int looked = links == FileLinks::Follow ? ::stat(native.constData(), &st)
                                                  : ::lstat(native.constData(), &st);
    if (looked != 0)
        return failed(errno);
    if (!S_ISREG(st.st_mode))
        return OpenedFile::NotAFile;
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK
        | (links == FileLinks::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(native.constData(), flags);
    if (fd < 0)
        return errno == ELOOP ? OpenedFile::NotAFile : failed(errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return OpenedFile::NotAFile;
    }
    // Reads of a regular file never wait anyway; the flag goes, so that the
    // descriptor is an ordinary one for whatever reads it.
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        ::close(fd);
        return OpenedFile::Unreadable;
    }
    file.setFileName(path);
    // Opening read-only on a descriptor only records it; should it fail all
    // the same, the descriptor is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return OpenedFile::Unreadable;
    }
    return OpenedFile::Opened;
}

std::optional<Cause> OpenFileStart(QFile &file, const QString &path, qsizetype headBytes,
                                   QByteArray &head, FolderInPlace folders)
{
    switch (OpenToRead(file, path)) {
    case OpenedFile::Opened:
        break;
    case OpenedFile::Missing:
        return Cause::NoSuchFile;
    case OpenedFile::NotAFile:
        if (folders == FolderInPlace::Named && IsFolder(Native(path)))
            return Cause::IsFolderNotFile;
        return Cause::CannotRead;
    case OpenedFile::Unreadable:
        return Cause::CannotRead;
    }
    head = file.read(headBytes);
    if (file.error() != QFileDevice::NoError)
        return Cause::CannotRead;
    if (head.isEmpty())
        return Cause::EmptyFile;
    return std::nullopt;
}

QStringList FolderEntries(const QString &folder, EntryKind kind)
{
    QStringList names;
    const int dirFd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return names;
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // stat follows links and never opens what it looks at.
        struct stat st {};
        if (::fstatat(dirFd, name, &st, 0) != 0)
            continue;
        if (kind == EntryKind::Files ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode))
            names.append(NameFromBytes(QByteArrayView(name, qsizetype(std::strlen(name)))));
    }
    ::closedir(dir);
    return names;
}
