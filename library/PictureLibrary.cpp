#include "library/PictureLibrary.h"

#include "common/AtomicFile.h"
#include "common/BarwikiError.h"
#include "common/Files.h"
#include "common/Texts.h"
#include "imaging/ImageLoaders.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// Natural, case-insensitive order with Polish rules (the folder names are
// Polish); names the collator finds equal ("kot.bmp", "KOT.BMP") fall back to
// their code points, so the order never depends on the directory's own.
void SortNames(QStringList &names)
{
    QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&collator](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
}

// The platform's string-to-integer conversion the icon number was always read
// with: leading blanks (any byte up to 0x20), one optional sign, then decimal
// digits or "$" / "0x" / "0X" and hexadecimal digits, and nothing after them.
// Hexadecimal takes all 32 bits, so "$FFFFFFFF" is -1.
std::optional<std::int32_t> ParseInteger(const QByteArray &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && uchar(text[i]) <= 0x20)
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    int base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return std::nullopt; // no digits

    std::uint64_t value = 0;
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < n; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        if (value > limit)
            return std::nullopt; // overflow
    }
    const std::uint32_t bits = negative ? 0u - std::uint32_t(value) : std::uint32_t(value);
    return std::int32_t(bits);
}

} // namespace

QString LibraryRoot(const ProgramState &state)
{
    return state.LibraryDir.isEmpty() ? state.ExeDir + QStringLiteral("Obrazki/") : state.LibraryDir;
}

QString PictureFilePath(const ProgramState &state, int n)
{
    return LibraryRoot(state) + state.FolderList.value(state.CurrentFolder - 1) + QLatin1Char('/')
           + state.FileList.value(n - 1);
}

QString FolderIconPath(const ProgramState &state, int f)
{
    return LibraryRoot(state) + state.FolderList.value(f - 1) + QStringLiteral("/Ico.dat");
}

void ScanLibrary(ProgramState &state)
{
    state.FolderList.clear();
    ListFolders(LibraryRoot(state), state.FolderList);
    // The program's own folders after the parent's, each keeping its order.
    const auto programsOwn = [](const QString &name) {
        return name == Texts::WorksFolder || name == Texts::MyPicturesFolder;
    };
    std::stable_partition(state.FolderList.begin(), state.FolderList.end(),
                          [&](const QString &name) { return !programsOwn(name); });
    ReadFolderIcons(state);
}

void ListFolders(const QString &directory, QStringList &list)
{
    QStringList names;
    for (const QString &name : FolderEntries(directory, EntryKind::Folders)) {
        if (!name.startsWith(QLatin1Char('.')))
            names.append(name);
    }
    SortNames(names);
    list.append(names);
}

int IconNumberFromFile(const QByteArray &content, int f)
{
    // Only the first line counts; lines end at CR LF, CR or LF.
    qsizetype end = 0;
    while (end < content.size() && content[end] != '\r' && content[end] != '\n')
        ++end;
    const std::optional<std::int32_t> number = ParseInteger(content.left(end));
    return number && *number >= 1 && *number <= IconCount ? int(*number) : DefaultFolderIcon(f);
}

int DefaultFolderIcon(int f)
{
    return f >= 1 ? (f - 1) % IconCount + 1 : 1;
}

void ReadFolderIcons(ProgramState &state)
{
    const int folders = int(state.FolderList.size());
    state.FolderIcons.resize(std::max(folders + 1, 8));
    for (int f = 1; f <= folders; ++f) {
        // A file that is missing or cannot be read (a directory, no access)
        // gives the default icon like a damaged one: start-up always completes.
        QFile file;
        QByteArray content;
        bool readable = OpenToRead(file, FolderIconPath(state, f)) == OpenedFile::Opened;
        if (readable) {
            // Only the first line counts, so a huge file costs no more than a
            // small one: its first bytes are all that is read.
            content = file.read(MaxIconFileBytes);
            readable = file.error() == QFileDevice::NoError;
        }
        state.FolderIcons[f] = readable ? IconNumberFromFile(content, f) : DefaultFolderIcon(f);
    }
}

void ReadFileList(ProgramState &state, const QString &folderName)
{
    state.FileList.clear();
    ListPictureFiles(LibraryRoot(state) + folderName, state.FileList);
}

void ListPictureFiles(const QString &directory, QStringList &list)
{
    // Regular files and links to them, not directories, sockets, pipes or
    // devices; names as their bytes are, so that one that is not UTF-8 is
    // found again.
    QStringList names;
    for (const QString &name : FolderEntries(directory, EntryKind::Files)) {
        // The loaders decide which names are pictures, so the two never disagree.
        if (IsPictureFileName(name))
            names.append(name);
    }
    SortNames(names);
    list.append(names);
}

void WriteFolderIcon(const ProgramState &state, int n, int f)
{
    const QString folder = state.FolderList.value(f - 1);
    if (f < 1 || folder.isEmpty())
        throw BarwikiError(Texts::NoSuchFolder.arg(f));

    // A failed write leaves the old Ico.dat as it was. A link in the place
    // of Ico.dat is replaced by a regular file, never followed: in a library
    // others can write to, it could point at anybody's file.
    try {
        WriteFileAtomically(FolderIconPath(state, f), QByteArray::number(n) + "\r\n");
    } catch (const FileWriteError &e) {
        throw BarwikiError(Texts::CannotWriteFolderIcon
                               .arg(folder, e.cause()));
    }
}
