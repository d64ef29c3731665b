#pragma once

#include "common/ProgramState.h"

#include <QString>

// Where the picture library and the help page are, decided once at start-up
// from the program's own folder:
//
// - Beside the program: a folder that holds Obrazki/ next to the executable
//   (the build tree, or a program folder copied anywhere) uses that Obrazki/
//   as the library and the pomoc/ beside it, as the program always has.
// - Installed: the executable in <prefix>/bin with its data in
//   <prefix>/share/barwiki (Obrazki/ with the sample pictures, pomoc/). The
//   library is then the user's own <Pictures>/Barwiki, made at the first start
//   as a copy of the sample folders and never touched by the program again: a
//   parent's renames, deletions and own folders stay.
// - Installed, but the user's library cannot be made (no Pictures folder can
//   be created, a full disk, a file in the way): the installed samples, read
//   only, with the reason to tell the user once.
// - Neither: Obrazki/ beside the program, as before; the browser then says
//   that the library is missing.

struct LibraryLocation
{
    enum class Kind { BesideProgram, UserLibrary, InstalledSamples };

    Kind Where = Kind::BesideProgram;
    QString LibraryDir;     // the picture library, ends with "/"
    QString HelpDir;        // the folder of the help page index.htm, ends with "/"
    // <Pictures>/Barwiki/, the user's own folder, whichever folder is the
    // library; empty when the system names no Pictures folder.
    QString UserDir;
    // Why choices cannot be kept in the library, in Polish: set only for
    // InstalledSamples, where nothing is ever written.
    QString ReadOnlyReason;
};

// The folder that holds Obrazki/ and pomoc/ for a program in exeDir: exeDir
// itself when Obrazki/ lies beside the program, else the installed data
// folder (<exeDir>/../share/barwiki/ for the default layout) when that holds
// Obrazki/, else exeDir. Ends with "/".
[[nodiscard]] QString DataFolder(const QString &exeDir);

// <picturesDir>/Barwiki/; empty when picturesDir is.
QString UserLibraryFolder(const QString &picturesDir);
// The same for this user's Pictures folder (QStandardPaths::PicturesLocation,
// e.g. ~/Obrazy on a Polish desktop, ~/Pictures otherwise).
QString UserLibraryFolder();

// Finds the library for a program in exeDir (ending with "/") and a user
// whose own folder is userDir (UserLibraryFolder()), and creates the user's
// library when the program is installed and the library does not exist yet.
// Never throws: a library that cannot be made gives InstalledSamples.
[[nodiscard]] LibraryLocation LocateLibrary(const QString &exeDir, const QString &userDir);

// Makes userDir as a copy of the picture folders of samplesDir: every folder
// that ListFolders lists, with its pictures and its Ico.dat. The copy is built
// in a hidden folder beside userDir and renamed into place in one step, so the
// library appears whole or not at all and an existing folder is never
// replaced (one made meanwhile by another start of the program is kept and
// counts as success). A failure throws FileError, whose error() says why; a
// failed copy leaves nothing behind, and the work folder of a start killed
// half-way is removed by the next one.
void CreateUserLibrary(const QString &samplesDir, const QString &userDir);

// Puts the location into the program-wide variables the library, the browser
// and the about window read (LibraryDir, HelpDir, LibraryReadOnly).
void UseLibraryLocation(ProgramState &state, const LibraryLocation &location);
