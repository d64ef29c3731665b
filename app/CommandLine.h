#pragma once

#include "common/ProgramState.h"
#include "preparing/PrepareFile.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <vector>

// The program's command line:
//   barwiki [FILE...]               the window, with the files added to the
//                                   folder "Moje obrazki" and the first shown
//   barwiki --add FOLDER FILE...    the files added to FOLDER, no window
//   barwiki --help | -h | --version
// "--" ends the options; every argument after it is a file.
struct CommandLine
{
    enum class Action { OpenWindow, Add, Help, Version, Wrong };
    Action What = Action::OpenWindow;
    QString Folder;     // Add: the library folder's name
    QStringList Files;  // Add and OpenWindow: the files, as given
    QString Error;      // Wrong: what is wrong, in Polish
};

// The arguments after the program's name.
CommandLine ParseCommandLine(const QStringList &arguments);

// Whether a name given on the command line can be a folder of the library:
// not empty, no "/", and no leading "." (such a folder is never listed).
bool IsLibraryFolderName(const QString &name);

// --add: the files added to the folder of the library the state names; one
// line on errors for each file that could not be added, and one on report
// for each document some of whose pages were left out, saying how many and
// why. Returns the exit status: 0 when every file was added, 1 when any was
// not.
int AddFromCommandLine(const ProgramState &state, const QString &folder, const QStringList &files,
                       std::FILE *errors, std::FILE *report = stdout);

// The line that tells how many pages of a document were left out and why.
QString SkippedPagesLine(const QString &file, const std::vector<SkippedPage> &pages);

// Runs whatever the command line asks that needs no window (--add, --help,
// --version) and returns the exit status; nothing when the window is wanted,
// or when the arguments are wrong and may hold the toolkit's own options.
// Needs no display: the toolkit runs on its offscreen platform.
std::optional<int> RunWithoutWindow(int argc, char *argv[]);

// The window's start: the files given to open, or the exit status when the
// arguments that remain after the toolkit took its own are wrong (printed
// to standard error).
std::optional<int> WrongWindowArguments(const CommandLine &command);
