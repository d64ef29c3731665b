#include "library/AddPictures.h"

#include "common/AtomicFile.h"
#include "common/BarwikiError.h"
#include "common/Files.h"
#include "common/Texts.h"
#include "imaging/PageWorker.h"
#include "library/PictureLibrary.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <new>
#include <optional>

namespace {

// The longest stem a page's name starts with, in bytes: the stem is cut
// before the page's number is added, so that the number always survives, and
// the name, with the number and a free-name number (" 123 45.png"), stays far
// inside the file system's limit (MaxNameBytes), so that FreeName never
// shortens it further. Names of pages already in libraries were made with
// this length; a file added again finds the same stem and the next number.
constexpr qsizetype MaxStemBytes = 200;

const QString PageExtension = QStringLiteral(".png");

QString FileName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

// The file's name as messages show it.
QString ShownFileName(const QString &path)
{
    return ShownName(FileName(path));
}

// The library folder pages go to, made when the first page is about to be
// written, so that a call that adds nothing leaves nothing behind.
class PageFolder
{
public:
    explicit PageFolder(const QString &path) : Path(path) {}

    // Makes the folder and any missing folder above it; throws FolderError
    // when it cannot, and tries again at the next call.
    void Make()
    {
        if (Made)
            return;
        QStringList created;
        MakeFolders(Path, &created);
        Made = true;
        Created = created;
    }

    // The folders made here go again when nothing was written into them;
    // only empty ones, so nothing anyone else put there meanwhile is lost.
    void RemoveIfUnused(bool used)
    {
        if (!used)
            RemoveEmptyFolders(Created);
    }

private:
    QString Path;
    bool Made = false;
    QStringList Created;
};

} // namespace

QString PageStem(const QString &path, int pageNumber)
{
    // Pages are named in UTF-8 whatever the file's own name was.
    QString stem = Utf8Name(FileName(path));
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

namespace {

// The file's pages written into the folder, all of them or none; what failed
// is added to the messages.
void AddPages(const QString &folderPath, PageFolder &pageFolder, const QString &file,
              const std::vector<PreparedPage> &pages, AddedPictures &added)
{
    const QDir folder(folderPath);
    // A file in the folder's place, or in the place of a folder above it.
    try {
        pageFolder.Make();
    } catch (const FolderError &e) {
        added.Failures << Texts::CannotAddPicture.arg(
            ShownFileName(file), Texts::CauseCannotMakeFolder.arg(ShownName(QDir(folderPath).dirName()), e.cause()));
        return;
    }
    QStringList written;
    QString cause;
    try {
        for (const PreparedPage &page : pages) {
            const QString name = FreeName(folderPath, PageStem(file, page.Number), PageExtension);
            WriteFileAtomically(folder.filePath(name), EncodePagePng(page.Page));
            written << name;
        }
    } catch (const FileWriteError &e) {
        cause = e.cause();
    } catch (const BarwikiError &) {
        // The page could not be encoded as PNG: nothing reached the disk.
        cause = Texts::CauseWriteError;
    }
    if (!cause.isEmpty()) {
        added.Failures << Texts::CannotAddPicture.arg(ShownFileName(file), cause);
        // All of the file's pages or none: the ones written go again. A
        // page that cannot be removed stays where it is (it is a copy;
        // nothing of the parent's is lost) and the parent is told, so
        // that an unexpected page in the folder is explained.
        for (const QString &name : written) {
            try {
                RemoveFile(folder.filePath(name));
            } catch (const FileError &left) {
                added.Failures << Texts::PageLeftBehind.arg(name, ShownFileName(file), left.cause());
            }
        }
        return;
    }
    added.Written << written;
}

// The file's pages, or its message added to the failures.
std::optional<std::vector<PreparedPage>> Prepared(const QString &file, AddedPictures &added)
{
    try {
        std::vector<SkippedPage> skipped;
        std::vector<PreparedPage> pages = PrepareAddedFile(file, {}, &skipped);
        if (!skipped.empty())
            added.SkippedPages.push_back({file, std::move(skipped)});
        return pages;
    } catch (const BarwikiError &e) {
        added.Failures << e.message();
    } catch (const std::bad_alloc &) {
        added.Failures << Texts::CannotLoadPicture.arg(ShownFileName(file), Texts::CausePictureTooLarge);
    }
    return std::nullopt;
}

} // namespace

AddedPictures AddPictures(const QString &folderPath, const QStringList &files)
{
    AddedPictures added;
    PageFolder pageFolder(folderPath);
    for (const QString &file : files) {
        if (const auto pages = Prepared(file, added))
            AddPages(folderPath, pageFolder, file, *pages, added);
    }
    pageFolder.RemoveIfUnused(!added.Written.isEmpty());
    return added;
}

struct PictureAdding::Private
{
    QString FolderPath;
    QStringList Files;
    qsizetype Next = 0;
    PageFolder Folder;
    AddedPictures Added;
    std::unique_ptr<PageWorker> Worker;
    bool Finished = false;
};

PictureAdding::PictureAdding(const QString &folderPath, const QStringList &files, QObject *parent)
    : QObject(parent), D(new Private{folderPath, files, 0, PageFolder(folderPath), {}, {}, false})
{
}

PictureAdding::~PictureAdding() = default;

bool PictureAdding::IsFinished() const
{
    return D->Finished;
}

const AddedPictures &PictureAdding::Result() const
{
    return D->Added;
}

void PictureAdding::Start()
{
    Continue();
}

void PictureAdding::Continue()
{
    while (D->Next < D->Files.size()) {
        const QString file = D->Files[D->Next++];
        if (!NeedsWorker(file)) {
            if (const auto pages = Prepared(file, D->Added))
                AddPages(D->FolderPath, D->Folder, file, *pages, D->Added);
            continue;
        }
        D->Worker = std::make_unique<PageWorker>();
        connect(D->Worker.get(), &PageWorker::finished, this, [this, file] {
            const std::unique_ptr<PageWorker> worker = std::move(D->Worker);
            if (worker->Failure())
                D->Added.Failures << *worker->Failure();
            else {
                std::vector<SkippedPage> skipped = worker->TakeSkipped();
                if (!skipped.empty())
                    D->Added.SkippedPages.push_back({file, std::move(skipped)});
                AddPages(D->FolderPath, D->Folder, file, worker->TakePages(), D->Added);
            }
            Continue();
        });
        D->Worker->Start(file);
        return;
    }
    D->Folder.RemoveIfUnused(!D->Added.Written.isEmpty());
    D->Finished = true;
    emit finished();
}

AddedPictures AddPicturesToLibrary(const ProgramState &state, const QString &folderName,
                                   const QStringList &files)
{
    if (state.LibraryReadOnly.isEmpty())
        return AddPictures(LibraryRoot(state) + folderName, files);
    AddedPictures added;
    for (const QString &file : files)
        added.Failures << Texts::CannotAddPicture.arg(ShownFileName(file), Texts::CauseLibraryReadOnly);
    return added;
}

AddedPageSpot FindAddedPage(ProgramState &state, const QString &folderName,
                            const QString &pageName)
{
    AddedPageSpot spot;
    spot.Path = LibraryRoot(state) + folderName + QLatin1Char('/') + pageName;
    const int folder = int(state.FolderList.indexOf(folderName)) + 1;
    if (folder > 0) {
        state.CurrentFolder = folder;
        ReadFileList(state, folderName);
        spot.Number = int(state.FileList.indexOf(pageName)) + 1;
    }
    return spot;
}
