#pragma once

#include <QString>

// Every text a user of the program reads, in one place: window captions,
// hints, the browser's messages and the error messages with their causes.
// Code and tests refer to these entries, so a wording is changed here once.
// Messages with a placeholder are filled with QString::arg().
namespace Texts {

// Captions.
inline const QString AppTitle = QStringLiteral("Barwiki 1.0");
inline const QString AppName = QStringLiteral("Barwiki");

// Loading pictures. %1 is the file's name, %2 the cause.
inline const QString CannotLoadPicture = QStringLiteral("Nie można wczytać obrazka „%1”: %2.");
inline const QString CauseNotAPicture = QStringLiteral("to nie jest obrazek BMP, GIF ani PNG");

// Writing files. %1 is the file's name, %2 one of the causes below.
inline const QString CannotWriteFile = QStringLiteral("Nie można zapisać pliku „%1”: %2");
inline const QString CauseDiskFull = QStringLiteral("brak miejsca na dysku");
inline const QString CauseQuota = QStringLiteral("przekroczono przydział miejsca na dysku");
inline const QString CauseNoPermission = QStringLiteral("brak uprawnień do zapisu");
inline const QString CauseReadOnly = QStringLiteral("dysk jest tylko do odczytu");
inline const QString CauseNoFolder = QStringLiteral("folder nie istnieje");
inline const QString CauseIsFolder = QStringLiteral("w tym miejscu jest folder");
inline const QString CauseNameTooLong = QStringLiteral("nazwa jest za długa");
inline const QString CauseFileTooLarge = QStringLiteral("plik jest za duży");
inline const QString CauseDeviceError = QStringLiteral("błąd urządzenia");
inline const QString CauseWriteError = QStringLiteral("błąd zapisu");

} // namespace Texts
