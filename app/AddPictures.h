#pragma once

#include "common/ProgramState.h"
#include "preparing/PrepareFile.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// Adding parents' pictures to a folder of the picture library: each file is
// made into its colouring pages (preparing/PageWorker.h: every file but BMP,
// GIF and PNG in a locked-down worker process), and each page is
// written as a PNG into the folder under a name nothing there has yet
// (FreeName, common/Files.h). No file of the folder is ever written over.

struct AddedPictures
{
    QStringList Written;    // names of the pages written into the folder, in order
    // For each file whose pages the folder already holds (the same content,
    // under any name): the name of its first page. Nothing is added for it.
    QStringList Known;
    // One message for each file that could not be added, followed by one for
    // each of its pages that could not be removed again.
    QStringList Failures;
    // For each document some of whose pages were left out (nothing to
    // colour on them): the file and those pages.
    struct Skipped
    {
        QString File;
        std::vector<SkippedPage> Pages;
    };
    std::vector<Skipped> SkippedPages;
};

// A page's name without ".png": the file's name less its last extension,
// and the page's number for a page of a document of several pages
// ("kot.pdf", page 2: "kot 2"). Cut short, at a letter's boundary, so that a
// page name with a number added still fits a file name.
[[nodiscard]] QString PageStem(const QString &path, int pageNumber);

// Adds the files in order, creating the folder (and the library above it)
// when missing. A file that cannot be read, or one of whose pages cannot be
// written, adds nothing (its pages already written are removed again) and
// gets one message that names it and the cause; the other files are still
// added. A page already written that cannot be removed again stays, and gets
// a message of its own after its file's. A call that adds no page leaves no
// folder behind either.
[[nodiscard]] AddedPictures AddPictures(const QString &folderPath, const QStringList &files);

// Adding without waiting, the window's way: a file the worker prepares is
// taken page by page as its pages arrive on the event loop, so the first
// page can be shown while the others are made; the library's own formats
// at once. Each page is written as it comes: pages already written stay
// when a later one fails (the file's message says so), and when the adding
// is stopped (destroyed) no page is ever left half-written.
//
// With asking on, each new file waits for Answer() after question(), which
// names the file and its pages; the worker stands still meanwhile.
// Files the folder already holds ask nothing and add nothing.
class PictureAdding : public QObject
{
    Q_OBJECT

public:
    PictureAdding(const QString &folderPath, const QStringList &files, QObject *parent = nullptr);
    ~PictureAdding() override;

    void SetAsking(bool asking);
    void Start();
    // The answer to question(): true adds the file, false leaves it out.
    void Answer(bool add);
    bool IsFinished() const;
    const AddedPictures &Result() const;

signals:
    // A file (its name as shown) holding this many pages waits for Answer().
    void question(const QString &fileName, int pages);
    // The first page of the whole adding is in the folder: written, or
    // found already there. Emitted once.
    void firstPage(const QString &pageName);
    // Pages written of the file being added, of how many it holds.
    void progress(int written, int pages);
    void finished();

private:
    void Continue();
    void Digested(const QString &file, const QByteArray &digest, const QStringList &known);
    void Asked(int pages);
    void AddOwnFormat();
    void TakeArrived();
    void WorkerEnded();
    bool WritePage(const PreparedPage &page);
    void NextFile();

    struct Private;
    std::unique_ptr<Private> D;
};

// AddPictures into the named folder of the program's picture library. A
// library that is only read (the installed samples, when the user's own
// library cannot be made) takes nothing: every file gets that message.
[[nodiscard]] AddedPictures AddPicturesToLibrary(const ProgramState &state,
                                                 const QString &folderName,
                                                 const QStringList &files);

// Where a page just added to the named folder of the library lands: its file,
// and its number (from 1) in the folder's file list. The folder becomes
// CurrentFolder and its pictures FileList, as if it had been chosen in the
// browser. Number is 0, and the state as it was, only when FolderList does
// not list the folder; it must already (ScanLibrary after the page was added).
struct AddedPageSpot
{
    QString Path;
    int Number = 0;
};
[[nodiscard]] AddedPageSpot FindAddedPage(ProgramState &state, const QString &folderName,
                            const QString &pageName);

// A file opened with the program that is already one of the library's
// pictures (a page in a folder, a work in "Moje prace"): it opens where it
// is, as if chosen in the browser, and is not added again. Gives its spot
// with the folder made CurrentFolder and its pictures FileList; nothing
// (and the state as it was) for any other file.
[[nodiscard]] std::optional<AddedPageSpot> FindLibraryPicture(ProgramState &state, const QString &path);
