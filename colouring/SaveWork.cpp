#include "colouring/SaveWork.h"

#include "common/AtomicFile.h"
#include "common/Texts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <cerrno>
#include <new>
#include <sys/stat.h>

namespace {

// The longest file name the usual Linux file systems take, in bytes.
constexpr qsizetype MaxNameBytes = 255;

QString CleanFolder(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool SameFolder(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty() && CleanFolder(a) == CleanFolder(b);
}

bool Taken(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Makes the folder and any missing parents; returns 0 or the errno of the
// step that failed. Unlike QDir::mkpath it tells why, for the error message.
// The folders it made are added to made, outermost first.
int MakeFolder(const QString &folder, QStringList &made)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), 0777) == 0) {
            made.append(path);
            continue;
        }
        const int error = errno;
        struct stat st {};
        if (::stat(name.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return ENOTDIR;
            continue; // already there
        }
        return error;
    }
    return 0;
}

// Removes the folders a failed save made, innermost first, if still empty.
void RemoveFolders(const QStringList &made)
{
    for (qsizetype i = made.size() - 1; i >= 0; --i)
        ::rmdir(QFile::encodeName(made[i]).constData());
}

// Writes the bytes to the path; returns the Polish cause of a failure, or an
// empty text.
QString TryWrite(const QString &path, const QByteArray &bytes)
{
    try {
        WriteFileAtomically(path, bytes);
        return {};
    } catch (const FileWriteError &e) {
        return e.cause();
    }
}

// A new work's file in the folder: the folder is made when missing, then the
// first free name is written. Returns the cause of a failure or empty. A
// folder made for a save that then failed is taken away again, so that no
// empty works folder is left to show.
QString WriteNewWork(const QString &folder, const QString &caption, const QByteArray &bytes,
                     QString &written, bool &createdFolder)
{
    QStringList made;
    QString cause;
    QString path;
    if (const int error = MakeFolder(folder, made)) {
        cause = FileErrorCause(error);
    } else {
        path = FreeWorkPath(folder, caption);
        cause = TryWrite(path, bytes);
    }
    if (!cause.isEmpty()) {
        RemoveFolders(made);
        createdFolder = false;
        return cause;
    }
    written = path;
    createdFolder = !made.isEmpty();
    return {};
}

} // namespace

QString WorkFileName(const QString &caption, int number)
{
    // Leading dots would hide the file and blanks at the ends get lost in
    // file managers; a slash cannot be in a file name at all.
    QString base = caption;
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    base.replace(QChar(0), QLatin1Char('_'));
    base = base.trimmed();
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    base = base.trimmed();
    if (base.isEmpty())
        base = Texts::UnnamedWork;

    const QString tail = (number > 1 ? QStringLiteral(" %1").arg(number) : QString())
                         + QStringLiteral(".png");
    while (QFile::encodeName(base + tail).size() > MaxNameBytes && base.size() > 1) {
        // Drop one whole character: a surrogate pair goes together.
        base.chop(base.size() >= 2 && base.back().isLowSurrogate() ? 2 : 1);
    }
    return base + tail;
}

QString FreeWorkPath(const QString &folder, const QString &caption)
{
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (int number = 1;; ++number) {
        const QString path = prefix + WorkFileName(caption, number);
        if (!Taken(path))
            return path;
    }
}

bool IsInFolder(const QString &file, const QString &folder)
{
    if (file.isEmpty() || folder.isEmpty())
        return false;
    return SameFolder(QFileInfo(file).absolutePath(), folder);
}

QByteArray EncodeWorkPng(const QImage &bitmap)
{
    // PNG is lossless whatever the compression; the writer's default level
    // is a good balance of size and time for line art.
    const QImage rgb = bitmap.format() == QImage::Format_RGB888
                           ? bitmap
                           : bitmap.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(rgb))
        return {};
    return bytes;
}

// ------------------------------------------------------------- the record

void WorkRecord::Open(const QString &path, const QString &caption, const WorkFolders &folders)
{
    const bool png = path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
    const bool reopened =
        png && (IsInFolder(path, folders.Library) || IsInFolder(path, folders.Fallback));
    Current = std::make_shared<WorkFile>(caption, reopened ? QFileInfo(path).absoluteFilePath()
                                                           : QString());
    IsColoured = false;
    IsUnsaved = false;
}

void WorkRecord::Clear()
{
    Current.reset();
    IsColoured = false;
    IsUnsaved = false;
}

void WorkRecord::Filled(bool changedPixels)
{
    if (Current && changedPixels)
        IsColoured = IsUnsaved = true;
}

void WorkRecord::Undone()
{
    if (Current && IsColoured)
        IsUnsaved = true;
}

std::shared_ptr<WorkFile> WorkRecord::TakeUnsaved()
{
    if (!IsUnsaved)
        return nullptr;
    IsUnsaved = false;
    return Current;
}

// ------------------------------------------------------------------ saving

QString SaveResult::FailureMessage() const
{
    const QString name = Work ? Work->Caption : QString();
    if (SecondCause.isEmpty())
        return Texts::CannotKeepWorkOneFolder.arg(name, FirstFolder, FirstCause);
    return Texts::CannotKeepWork.arg(name, FirstFolder, SecondFolder, FirstCause,
                                     SecondCause);
}

SaveResult SaveWork(SaveJob job)
{
    SaveResult result;
    result.Work = job.Work;
    WorkFile &work = *job.Work;

    QByteArray bytes;
    try {
        // Take a copy of the pixels of our own first and let go of the
        // canvas's: while the bitmap is shared, the next fill on the canvas
        // has to copy it, and a copy here is far shorter than the encoding.
        QImage pixels = job.Bitmap.copy();
        job.Bitmap = QImage();
        bytes = EncodeWorkPng(pixels);
    } catch (const std::bad_alloc &) {
    }
    if (bytes.isEmpty()) {
        result.FirstFolder = job.Folders.Library;
        result.FirstCause = Texts::CauseOutOfMemory;
        if (result.FirstCause.endsWith(QLatin1Char('.')))
            result.FirstCause.chop(1);
        return result;
    }

    // First the work's own file, or a new name in the library's folder (the
    // fallback's when the library has none).
    QString firstFolder;
    if (!work.Path.isEmpty()) {
        firstFolder = QFileInfo(work.Path).absolutePath();
        result.FirstCause = TryWrite(work.Path, bytes);
        if (result.FirstCause.isEmpty())
            result.Path = work.Path;
    } else {
        firstFolder = job.Folders.Library.isEmpty() ? job.Folders.Fallback : job.Folders.Library;
        if (firstFolder.isEmpty())
            result.FirstCause = Texts::CauseNoFolder;
        else
            result.FirstCause = WriteNewWork(firstFolder, work.Caption, bytes, result.Path,
                                             result.CreatedLibraryFolder);
        if (!SameFolder(firstFolder, job.Folders.Library))
            result.CreatedLibraryFolder = false;
    }
    result.FirstFolder = firstFolder;
    if (result.Saved()) {
        work.Path = result.Path;
        return result;
    }

    // Then the other of the two folders, as a new work there.
    QString second = SameFolder(firstFolder, job.Folders.Library) ? job.Folders.Fallback
                                                                   : job.Folders.Library;
    if (second.isEmpty() || SameFolder(second, firstFolder))
        return result;
    result.SecondFolder = second;
    bool created = false;
    result.SecondCause = WriteNewWork(second, work.Caption, bytes, result.Path, created);
    if (SameFolder(second, job.Folders.Library))
        result.CreatedLibraryFolder = created;
    if (result.Saved())
        work.Path = result.Path;
    return result;
}

// ------------------------------------------------------------ the thread

WorkSaver::WorkSaver(Notify notify) : Notifier(std::move(notify))
{
    Worker = std::thread([this] { Run(); });
}

WorkSaver::~WorkSaver()
{
    {
        std::lock_guard lock(Mutex);
        Stopping = true;
    }
    Wake.notify_all();
    Worker.join();
}

void WorkSaver::Queue(SaveJob job)
{
    {
        std::lock_guard lock(Mutex);
        bool replaced = false;
        for (SaveJob &waiting : Queued) {
            if (waiting.Work == job.Work) {
                waiting = std::move(job);
                replaced = true;
                break;
            }
        }
        if (!replaced)
            Queued.push_back(std::move(job));
    }
    Wake.notify_one();
}

void WorkSaver::WaitUntilIdle()
{
    std::unique_lock lock(Mutex);
    Idle.wait(lock, [this] { return Queued.empty() && !Busy; });
}

std::vector<SaveResult> WorkSaver::TakeResults()
{
    std::lock_guard lock(Mutex);
    return std::exchange(Results, {});
}

int WorkSaver::Pending() const
{
    std::lock_guard lock(Mutex);
    return int(Queued.size()) + (Busy ? 1 : 0);
}

void WorkSaver::Run()
{
    for (;;) {
        SaveJob job;
        {
            std::unique_lock lock(Mutex);
            Wake.wait(lock, [this] { return Stopping || !Queued.empty(); });
            if (Queued.empty())
                return; // stopping, and every save is done
            job = std::move(Queued.front());
            Queued.pop_front();
            Busy = true;
        }
        SaveResult result = SaveWork(std::move(job));
        {
            std::lock_guard lock(Mutex);
            Results.push_back(std::move(result));
            Busy = false;
        }
        Idle.notify_all();
        // Told once the saver counts the save as done, so that the news finds
        // it idle when nothing else waits.
        if (Notifier)
            Notifier();
    }
}
