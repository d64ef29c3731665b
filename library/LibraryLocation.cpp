#include "library/LibraryLocation.h"

#include "common/AtomicFile.h"
#include "common/Files.h"
#include "common/Texts.h"
#include "library/PictureLibrary.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>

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
QString MakeWorkFolder(const QString &parent)
{
    for (int attempt = 1;; ++attempt) {
        const QString work = parent + QStringLiteral("/.Barwiki-")
                             + QString::number(QRandomGenerator::global()->generate(), 16);
        try {
            MakeFolder(work);
            return work;
        } catch (const FolderError &e) {
            // A name taken: another random one, a hundred times at most.
            if (e.error() != EEXIST || attempt == 100)
                throw;
        }
    }
}

// The copy of the sample folders inside the work folder.
void CopySamples(const QString &samplesDir, const QString &work)
{
    QStringList folders;
    ListFolders(samplesDir, folders);
    for (const QString &folder : folders) {
        const QString from = WithSlash(samplesDir) + folder + QLatin1Char('/');
        const QString to = work + QLatin1Char('/') + folder + QLatin1Char('/');
        MakeFolder(to);
        QStringList files;
        ListPictureFiles(from, files);
        if (QFileInfo(from + QStringLiteral("Ico.dat")).isFile())
            files.append(QStringLiteral("Ico.dat"));
        for (const QString &file : files)
            CopyNewFile(from + file, to + file);
        SyncFolder(to);
    }
    SyncFolder(work);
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
            // The program starts whatever happens here: a library that
            // cannot be made gives the samples, and the cause is kept as a
            // value, told at the first icon choice.
            try {
                CreateUserLibrary(samples, location.UserDir);
                usable = true;
            } catch (const FileError &e) {
                cause = CauseOf(e.error());
            }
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

void CreateUserLibrary(const QString &samplesDir, const QString &userDir)
{
    if (userDir.isEmpty())
        throw FolderError(userDir, ENOENT);
    const QString target = QDir::cleanPath(QDir(userDir).absolutePath());
    const QString parent = QFileInfo(target).path();
    MakeFolders(parent);

    RemoveStaleWorkFolders(parent);
    const QString work = MakeWorkFolder(parent);
    bool placed = false;
    try {
        CopySamples(samplesDir, work);
        placed = RenameNoReplace(work, target);
    } catch (const FileError &) {
        QDir(work).removeRecursively();
        throw;
    }
    if (placed) {
        try {
            SyncFolder(parent);
        } catch (const FileError &) {
            // The library is in place; a failed flush changes nothing now.
        }
        return;
    }
    QDir(work).removeRecursively();
    // Another start of the program made the library meanwhile: use that one.
    if (!IsDir(target))
        throw FolderError(target, EEXIST, true);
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
