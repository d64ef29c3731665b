#include "common/Files.h"

#include "common/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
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
    : FileError(Texts::CannotWriteFile.arg(QFileInfo(path).fileName(), FileErrorCause(error)), path,
                error, FileErrorCause(error))
{
}

FileWriteError::FileWriteError(const QString &path, const QString &cause)
    : FileError(Texts::CannotWriteFile.arg(QFileInfo(path).fileName(), cause), path, EIO, cause)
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
    : FileError(Texts::CannotMakeFolder.arg(QDir(path).dirName(), FolderCause(error, inTheWay)),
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
