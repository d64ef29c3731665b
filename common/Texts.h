#pragma once

#include "common/Cause.h"

#include <QString>

#include <cstddef>
#include <iterator>

// Every text a user of the program reads, in one place: window captions,
// hints, the browser's messages and the error messages with their causes.
// Code and tests refer to these entries, so a wording is changed here once.
// Messages with a placeholder are filled with QString::arg().
namespace Texts {

// Captions: the title of every window, the task bar and the error box.
inline const QString AppTitle = QStringLiteral("Barwiki 1.0");
inline const QString AppName = QStringLiteral("Barwiki");

// Hints of the main window's hotspots. The undo hint ends with a blank.
inline const QString HintOpenBrowser = QStringLiteral("Otwórz miniaturki");
inline const QString HintCopy = QStringLiteral("Kopiuj obrazek");
inline const QString HintUndo = QStringLiteral("Cofnij ostatnie zalanie ");
inline const QString HintClose = QStringLiteral("Zakończ pracę z programem");
inline const QString HintHelp = QStringLiteral("Pomoc");
inline const QString HintMinimize = QStringLiteral("Minimalizuj");
// The window-mode hotspot carries the same hint as the help hotspot.
inline const QString HintWindowMode = QStringLiteral("Pomoc");

// Hints of the browser.
inline const QString HintPreviousPage = QStringLiteral("Poprzednie obrazki");
inline const QString HintNextPage = QStringLiteral("Następne obrazki");
inline const QString HintCloseBrowser = QStringLiteral("Zamknij to okno");
inline const QString HintFolder = QStringLiteral("Folder");
inline const QString HintFoldersBefore = QStringLiteral("Poprzednie foldery");
inline const QString HintFoldersAfter = QStringLiteral("Następne foldery");

// Names a screen reader says for the windows' controls, where a control
// has no hint of its own or shares it.
inline const QString AccessibleFocusMark = QStringLiteral("Znacznik klawiatury");

// The main window. %1 is the name of a colour, a set or a picture.
inline const QString AccessiblePanel = QStringLiteral("Kolorowanka");
inline const QString AccessibleBackground = QStringLiteral("Tło okna");
inline const QString AccessibleTitleBar = QStringLiteral("Pasek tytułu");
inline const QString AccessibleWindowMode = QStringLiteral("Pełny ekran albo okno");
inline const QString AccessibleHelp = QStringLiteral("Pomoc i informacje o programie");
inline const QString AccessibleLeftColour = QStringLiteral("Kolor lewego przycisku myszy: %1");
inline const QString AccessibleRightColour = QStringLiteral("Kolor prawego przycisku myszy: %1");
inline const QString AccessibleCaption = QStringLiteral("Nazwa obrazka: %1");
inline const QString AccessibleNoCaption = QStringLiteral("Nazwa obrazka: brak");
inline const QString AccessibleCanvasFrame = QStringLiteral("Ramka obrazka");
inline const QString AccessibleCanvas = QStringLiteral("Obrazek do kolorowania: %1");
inline const QString AccessibleStartPicture = QStringLiteral("obrazek na powitanie");
inline const QString AccessibleSwatchFrame = QStringLiteral("Ramka kolorów");
inline const QString AccessibleSwatches = QStringLiteral("Kolory zestawu: %1");
// %1 is the swatch's number (1 to 20), %2 its colour in words.
inline const QString AccessibleSwatch = QStringLiteral("kolor %1: %2");
// %1 is the set's name below.
inline const QString AccessibleSet = QStringLiteral("Zestaw kolorów: %1");
// The ten colour sets, in the order of their numbers.
inline const QString SetNames[] = {
    QStringLiteral("podstawowe"), QStringLiteral("pastelowe"), QStringLiteral("artystyczne"),
    QStringLiteral("szare"), QStringLiteral("niebieskie"), QStringLiteral("czerwone"),
    QStringLiteral("zielone"), QStringLiteral("pomarańczowe"), QStringLiteral("fioletowe"),
    QStringLiteral("żółte"),
};
// The browser. %1 is a folder's or a picture's name.
inline const QString AccessibleBrowser = QStringLiteral("Wybierz obrazek do kolorowania");
inline const QString AccessibleThumbnails = QStringLiteral("Miniaturki obrazków");
inline const QString AccessibleFolderButton = QStringLiteral("Folder: %1");
inline const QString AccessibleThumbnail = QStringLiteral("Obrazek: %1");
inline const QString AccessibleIconChooser = QStringLiteral("Wybór ikony folderu");
inline const QString AccessibleCloseBrowser = QStringLiteral("Zamknij okno z miniaturkami");
// The about window.
inline const QString AccessibleAbout = QStringLiteral("O programie Barwiki");
inline const QString AccessibleAboutPicture = QStringLiteral("Barwiki 1.0 – kolorowanka dla dzieci");
inline const QString AccessibleOpenHelp = QStringLiteral("Pomoc dla rodziców");
inline const QString AccessibleCloseAbout = QStringLiteral("Zamknij");

// Colours in words, for a screen reader: the shade (light or dark) is put
// before the name of the hue as one word ("jasnoniebieski").
inline const QString ColourWhite = QStringLiteral("biały");
inline const QString ColourBlack = QStringLiteral("czarny");
inline const QString ColourGrey = QStringLiteral("szary");
inline const QString ColourLight = QStringLiteral("jasno");
inline const QString ColourDark = QStringLiteral("ciemno");
inline const QString ColourRed = QStringLiteral("czerwony");
inline const QString ColourOrange = QStringLiteral("pomarańczowy");
inline const QString ColourBrown = QStringLiteral("brązowy");
inline const QString ColourYellow = QStringLiteral("żółty");
inline const QString ColourGreen = QStringLiteral("zielony");
inline const QString ColourTurquoise = QStringLiteral("turkusowy");
inline const QString ColourBlue = QStringLiteral("niebieski");
inline const QString ColourViolet = QStringLiteral("fioletowy");
inline const QString ColourPink = QStringLiteral("różowy");

// The help page could not be shown: the desktop has no program for web pages.
inline const QString CannotOpenHelp = QStringLiteral(
    "Nie można otworzyć pomocy: na tym komputerze nie ma programu do oglądania stron "
    "internetowych. Pomoc znajduje się w pliku %1 – można go otworzyć w przeglądarce "
    "internetowej.");

// The texts of the thumbnail field, line by line.
inline const QString NoFoldersLines[] = {
    QStringLiteral("W folderze Obrazki brak folderów z obrazkami"),
    QStringLiteral("lub brak wogóle folderu Obrazki."),
    QStringLiteral("Program nie może więc działać."),
    QStringLiteral("Sprawdź, czy wymienione foldery istnieją."),
    QStringLiteral("Po szczegóły sięgnij do pliku pomocy."),
};
inline const QString StartScreenLines[] = {
    QStringLiteral("Po lewej stronie widzisz ikony folderów,"),
    QStringLiteral("a każdy z nich to zbiór obrazków."),
    QStringLiteral("Wybierz jedną z ikon, by je zobaczyć."),
    QStringLiteral("Klikając na miniaturkę otworzysz duży obrazek."),
    QStringLiteral("Jeśli obrazków jest dużo, w dolnym prawym rogu"),
    QStringLiteral("zobaczysz strzałki. Klikaj w nie, by zobaczyć więcej."),
    QStringLiteral("POWODZENIA. BAW SIĘ Z NAMI."),
};
inline const QString EmptyFolderLines[] = {
    QStringLiteral("Wybrany folder jest pusty."),
    QStringLiteral("Wybierz inny."),
};

// The error box's message when memory runs out, and for a failure the
// program has no words of its own for (its details go to the standard error
// output only, see common/Failure.h).
inline const QString OutOfMemory = QStringLiteral("Za mało pamięci");
inline const QString UnexpectedError = QStringLiteral("Wystąpił nieoczekiwany błąd");

// Thumbnails. %1 is the picture's file name.
inline const QString CannotShowThumbnail = QStringLiteral("Nie można pokazać miniaturki obrazka „%1”: ");
inline const QString CauseOutOfMemory = QStringLiteral("za mało pamięci.");
inline const QString CauseUnknown = QStringLiteral("nieznany błąd.");
inline const QString CannotShowThumbnails = QStringLiteral("Nie można pokazać niektórych miniaturek:");

// The picture library. %1 is a folder's number or name, %2 the cause.
inline const QString NoSuchFolder = QStringLiteral("Nie ma folderu obrazków o numerze %1");
inline const QString CannotWriteFolderIcon = QStringLiteral("Nie można zapisać ikony folderu „%1”: %2");

// The user's own picture library, when it cannot be made: said once, at the
// first icon choice. %1 is the library's folder, %2 the cause; the sentence
// ChoicesNotKept follows.
inline const QString CannotCreateLibrary =
    QStringLiteral("Nie można utworzyć biblioteki obrazków w folderze „%1” (%2). ");
inline const QString CannotCreateLibraryNoPictures = QStringLiteral(
    "Nie można utworzyć biblioteki obrazków (system nie podaje folderu obrazów użytkownika). ");
inline const QString ChoicesNotKept = QStringLiteral(
    "Barwiki pokazują przykładowe obrazki dołączone do programu, ale nie zapamiętają wybranych "
    "ikon folderów");
inline const QString CauseFileInTheWay = QStringLiteral("w tym miejscu jest już plik o tej nazwie");
inline const QString CauseFileInPath = QStringLiteral("w ścieżce jest plik zamiast folderu");

// The settings file. %1 is its path, %2 the cause.
inline const QString CannotReadSettings = QStringLiteral("Nie można odczytać pliku ustawień „%1”");
inline const QString CannotWriteSettings = QStringLiteral("Nie można zapisać pliku ustawień „%1”: %2");
inline const QString CannotWriteSettingsNoFolder = QStringLiteral(
    "Nie można zapisać pliku ustawień: nie udało się ustalić folderu konfiguracji użytkownika");
inline const QString CauseUnknownPath = QStringLiteral("nieznana ścieżka pliku");
inline const QString CauseCannotCreateFolder = QStringLiteral("folder „%1” nie istnieje i nie można go utworzyć");

// The parent's options file. %1 is the file, %2 the key, %3 the value.
inline const QString BadParentOption = QStringLiteral(
    "w pliku opcji „%1” wartość „%3” klucza %2 nie jest ani „tak”, ani „nie”; pominięto ją");

// Loading pictures. %1 is the file's name, %2 the cause.
inline const QString CannotLoadPicture = QStringLiteral("Nie można wczytać obrazka „%1”: %2.");
inline const QString CauseNotAPicture = QStringLiteral("to nie jest obrazek BMP, GIF ani PNG");
inline const QString CauseNoSuchFile = QStringLiteral("plik nie istnieje");
inline const QString CauseCannotRead = QStringLiteral("nie można odczytać pliku");
inline const QString CauseEmptyFile = QStringLiteral("plik jest pusty");
inline const QString CauseDamaged = QStringLiteral("plik jest uszkodzony");
inline const QString CausePictureTooLarge = QStringLiteral("obrazek jest za duży");
// %1 is BMP, GIF or PNG: the kind the file's extension promises.
inline const QString CauseNotOfFormat = QStringLiteral("to nie jest obrazek %1");

// Children's works: the folder they are kept in, the name of a work whose
// picture has no name, and the error shown once for a picture that could be
// kept nowhere. %1 is the picture's name, %2 and %3 the two folders tried,
// %4 and %5 why each failed.
inline const QString WorksFolder = QStringLiteral("Moje prace");
inline const QString UnnamedWork = QStringLiteral("obrazek");
inline const QString CannotKeepWork = QStringLiteral(
    "Nie można zapisać pracy „%1”.\nFolder „%2”: %4.\nFolder „%3”: %5");
inline const QString CannotKeepWorkOneFolder = QStringLiteral(
    "Nie można zapisać pracy „%1” w folderze „%2”: %3");

// Printing. %1 is the picture's name.
inline const QString PrintTitle = QStringLiteral("Barwiki – %1");
inline const QString CannotPrint = QStringLiteral("Nie można wydrukować obrazka: drukarka nie przyjęła wydruku");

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
// A folder that cannot be made. %1 is the folder's name, %2 one of the causes
// above or CauseFileInTheWay, CauseFileInPath.
inline const QString CannotMakeFolder = QStringLiteral("Nie można utworzyć folderu „%1”: %2");

// The built-in artwork. %1 is the artwork's name.
inline const QString NoBuiltInPicture = QStringLiteral("Brak wbudowanego obrazka „%1”.");
inline const QString CannotLoadBuiltInPicture =
    QStringLiteral("Nie można wczytać wbudowanego obrazka „%1”: %2.");
inline const QString CauseBuiltInDamaged = QStringLiteral("obrazek jest uszkodzony");

// Parents' pictures made into colouring pages. %1 is the file's name, %2 one
// of the loading causes above, of the causes below, or of the writing causes.
inline const QString CannotAddPicture = QStringLiteral("Nie można dodać obrazka „%1”: %2.");
inline const QString CauseNotAPictureNorPdf = QStringLiteral("to nie jest obrazek ani dokument PDF");
inline const QString CauseNothingDrawn = QStringLiteral("nie ma na nim żadnego rysunku");
inline const QString CauseLocked = QStringLiteral("dokument jest chroniony hasłem");
inline const QString CauseNoPages = QStringLiteral("dokument nie ma żadnej strony");
inline const QString CauseDamagedDocument = QStringLiteral("dokument PDF jest uszkodzony");
inline const QString CauseIsFolderNotFile = QStringLiteral("to jest folder, a nie plik");
// A photo whose outlines would be noise, not regions a child can colour.
inline const QString CausePhotoNotColourable =
    QStringLiteral("to zdjęcie, z którego nie da się zrobić obrazka do kolorowania");
// A picture, or every page of a document, with nothing to colour.
inline const QString CauseNothingToColour = QStringLiteral("nie ma na nim nic do pokolorowania");
// --add's report of a document's pages left out: %1 the file's name, %2 how
// many pages, %3 the reasons joined by commas, each with its count.
inline const QString SkippedPages = QStringLiteral("w pliku „%1” pominięto stron: %2 (%3)");
inline const QString SkippedBlank = QStringLiteral("prawie pustych: %1");
inline const QString SkippedNothingToColour = QStringLiteral("bez niczego do pokolorowania, np. z tekstem: %1");
inline const QString SkippedPhoto = QStringLiteral("zdjęć, z których nie wychodzi obrazek: %1");
inline const QString CauseNoColouringPages =
    QStringLiteral("w dokumencie nie ma żadnej strony do kolorowania (same puste strony albo tekst)");
// %1 is the largest number of pages.
inline const QString CauseTooManyPages = QStringLiteral("dokument ma więcej niż %1 stron");
// Files other than BMP, GIF and PNG are prepared by a worker process of the
// program, stopped when a page or the file takes too long; one that ends
// without its pages crashed or ran out of memory.
inline const QString CauseTooComplex = QStringLiteral("plik jest zbyt złożony, by go przygotować");
inline const QString CauseWorkerFailed = QStringLiteral("plik jest uszkodzony albo zbyt złożony");
inline const QString CauseWorkerNotStarted = QStringLiteral("nie można uruchomić przygotowania obrazka");
// %1 is the folder's name, %2 the cause.
inline const QString CauseCannotMakeFolder = QStringLiteral("nie można utworzyć folderu „%1” (%2)");
inline const QString CauseLibraryReadOnly =
    QStringLiteral("biblioteka obrazków jest tylko do odczytu (nie udało się utworzyć własnej)");
// A page written before its file failed, which could not be taken away
// again: it stays in the folder. %1 is the page's file name, %2 the file
// added, %3 the cause.
inline const QString PageLeftBehind = QStringLiteral(
    "Strona „%1” obrazka „%2” została w folderze, bo nie można jej usunąć: %3");

// The words of each Cause (common/Cause.h), in the order of its codes.
inline const QString CauseTexts[] = {
    CauseDamaged,
    CauseNotAPictureNorPdf,
    CausePictureTooLarge,
    CauseNothingDrawn,
    CauseLocked,
    CauseNoPages,
    CauseTooManyPages.arg(MaxDocumentPages),
    CauseEmptyFile,
    CauseCannotRead,
    CauseDamagedDocument,
    CausePhotoNotColourable,
    CauseNothingToColour,
    CauseNoColouringPages,
    CauseNoSuchFile,
    CauseIsFolderNotFile,
    CauseNotAPicture,
    CauseNotOfFormat.arg(QStringLiteral("BMP")),
    CauseNotOfFormat.arg(QStringLiteral("GIF")),
    CauseNotOfFormat.arg(QStringLiteral("PNG")),
    CauseTooComplex,
    CauseWorkerFailed,
    CauseWorkerNotStarted,
};
static_assert(std::size(CauseTexts) == std::size_t(LastCause) + 1, "one text for every cause");

inline const QString &CauseText(Cause cause)
{
    return CauseTexts[std::size_t(cause)];
}

// The library folder that pictures opened with the program or dropped onto
// its window go to.
inline const QString MyPicturesFolder = QStringLiteral("Moje obrazki");

// Before a file opened with the program or dropped onto it becomes pages, the
// parent is asked. %1 is the file's name, %2 its pages (PageCount), %3 the
// library folder.
inline const QString AddFileQuestion =
    QStringLiteral("Dodać plik „%1” (%2) do folderu „%3” biblioteki obrazków?");
inline const QString Yes = QStringLiteral("Tak");
inline const QString No = QStringLiteral("Nie");
// "1 strona", "3 strony", "5 stron", "22 strony": Polish plural of pages.
inline QString PageCount(int pages)
{
    const int tens = pages % 100, ones = pages % 10;
    if (pages == 1)
        return QStringLiteral("1 strona");
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        return QStringLiteral("%1 strony").arg(pages);
    return QStringLiteral("%1 stron").arg(pages);
}
// The window's title while pages are being made: %1 pages written, %2 of how many.
inline const QString AddingPagesTitle = QStringLiteral("Barwiki 1.0 – strony: %1 z %2");

// The command line. %1 is the option or the folder name given.
inline const QString UnknownOption = QStringLiteral("nieznana opcja „%1”");
inline const QString AddNeedsFolderAndFiles =
    QStringLiteral("po opcji --add trzeba podać nazwę folderu i co najmniej jeden plik");
inline const QString BadFolderName = QStringLiteral(
    "„%1” nie może być nazwą folderu obrazków: nazwa nie może być pusta, zaczynać się od kropki "
    "ani zawierać znaku „/”");
inline const QString SeeHelp = QStringLiteral("Opis opcji: barwiki --help");
inline const QString CommandLineHelp = QStringLiteral(
    "Użycie: barwiki [PLIK...]\n"
    "        barwiki --add FOLDER PLIK...\n"
    "\n"
    "Barwiki to kolorowanka dla małych dzieci. Podane pliki (obrazki albo\n"
    "dokumenty PDF) program, zapytawszy o zgodę, zamienia w czarno-białe\n"
    "obrazki do kolorowania, dodaje do folderu „Moje obrazki” biblioteki\n"
    "obrazków i otwiera pierwszy z nich. Plik, który już jest w bibliotece,\n"
    "otwiera się tam, gdzie jest. Gdy program już działa, dostaje on pliki\n"
    "i wychodzi na wierzch; drugie okno się nie otwiera.\n"
    "\n"
    "Opcje:\n"
    "  --add FOLDER PLIK...  zamienia pliki w obrazki do kolorowania i dodaje je\n"
    "                        do folderu FOLDER biblioteki obrazków (tworzy go,\n"
    "                        gdy go nie ma), bez otwierania okna; kończy pracę\n"
    "                        z kodem 0, gdy dodano wszystkie pliki, a z kodem 1,\n"
    "                        gdy któregoś nie udało się dodać\n"
    "  -h, --help            wyświetla ten opis\n"
    "  --version             wyświetla wersję programu\n"
    "  --                    kolejne argumenty są plikami, nawet gdy zaczynają\n"
    "                        się od „-”\n"
    "\n"
    "Pliki: obrazki PNG, JPEG, GIF, BMP, WebP, TIFF i inne, rysunki SVG oraz\n"
    "dokumenty PDF, z których każda strona staje się osobnym obrazkiem.\n"
    "Obrazek ma 580 × 400 pikseli; dodany plik nigdy nie zastępuje obrazka,\n"
    "który już jest w folderze, a plik dodany wcześniej nie jest dodawany\n"
    "ponownie.\n"
    "\n"
    "Opcje rodzica: plik /etc/xdg/barwiki/opcje.ini (dla wszystkich kont)\n"
    "i ~/.config/barwiki/opcje.ini (dla jednego konta, ważniejszy), w sekcji\n"
    "[Barwiki], każda z wartością „tak” albo „nie”:\n"
    "  pelny_ekran_wypelnia  pełny ekran wypełnia cały ekran powiększonym oknem\n"
    "                        zamiast pokazywać je w jego rozmiarze na czarnym\n"
    "                        tle (domyślnie: nie)\n"
    "  klawiatura_od_startu  znacznik klawiatury widać od początku, a nie\n"
    "                        dopiero po naciśnięciu klawisza (domyślnie: nie)\n"
    "  pytaj_przed_dodaniem  przed zamianą otwartego pliku w obrazki program\n"
    "                        pyta o zgodę (domyślnie: tak)\n"
    "\n"
    "Klawisze: Tab i Shift+Tab przechodzą między przyciskami, Enter albo spacja\n"
    "naciska przycisk; na kolorach strzałki wybierają kolor, Enter bierze go\n"
    "na lewy przycisk myszy, Shift+Enter na prawy; na obrazku strzałki\n"
    "przesuwają celownik (z Shift dalej), Enter wypełnia pole lewym kolorem,\n"
    "Shift+Enter prawym. W oknie z miniaturkami strzałki przechodzą między\n"
    "folderami i miniaturkami, PageUp i PageDown zmieniają stronę, Enter\n"
    "otwiera, Escape zamyka. F11 przełącza pełny ekran; Ctrl+Z cofa, Ctrl+C\n"
    "kopiuje, Ctrl+S zapisuje, Ctrl+P drukuje.\n");

// Resizing pictures (the thumbnails' resampler). %1 is one of the causes
// below; the sizes are in pixels.
inline const QString CannotResize = QStringLiteral("Nie można zmienić rozmiaru obrazka: %1");
inline const QString ResizeOutOfMemory = QStringLiteral("za mało pamięci");
inline const QString ResizeEmptyPicture = QStringLiteral("pusty obrazek");
inline const QString ResizeEmptySource = QStringLiteral("pusty obrazek źródłowy");
inline const QString ResizeNot24Bit = QStringLiteral("obrazek nie jest 24-bitowy");
// %1 is the number of pixels.
inline const QString ResizeLineToOnePixel = QStringLiteral("nie da się zmniejszyć %1 pikseli do jednego");
inline const QString ResizeBadSupport = QStringLiteral("nieprawidłowa szerokość filtra");
inline const QString ResizeBadFilter = QStringLiteral("nieprawidłowy filtr");
// %1 is the filter's number.
inline const QString ResizeUnknownFilter = QStringLiteral("nieznany filtr %1");
// %1 × %2 is the new size.
inline const QString ResizeEmptyTarget = QStringLiteral("nowy rozmiar %1 × %2 jest pusty");
// %1 × %2 is the picture's size, %3 × %4 the new one.
inline const QString ResizeToOnePixel = QStringLiteral("nie da się zmniejszyć %1 × %2 do %3 × %4");

// A prepared colouring page that could not be encoded as PNG.
inline const QString CannotEncodePage = QStringLiteral("Nie można zapisać obrazka do kolorowania w formacie PNG.");

} // namespace Texts
