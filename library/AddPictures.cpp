#include "library/AddPictures.h"

#include "common/AtomicFile.h"
#include "common/BarwikiError.h"
#include "common/Texts.h"
#include "imaging/PrepareFile.h"
#include "library/PictureLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// Room left in a 255-byte file name for " 123 45.png" after the stem.
constexpr qsizetype MaxStemBytes = 200;

QString FileName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

// Whether anything (a file, a folder, a link, even a dangling one) has the
// name.
bool Taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The library folder pages go to, made when the first page is about to be
// written, so that a call that adds nothing leaves nothing behind.
class PageFolder
{
public:
    explicit PageFolder(const QString &path) : Path(path) {}

    // Makes the folder and any missing folder above it; an empty text when
    // the folder is there, else the cause, in Polish.
    QString make()
    {
        if (Made)
            return {};
        // The folders that do not exist yet, from the deepest up.
        QStringList missing;
        for (QString at = QDir::cleanPath(Path); !at.isEmpty() && !Taken(at);) {
            missing << at;
            const QString up = QFileInfo(at).path();
            if (up == at)
                break;
            at = up;
        }
        std::error_code error;
        std::filesystem::create_directories(QFile::encodeName(Path).toStdString(), error);
        const QFileInfo made(Path);
        if (error || !made.isDir()) {
            QString reason;
            if (made.exists() && !made.isDir())
                reason = Texts::CauseFileInTheWay;
            else if (error && error.value() == ENOTDIR)
                reason = Texts::CauseFileInPath;
            else
                reason = FileErrorCause(error ? error.value() : EIO);
            return Texts::CauseCannotMakeFolder.arg(QDir(Path).dirName(), reason);
        }
        Made = true;
        Created = missing;
        return {};
    }

    // The folders made here go again when nothing was written into them;
    // only empty ones, so nothing anyone else put there meanwhile is lost.
    void removeIfUnused(bool used)
    {
        if (used)
            return;
        for (const QString &folder : std::as_const(Created))
            QDir().rmdir(folder);
    }

private:
    QString Path;
    bool Made = false;
    QStringList Created;
};

} // namespace

QString PageStem(const QString &path, int pageNumber)
{
    QString stem = FileName(path);
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        stem.truncate(dot);
    while (stem.toUtf8().size() > MaxStemBytes) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    if (pageNumber > 0)
        stem += QLatin1Char(' ') + QString::number(pageNumber);
    return stem;
}

QString FreePageName(const QString &folderPath, const QString &stem)
{
    const QDir folder(folderPath);
    QString name = stem + QStringLiteral(".png");
    for (int n = 2; Taken(folder.filePath(name)); ++n)
        name = stem + QLatin1Char(' ') + QString::number(n) + QStringLiteral(".png");
    return name;
}

AddedPictures AddPictures(const QString &folderPath, const QStringList &files)
{
    AddedPictures added;
    PageFolder pageFolder(folderPath);
    const QDir folder(folderPath);
    for (const QString &file : files) {
        std::vector<PreparedPage> pages;
        try {
            pages = PrepareFile(file);
        } catch (const BarwikiError &e) {
            added.Failures << e.message();
            continue;
        } catch (const std::bad_alloc &) {
            added.Failures << Texts::CannotLoadPicture.arg(FileName(file), Texts::CausePictureTooLarge);
            continue;
        }

        // A file in the folder's place, or in the place of a folder above it.
        if (const QString cause = pageFolder.make(); !cause.isEmpty()) {
            added.Failures << Texts::CannotAddPicture.arg(FileName(file), cause);
            continue;
        }
        QStringList written;
        try {
            for (const PreparedPage &page : pages) {
                const QString name = FreePageName(folderPath, PageStem(file, page.Number));
                const QByteArray png = EncodePagePng(page.Page);
                if (png.isEmpty())
                    throw FileWriteError(folder.filePath(name), Texts::CauseWriteError);
                WriteFileAtomically(folder.filePath(name), png);
                written << name;
            }
        } catch (const FileWriteError &e) {
            // All of the file's pages or none: the ones written go again.
            for (const QString &name : written)
                QFile::remove(folder.filePath(name));
            added.Failures << Texts::CannotAddPicture.arg(FileName(file), e.cause());
            continue;
        }
        added.Written << written;
    }
    pageFolder.removeIfUnused(!added.Written.isEmpty());
    return added;
}

AddedPictures AddPicturesToLibrary(const ProgramState &state, const QString &folderName,
                                   const QStringList &files)
{
    if (state.LibraryReadOnly.isEmpty())
        return AddPictures(LibraryRoot(state) + folderName, files);
    AddedPictures added;
    for (const QString &file : files)
        added.Failures << Texts::CannotAddPicture.arg(FileName(file), Texts::CauseLibraryReadOnly);
    return added;
}

AddedPageSpot FindAddedPage(ProgramState &state, const QString &folderName,
                            const QString &pageName)
{
    AddedPageSpot spot;
    spot.Path = LibraryRoot(state) + folderName + QLatin1Char('/') + pageName;
    const int folder = int(state.FolderList.indexOf(folderName)) + 1;
    if (folder > 0 && folder <= MaxFolders) {
        state.CurrentFolder = folder;
        ReadFileList(state, folderName);
        spot.Number = int(state.FileList.indexOf(pageName)) + 1;
    }
    return spot;
}
