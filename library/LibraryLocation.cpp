#include "library/LibraryLocation.h"

#include "common/AtomicFile.h"
#include "common/BarwikiError.h"
#include "common/Texts.h"
#include "library/PictureLibrary.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The installed data folder relative to the program's folder, from the
// install layout the build was configured with ("../share/barwiki").
#ifndef BARWIKI_DATA_FROM_PROGRAM
#error "BARWIKI_DATA_FROM_PROGRAM must name the installed data folder relative to the program"
#endif

namespace {

const QString LibraryFolderName = QStringLiteral("Obrazki");
const QString HelpFolderName = QStringLiteral("pomoc");

QString WithSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool IsDir(const QString &path)
{
    return QFileInfo(path).isDir();
}

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

// What a parent reads for a system error while the library is made: the
// causes of file writing, and two of its own for a file in the way.
QString CauseOf(int error)
{
    switch (error) {
    case EEXIST: return Texts::CauseFileInTheWay;
    case ENOTDIR: return Texts::CauseFileInPath;
    default: return FileErrorCause(error);
    }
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
    // Closes now, so that an error the close reports is not lost.
    int Close()
    {
        const int fd = Fd;
        Fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int Fd;
};

// Each of these returns 0 or the errno of the failure.

int MakeDir(const QString &path)
{
    return ::mkdir(Native(path).constData(), 0777) == 0 ? 0 : errno;
}

// Every missing folder of an absolute path, as the user's umask allows.
int MakePath(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    qsizetype from = 1;
    while (from <= clean.size()) {
        qsizetype slash = clean.indexOf(QLatin1Char('/'), from);
        if (slash < 0)
            slash = clean.size();
        const QString prefix = clean.left(slash);
        if (!IsDir(prefix)) {
            const int error = MakeDir(prefix);
            if (error == EEXIST && !IsDir(prefix))
                return ENOTDIR; // a file where a folder must be
            if (error != 0 && error != EEXIST)
                return error;
        }
        from = slash + 1;
    }
    return 0;
}

// Flushes a file's or folder's data, so that a library renamed into place
// does not hold empty files after a power cut.
int Sync(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

int SyncDir(const QString &path)
{
    Descriptor dir(::open(Native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0)
        return errno;
    const int error = Sync(dir.Get());
    return error != 0 ? error : dir.Close();
}

// A new file `to` with the bytes of `from`, as any file the user makes.
int CopyFile(const QString &from, const QString &to)
{
    Descriptor in(::open(Native(from).constData(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        return errno;
    Descriptor out(::open(Native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.Get() < 0)
        return errno;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out.Get(), buffer + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return errno;
            done += put;
        }
    }
    const int error = Sync(out.Get());
    return error != 0 ? error : out.Close();
}

// Renames a folder only when nothing has the new name yet, not even an empty
// folder (which a plain rename would replace).
int RenameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = Native(from), target = Native(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // A file system without the flag: look first. Another start of the
    // program is the only one that could get in between, and it makes the
    // same copy.
    struct stat info;
    if (::lstat(target.constData(), &info) == 0)
        return EEXIST;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

// Removes the work folders that a start killed half-way through the copy left
// beside the library: ours by name (".Barwiki-" and hexadecimal digits, as
// MakeWorkFolder names them), and old enough that no running start can still
// be filling them.
void RemoveStaleWorkFolders(const QString &parent)
{
    static const QRegularExpression ours(QStringLiteral("^\\.Barwiki-[0-9a-f]{1,8}$"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList entries = QDir(parent).entryInfoList(
        QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries)
        if (ours.match(entry.fileName()).hasMatch()
            && entry.lastModified().secsTo(now) >= StaleTemporarySeconds)
            QDir(entry.filePath()).removeRecursively();
}

// A hidden folder of our own beside the library, to build the copy in.
int MakeWorkFolder(const QString &parent, QString &work)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        work = parent + QStringLiteral("/.Barwiki-")
               + QString::number(QRandomGenerator::global()->generate(), 16);
        const int error = MakeDir(work);
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

// The copy of the sample folders inside the work folder.
int CopySamples(const QString &samplesDir, const QString &work)
{
    QStringList folders;
    ListFolders(samplesDir, folders);
    for (const QString &folder : folders) {
        const QString from = WithSlash(samplesDir) + folder + QLatin1Char('/');
        const QString to = work + QLatin1Char('/') + folder + QLatin1Char('/');
        if (const int error = MakeDir(to))
            return error;
        QStringList files;
        ListPictureFiles(from, files);
        if (QFileInfo(from + QStringLiteral("Ico.dat")).isFile())
            files.append(QStringLiteral("Ico.dat"));
        for (const QString &file : files)
            if (const int error = CopyFile(from + file, to + file))
                return error;
        if (const int error = SyncDir(to))
            return error;
    }
    return SyncDir(work);
}

QString ReadOnlyText(const QString &userDir, const QString &cause)
{
    const QString why = userDir.isEmpty()
                            ? Texts::CannotCreateLibraryNoPictures
                            : Texts::CannotCreateLibrary.arg(QDir::cleanPath(userDir), cause);
    return why + Texts::ChoicesNotKept;
}

} // namespace

QString DataFolder(const QString &exeDir)
{
    const QString program = WithSlash(exeDir);
    if (IsDir(program + LibraryFolderName))
        return program;
    const QString installed =
        WithSlash(QDir::cleanPath(program + QStringLiteral(BARWIKI_DATA_FROM_PROGRAM)));
    if (IsDir(installed + LibraryFolderName))
        return installed;
    return program;
}

QString UserLibraryFolder(const QString &picturesDir)
{
    return picturesDir.isEmpty() ? QString() : WithSlash(picturesDir) + QStringLiteral("Barwiki/");
}

QString UserLibraryFolder()
{
    return UserLibraryFolder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

LibraryLocation LocateLibrary(const QString &exeDir, const QString &userDir)
{
    LibraryLocation location;
    location.UserDir = userDir.isEmpty() ? QString() : WithSlash(userDir);
    const QString program = WithSlash(exeDir);
    const QString data = DataFolder(program);
    location.HelpDir = data + HelpFolderName + QLatin1Char('/');
    const QString samples = data + LibraryFolderName + QLatin1Char('/');

    // Beside the program, or nothing installed: the folder beside the program.
    if (data == program) {
        location.Where = LibraryLocation::Kind::BesideProgram;
        location.LibraryDir = program + LibraryFolderName + QLatin1Char('/');
        return location;
    }

    // Installed: the user's own library, made at the first start only. One
    // made before is the user's, whatever it holds now.
    bool usable = false;
    QString cause;
    if (!location.UserDir.isEmpty()) { // else no Pictures folder to make it in
        const QFileInfo existing(QDir::cleanPath(location.UserDir));
        if (existing.isDir()) {
            usable = true;
        } else if (existing.exists() || existing.isSymLink()) {
            cause = CauseOf(EEXIST); // a file or a broken link in the way
        } else {
            cause = CreateUserLibrary(samples, location.UserDir);
            usable = cause.isEmpty();
        }
    }

    if (usable) {
        location.Where = LibraryLocation::Kind::UserLibrary;
        location.LibraryDir = location.UserDir;
    } else {
        location.Where = LibraryLocation::Kind::InstalledSamples;
        location.LibraryDir = samples;
        location.ReadOnlyReason = ReadOnlyText(location.UserDir, cause);
    }
    return location;
}

QString CreateUserLibrary(const QString &samplesDir, const QString &userDir)
{
    if (userDir.isEmpty())
        return CauseOf(ENOENT);
    const QString target = QDir::cleanPath(QDir(userDir).absolutePath());
    const QString parent = QFileInfo(target).path();
    if (const int error = MakePath(parent))
        return CauseOf(error);

    RemoveStaleWorkFolders(parent);
    QString work;
    if (const int error = MakeWorkFolder(parent, work))
        return CauseOf(error);
    int error = CopySamples(samplesDir, work);
    if (error == 0)
        error = RenameNoReplace(work, target);
    if (error == 0) {
        SyncDir(parent); // the library is in place; a failed flush changes nothing now
        return QString();
    }
    QDir(work).removeRecursively();
    // Another start of the program made the library meanwhile: use that one.
    if ((error == EEXIST || error == ENOTEMPTY) && IsDir(target))
        return QString();
    return CauseOf(error == ENOTEMPTY ? EEXIST : error);
}

QString ChooseFolderIcon(ProgramState &state, int n, int f)
{
    if (state.LibraryReadOnly.isEmpty()) {
        WriteFolderIcon(state, n, f);
        state.FolderIcons[std::size_t(f)] = n;
        return QString();
    }
    if (f < 1 || f > MaxFolders || state.FolderList.value(f - 1).isEmpty())
        throw BarwikiError(Texts::NoSuchFolder.arg(f));
    state.FolderIcons[std::size_t(f)] = n;
    if (state.LibraryReadOnlyTold)
        return QString();
    state.LibraryReadOnlyTold = true;
    return state.LibraryReadOnly;
}

void UseLibraryLocation(ProgramState &state, const LibraryLocation &location)
{
    // Beside the program the two are ExeDir + "Obrazki/" and ExeDir +
    // "pomoc/", which the state gives when they are left empty; so ExeDir
    // alone still moves both, as it always has.
    const bool beside = location.Where == LibraryLocation::Kind::BesideProgram;
    state.LibraryDir = beside ? QString() : location.LibraryDir;
    state.HelpDir = beside ? QString() : location.HelpDir;
    state.LibraryReadOnly = location.ReadOnlyReason;
    state.LibraryReadOnlyTold = false;
}
