#include "colouring/SaveWork.h"

#include "common/AtomicFile.h"
#include "common/BarwikiError.h"
#include "common/Files.h"
#include "common/Texts.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include <new>

namespace {

// A new work's file in the folder: the folder is made when missing, then the
// first free name is written. Returns the path written; throws FileError. A
// folder made for a save that then failed is taken away again, so that no
// empty works folder is left to show.
QString WriteNewWork(const QString &folder, const QString &caption, const QByteArray &bytes,
                     bool &createdFolder)
{
    QStringList made;
    try {
        MakeFolders(folder, &made);
        const QString path = FreeWorkPath(folder, caption);
        WriteFileAtomically(path, bytes);
        createdFolder = !made.isEmpty();
        return path;
    } catch (const FileError &) {
        RemoveEmptyFolders(made);
        createdFolder = false;
        throw;
    }
}

// The cause a work's failure names. A work's messages use the words of
// writing a file throughout: a file in the place of a works folder, or of a
// folder above it, reads "folder nie istnieje" (ENOTDIR), not the words the
// picture library uses for it.
QString WorkCause(const FileError &error)
{
    if (dynamic_cast<const FolderError *>(&error))
        return FileErrorCause(error.error());
    return error.cause();
}

// Writes a new work into the folder; returns the Polish cause of a failure,
// or an empty text. The result of a save holds causes, not exceptions (see
// SaveWork in the header).
QString TryNewWork(const QString &folder, const QString &caption, const QByteArray &bytes,
                   QString &written, bool &createdFolder)
{
    try {
        written = WriteNewWork(folder, caption, bytes, createdFolder);
        return {};
    } catch (const FileError &e) {
        return WorkCause(e);
    }
}

} // namespace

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
        throw BarwikiError(Texts::CannotEncodePage);
    return bytes;
}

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
    } catch (const BarwikiError &) {
        // The writer fails on a bitmap that memory could not be found for.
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
        try {
            WriteFileAtomically(work.Path, bytes);
            result.Path = work.Path;
        } catch (const FileError &e) {
            result.FirstCause = WorkCause(e);
        }
    } else {
        firstFolder = job.Folders.Library.isEmpty() ? job.Folders.Fallback : job.Folders.Library;
        if (firstFolder.isEmpty())
            result.FirstCause = Texts::CauseNoFolder;
        else
            result.FirstCause = TryNewWork(firstFolder, work.Caption, bytes, result.Path,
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
    result.SecondCause = TryNewWork(second, work.Caption, bytes, result.Path, created);
    if (SameFolder(second, job.Folders.Library))
        result.CreatedLibraryFolder = created;
    if (result.Saved())
        work.Path = result.Path;
    return result;
}
