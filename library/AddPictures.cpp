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
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folderPath).toStdString(), error);
    const QFileInfo made(folderPath);
    if (error || !made.isDir()) {
        // A file in the folder's place, or in the place of a folder above it.
        QString reason;
        if (made.exists() && !made.isDir())
            reason = Texts::CauseFileInTheWay;
        else if (error && error.value() == ENOTDIR)
            reason = Texts::CauseFileInPath;
        else
            reason = FileErrorCause(error ? error.value() : EIO);
        const QString cause = Texts::CauseCannotMakeFolder.arg(QDir(folderPath).dirName(), reason);
        for (const QString &file : files)
            added.Failures << Texts::CannotAddPicture.arg(FileName(file), cause);
        return added;
    }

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
