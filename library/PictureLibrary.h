#pragma once

#include "common/ProgramState.h"

#include <QString>
#include <QStringList>

// The picture library on disk: ExeDir + "Obrazki/", one sub-folder per picture
// folder, BMP, GIF and PNG pictures in them and an optional Ico.dat naming the
// folder's icon (1 to 24). Listings come in natural, case-insensitive order
// ("Folder 2" before "folder 10"), the same on every start.

// The browser's folder column shows this many folder buttons at a time; a
// library of more folders pages through them.
inline constexpr int FolderButtonCount = 7;
inline constexpr int IconCount = 24;  // icons on the built-in sheet
// Ico.dat holds one short line; reading stops after this many bytes.
inline constexpr qint64 MaxIconFileBytes = 4096;

// LibraryDir, or ExeDir + "Obrazki/" while that is unset.
QString LibraryRoot(const ProgramState &state);

// Path of picture n (1-based) of FileList in folder CurrentFolder.
QString PictureFilePath(const ProgramState &state, int n);

// Path of the Ico.dat of folder f (1-based).
QString FolderIconPath(const ProgramState &state, int f);

// Clears FolderList, lists the library's folders into it and reads their
// icons. The parent's folders come first, in natural order; the program's
// own folders (the works, the added pictures) follow them, so that a folder
// the program makes never moves a parent's folder to another button. A
// missing library leaves FolderList empty.
void ScanLibrary(ProgramState &state);

// Appends the picture folders of the given directory to the list: its
// sub-directories whose names do not start with ".".
void ListFolders(const QString &directory, QStringList &list);

// FolderIcons[1 .. folders] from the folders' Ico.dat files. A file that is
// missing, cannot be read, or whose first line is not a number from 1 to 24
// gives folder f its default icon. Never throws.
void ReadFolderIcons(ProgramState &state);

// Clears FileList and lists the pictures of the named folder into it.
void ReadFileList(ProgramState &state, const QString &folderName);

// Appends the picture files of the given directory to the list, names as
// found: regular files (dot-files too) whose extension, upper-cased, is .BMP,
// .GIF or .PNG. Directories are never pictures, whatever their name.
void ListPictureFiles(const QString &directory, QStringList &list);

// Writes icon number n as the Ico.dat of folder f: the decimal digits and
// CR LF. The file is replaced whole or not at all; a failure throws
// BarwikiError naming the folder and the cause.
void WriteFolderIcon(const ProgramState &state, int n, int f);

// The icon a folder has without an Ico.dat: folder f the icon f, from the
// first icon again past the last one.
int DefaultFolderIcon(int f);

// The icon number an Ico.dat's content gives folder f: its first line read as
// an integer the way the program always has (leading blanks, a sign, "$" or
// "0x" hexadecimal), if that lies from 1 to 24; otherwise its default icon.
int IconNumberFromFile(const QByteArray &content, int f);
