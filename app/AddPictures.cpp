#include "app/AddPictures.h"

#include "common/AtomicFile.h"
#include "common/BarwikiError.h"
#include "common/Files.h"
#include "common/Texts.h"
#include "preparing/PageWorker.h"
#include "library/PageSources.h"
#include "library/PictureLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThreadPool>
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

// The page's PNG, carrying the file it came from.
QByteArray PagePng(const PreparedPage &page, const QByteArray &digest)
{
    QList<std::pair<QString, QString>> texts;
    if (!digest.isEmpty())
        texts = {{QLatin1String(PageSourceKey), QString::fromLatin1(digest)},
                 {QLatin1String(PageNumberKey), QString::number(page.Number)}};
    return EncodePagePng(page.Page, texts);
}

// Writes one page of the file into the folder under a name nothing there
// has yet, carrying its source; returns the name. Throws FileWriteError, or
// BarwikiError when the page cannot be encoded.
QString WritePageFile(const QString &folderPath, const QString &file, const QByteArray &digest,
                      const PreparedPage &page)
{
    const QString name = FreeName(folderPath, PageStem(file, page.Number), PageExtension);
    WriteFileAtomically(QDir(folderPath).filePath(name), PagePng(page, digest));
    return name;
}

// Makes the folder pages go to; false, with the file's message added, when
// it cannot be made.
bool MakePageFolder(const QString &folderPath, PageFolder &pageFolder, const QString &file,
                    AddedPictures &added)
{
    try {
        pageFolder.Make();
        return true;
    } catch (const FolderError &e) {
        added.Failures << Texts::CannotAddPicture.arg(
            ShownFileName(file), Texts::CauseCannotMakeFolder.arg(ShownName(QDir(folderPath).dirName()), e.cause()));
        return false;
    }
}

// The file's pages written into the folder, all of them or none; what failed
// is added to the messages.
void AddPages(const QString &folderPath, PageFolder &pageFolder, const QString &file,
              const QByteArray &digest, const std::vector<PreparedPage> &pages, AddedPictures &added)
{
    const QDir folder(folderPath);
    // A file in the folder's place, or in the place of a folder above it.
    if (!MakePageFolder(folderPath, pageFolder, file, added))
        return;
    QStringList written;
    QString cause;
    try {
        for (const PreparedPage &page : pages) {
            written << WritePageFile(folderPath, file, digest, page);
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
        const QByteArray digest = SourceDigest(file);
        const QStringList known = PagesOfSource(folderPath, digest);
        if (!known.isEmpty()) {
            added.Known << known.first();
            continue;
        }
        if (const auto pages = Prepared(file, added))
            AddPages(folderPath, pageFolder, file, digest, *pages, added);
    }
    pageFolder.RemoveIfUnused(!added.Written.isEmpty());
    return added;
}

struct PictureAdding::Private
{
    QString FolderPath;
    QStringList Files;
    PageFolder Folder;
    qsizetype Next = 0;
    bool Asking = false;
    AddedPictures Added;
    bool Finished = false;
    bool FirstShown = false;

    // The file being added.
    QString File;
    QByteArray Digest;
    std::unique_ptr<PageWorker> Worker;
    bool WaitingForAnswer = false;
    bool WorkerDone = false;
    bool OwnFormat = false;
    int Pages = 0;
    int Written = 0;
};

PictureAdding::PictureAdding(const QString &folderPath, const QStringList &files, QObject *parent)
    : QObject(parent), D(new Private{folderPath, files, PageFolder(folderPath)})
{
}

PictureAdding::~PictureAdding() = default;

void PictureAdding::SetAsking(bool asking)
{
    D->Asking = asking;
}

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
    if (D->Next >= D->Files.size()) {
        D->Folder.RemoveIfUnused(!D->Added.Written.isEmpty());
        D->Finished = true;
        emit finished();
        return;
    }
    D->File = D->Files[D->Next++];
    D->Digest.clear();
    D->Worker.reset();
    D->WaitingForAnswer = false;
    D->WorkerDone = false;
    D->Pages = D->Written = 0;
    // Reading a large file through for its digest, and the folder's pages
    // for theirs, happens off the interface thread.
    const QString file = D->File;
    const QString folder = D->FolderPath;
    QPointer<PictureAdding> self(this);
    QThreadPool::globalInstance()->start([self, file, folder] {
        const QByteArray digest = SourceDigest(file);
        const QStringList known = PagesOfSource(folder, digest);
        // Back on the interface thread, where the adding may meanwhile have
        // been stopped (destroyed): only there is `self` looked at.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, file, digest, known] {
                if (self)
                    self->Digested(file, digest, known);
            },
            Qt::QueuedConnection);
    });
}

void PictureAdding::Digested(const QString &file, const QByteArray &digest, const QStringList &known)
{
    if (file != D->File || D->Finished)
        return;
    D->Digest = digest;
    if (!known.isEmpty()) {
        D->Added.Known << known.first();
        if (!D->FirstShown) {
            D->FirstShown = true;
            emit firstPage(known.first());
        }
        NextFile();
        return;
    }
    D->OwnFormat = !NeedsWorker(file);
    if (D->OwnFormat) {
        if (D->Asking)
            Asked(1);
        else
            AddOwnFormat();
        return;
    }
    D->Worker = std::make_unique<PageWorker>();
    PageWorker *worker = D->Worker.get();
    connect(worker, &PageWorker::counted, this, [this](int pages) {
        D->Pages = pages;
        if (D->Asking) {
            D->Worker->Pause();
            Asked(pages);
        }
    });
    connect(worker, &PageWorker::pagesArrived, this, &PictureAdding::TakeArrived);
    connect(worker, &PageWorker::finished, this, &PictureAdding::WorkerEnded);
    worker->Start(file);
}

void PictureAdding::Asked(int pages)
{
    D->WaitingForAnswer = true;
    emit question(ShownFileName(D->File), pages);
}

void PictureAdding::Answer(bool add)
{
    if (!D->WaitingForAnswer)
        return;
    D->WaitingForAnswer = false;
    if (!add) {
        NextFile();
        return;
    }
    if (D->OwnFormat) {
        AddOwnFormat();
        return;
    }
    D->Worker->Resume();
    TakeArrived();
    if (D->Worker)
        WorkerEnded();
}

void PictureAdding::AddOwnFormat()
{
    if (const auto pages = Prepared(D->File, D->Added)) {
        D->Pages = int(pages->size());
        for (const PreparedPage &page : *pages)
            if (!WritePage(page))
                break;
    }
    NextFile();
}

void PictureAdding::TakeArrived()
{
    if (D->WaitingForAnswer || !D->Worker)
        return;
    for (const PreparedPage &page : D->Worker->TakePages()) {
        if (!WritePage(page)) {
            // The folder cannot take the file's pages: the worker stops, once
            // out of the signal it may be sending now.
            D->Worker->disconnect(this);
            D->Worker.release()->deleteLater();
            NextFile();
            return;
        }
    }
}

void PictureAdding::WorkerEnded()
{
    if (D->WaitingForAnswer || !D->Worker || D->WorkerDone || !D->Worker->IsFinished())
        return;
    D->WorkerDone = true;
    TakeArrived();
    if (!D->Worker)
        return;   // a page could not be written; already on to the next file
    if (D->Worker->Failure()) {
        D->Added.Failures << *D->Worker->Failure();
    } else {
        std::vector<SkippedPage> skipped = D->Worker->TakeSkipped();
        if (!skipped.empty())
            D->Added.SkippedPages.push_back({D->File, std::move(skipped)});
    }
    NextFile();
}

bool PictureAdding::WritePage(const PreparedPage &page)
{
    if (!MakePageFolder(D->FolderPath, D->Folder, D->File, D->Added))
        return false;
    try {
        const QString name = WritePageFile(D->FolderPath, D->File, D->Digest, page);
        D->Added.Written << name;
        ++D->Written;
        emit progress(D->Written, std::max(D->Pages, D->Written));
        if (!D->FirstShown) {
            D->FirstShown = true;
            emit firstPage(name);
        }
        return true;
    } catch (const FileWriteError &e) {
        D->Added.Failures << Texts::CannotAddPicture.arg(ShownFileName(D->File), e.cause());
    } catch (const BarwikiError &) {
        D->Added.Failures << Texts::CannotAddPicture.arg(ShownFileName(D->File), Texts::CauseWriteError);
    }
    return false;
}

void PictureAdding::NextFile()
{
    // Deferred, so that a worker's signal never destroys the worker that
    // sends it, and a long list never deepens the stack.
    QMetaObject::invokeMethod(this, &PictureAdding::Continue, Qt::QueuedConnection);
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

std::optional<AddedPageSpot> FindLibraryPicture(ProgramState &state, const QString &path)
{
    const QFileInfo file(path);
    const QString root = QFileInfo(LibraryRoot(state)).canonicalFilePath();
    const QString canonical = file.canonicalFilePath();
    if (root.isEmpty() || canonical.isEmpty() || !file.isFile())
        return std::nullopt;
    const QFileInfo real(canonical);
    const QDir folder = real.dir();
    QDir above = folder;
    if (!above.cdUp() || above.canonicalPath() != root)
        return std::nullopt;
    const QString folderName = folder.dirName();
    ProgramState looked = state;
    // A folder made since the library was last listed (the works' own).
    if (!looked.FolderList.contains(folderName))
        ScanLibrary(looked);
    if (!looked.FolderList.contains(folderName))
        return std::nullopt;
    AddedPageSpot spot = FindAddedPage(looked, folderName, real.fileName());
    if (spot.Number == 0)
        return std::nullopt;
    state = looked;
    return spot;
}
