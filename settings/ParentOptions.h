#pragma once

// The parent's options: a plain INI file, never written by the program, that
// a parent (or a school, for every account at once) writes by hand. It is
// read once at start from the XDG configuration folders: the system's own
// (XDG_CONFIG_DIRS, usually /etc/xdg) first and the user's (XDG_CONFIG_HOME,
// usually ~/.config) last, each file overriding the ones before it key by
// key. Every option left out keeps its default, so the window behaves as
// designed when there is no file at all.
//
//   # ~/.config/barwiki/opcje.ini  or  /etc/xdg/barwiki/opcje.ini
//   [Barwiki]
//   pelny_ekran_wypelnia=tak
//   klawiatura_od_startu=nie
//   pytaj_przed_dodaniem=tak
//
// A value is "tak" or "nie" (also true/false, yes/no, on/off, 1/0, in any
// case); any other value is ignored with a warning and the default stays.
// The enciphered settings file (UIni.h) is another file and keeps only the
// window mode.

#include <QString>
#include <QStringList>

// The file's place inside a configuration folder.
inline const QString ParentOptionsFile = QStringLiteral("barwiki/opcje.ini");
// The one section the options are read from, and their keys.
inline const QString ParentOptionsSection = QStringLiteral("Barwiki");
inline const QString KeyFillScreen = QStringLiteral("pelny_ekran_wypelnia");
inline const QString KeyKeyboardFromStart = QStringLiteral("klawiatura_od_startu");
inline const QString KeyAskBeforeAdding = QStringLiteral("pytaj_przed_dodaniem");

struct ParentOptions
{
    // Full screen draws the whole window's panel at the largest scale that
    // fits the screen, instead of at its own size on black.
    bool FillScreen = false;
    // The keyboard's focus mark is shown from the start, not only once a
    // key has been used, and a mouse press does not hide it.
    bool KeyboardFromStart = false;
    // A file opened with the program (or dropped on it) is made into pages
    // only after the user agreed.
    bool AskBeforeAdding = true;

    // What was wrong in the files read (a value that is neither yes nor no),
    // one Polish line each, for the standard error output.
    QStringList Warnings;
};

// The options from the configuration folders QStandardPaths lists for
// GenericConfigLocation (the user's first, as it lists them).
ParentOptions ReadParentOptions();
// The same from the given folders, the most important first.
ParentOptions ReadParentOptions(const QStringList &configFolders);
// Reads one file over the options given: the keys it holds with a good value
// replace theirs. A missing or unreadable file changes nothing.
void ReadParentOptionsFile(ParentOptions &options, const QString &path);
