#pragma once

#include "common/ProgramState.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// The settings file: the one setting kept from run to run, the window mode
// FullScreen. It lives at <config folder>/NovApp/Barwiki/Barwiki.ini, where
// the config folder is the user's XDG config folder (usually ~/.config). It
// holds two enciphered lines (see UKodowanie.h), each followed by CR LF: the
// marker AppShortName, then the decimal text of FullScreen. The file written
// is always 28 bytes.

// The application's short name: name of its settings folder, base name of the
// settings file and the marker stored in line 1.
inline const QString AppShortName = QStringLiteral("Barwiki");
// The maker's folder, which holds the application's settings folder.
inline const QString MakerFolderName = QStringLiteral("NovApp");

// At start-up: sets SettingsPath and FullScreen from the file, or 0 when the
// file is missing, invalid or unreadable. A missing file, or one whose first
// line is not the marker, is written anew. Never throws and reports nothing:
// if the folders or the file cannot be written, start-up goes on windowed.
void LoadSettings(ProgramState &state);
// The same with the config folder given, for tests.
void LoadSettings(ProgramState &state, const QString &configFolder);

// At the close hotspot: creates the folders as needed and writes the file
// from FullScreen. Throws BarwikiError naming the file and the cause when it
// cannot be written (SettingsPath unknown included).
void SaveSettings(const ProgramState &state);

// Sets SettingsPath under the config folder (empty when the config folder is
// unknown) and returns whether a file, not a folder, exists there.
[[nodiscard]] bool LocateSettingsFile(ProgramState &state, const QString &configFolder);

// Reads the file at SettingsPath. Returns false when it has no lines or its
// first line does not decode to exactly AppShortName (FullScreen unchanged);
// otherwise sets FullScreen from line 2 (0 when missing or not an integer) and
// returns true. Throws BarwikiError when the file cannot be read.
[[nodiscard]] bool CheckSettingsFile(ProgramState &state);

// Writes both lines to SettingsPath, replacing the file as a whole: an
// interrupted write leaves the old file. Throws BarwikiError on failure.
void WriteSettingsFile(const ProgramState &state);

// Creates the folders of SettingsPath that do not exist yet. Failure is not
// reported here; the write that follows reports it.
void CreateSettingsFolders(const ProgramState &state);

void AddEncodedText(const QString &text, QStringList &lines);
void AddEncodedNumber(std::int32_t number, QStringList &lines);
// DecodeLine of lines[index] as a decimal integer; 0 when the line is missing,
// does not decode or is not a 32-bit integer.
std::int32_t ReadEncodedNumber(int index, const QStringList &lines);
