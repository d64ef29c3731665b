#include "common/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The suffix mkstemp replaces: six characters of [A-Za-z0-9].
constexpr int TemporarySuffixLength = 6;

bool IsTemporaryOf(const QByteArray &entry, const QByteArray &base)
{
    if (entry.size() != base.size() + 1 + TemporarySuffixLength || !entry.startsWith(base)
        || entry.at(base.size()) != '.')
        return false;
    for (qsizetype i = base.size() + 1; i < entry.size(); ++i) {
        const char c = entry.at(i);
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

// Removes "<name>.XXXXXX" files that a killed write left in the folder. Only
// regular files old enough that no running write can still own them go.
void RemoveStaleTemporaries(const QByteArray &folder, const QByteArray &base)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    const std::time_t now = std::time(nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!IsTemporaryOf(name, base))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (now - st.st_mtime >= StaleTemporarySeconds)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// The mode a new file gets: what the old file had, else the usual 0666 less
// the umask (mkstemp's own 0600 would hide a parent's files from others).
mode_t ModeFor(const QByteArray &target)
{
    struct stat st {};
    if (::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

class TemporaryFile
{
public:
    explicit TemporaryFile(QByteArray pattern) : Name(std::move(pattern))
    {
        Fd = ::mkstemp(Name.data());
    }
    ~TemporaryFile()
    {
        if (Fd >= 0)
            ::close(Fd);
        if (!Kept)
            ::unlink(Name.constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    int Descriptor() const { return Fd; }
    const QByteArray &Path() const { return Name; }
    int Close()
    {
        const int result = ::close(Fd);
        Fd = -1;
        return result;
    }
    void Keep() { Kept = true; }

private:
    QByteArray Name;
    int Fd = -1;
    bool Kept = false;
};

[[noreturn]] void Fail(const QString &path, int error)
{
    throw FileWriteError(path, error);
}

} // namespace

void WriteFileAtomically(const QString &path, const QByteArray &bytes, LinkPolicy links)
{
    QString target = path;
    if (links == LinkPolicy::FollowLink) {
        // Follow the whole chain; a dangling link is written where it points.
        const QFileInfo info(path);
        if (info.isSymLink()) {
            const QString resolved = info.canonicalFilePath();
            target = resolved.isEmpty() ? info.symLinkTarget() : resolved;
        }
    }

    const QFileInfo info(target);
    if (info.isDir())
        Fail(path, EISDIR);
    const QByteArray folder = NameBytes(info.absolutePath());
    const QByteArray base = NameBytes(info.fileName());
    const QByteArray file = folder + '/' + base;

    RemoveStaleTemporaries(folder, base);

    TemporaryFile temp(file + ".XXXXXX");
    if (temp.Descriptor() < 0)
        Fail(path, errno);

    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(temp.Descriptor(), data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail(path, errno);
        }
        data += written;
        left -= written;
    }
    if (::fchmod(temp.Descriptor(), ModeFor(file)) != 0)
        Fail(path, errno);
    // The data must be on the disk before the name points at it: otherwise a
    // power cut right after the rename can leave an empty file.
    if (::fsync(temp.Descriptor()) != 0)
        Fail(path, errno);
    if (temp.Close() != 0)
        Fail(path, errno);
    // rename() replaces the directory entry itself, so a link in its place is
    // replaced, never the file it points to.
    if (::rename(temp.Path().constData(), file.constData()) != 0)
        Fail(path, errno);
    temp.Keep();

    // Make the rename itself durable.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}
