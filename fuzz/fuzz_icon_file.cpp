// The Ico.dat reader: the icon number of any content is 1 to 24, is what a
// plain reading of the first line gives, and is what reading the file from
// a picture folder gives (which looks only at its first bytes).

#include "fuzz/FuzzCheck.h"

#include "common/ProgramState.h"
#include "library/PictureLibrary.h"

#include <QByteArray>
#include <QDir>

#include <cstdint>
#include <optional>

namespace {

// The first line read as the icon number, written plainly: blanks (bytes up
// to 0x20), an optional sign, then decimal digits or "$" / "0x" / "0X" and
// hexadecimal digits filling the rest of the line. Decimal must fit 32 signed
// bits; hexadecimal takes 32 bits as they are.
std::optional<std::int64_t> PlainNumber(QByteArray line)
{
    qsizetype start = 0;
    while (start < line.size() && quint8(line[start]) <= 0x20)
        ++start;
    line = line.mid(start);
    bool negative = false;
    if (line.startsWith('+') || line.startsWith('-')) {
        negative = line.startsWith('-');
        line = line.mid(1);
    }
    bool hex = false;
    if (line.startsWith('$')) {
        hex = true;
        line = line.mid(1);
    } else if (line.startsWith("0x") || line.startsWith("0X")) {
        hex = true;
        line = line.mid(2);
    }
    if (line.isEmpty())
        return std::nullopt;
    for (const char c : line) {
        const bool digit = c >= '0' && c <= '9';
        const bool hexLetter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(hex && hexLetter))
            return std::nullopt;
    }
    while (line.size() > 1 && line.startsWith('0'))
        line = line.mid(1);
    if (line.size() > (hex ? 8 : 10))
        return std::nullopt;
    bool ok = false;
    const std::uint64_t magnitude = line.toULongLong(&ok, hex ? 16 : 10);
    FUZZ_CHECK(ok, "digits convert");
    if (hex) {
        const std::uint32_t bits = std::uint32_t(negative ? 0 - magnitude : magnitude);
        return std::int64_t(std::int32_t(bits));
    }
    const std::int64_t value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return value;
}

int PlainIconNumber(const QByteArray &content, int f)
{
    qsizetype end = 0;
    while (end < content.size() && content[end] != '\r' && content[end] != '\n')
        ++end;
    const std::optional<std::int64_t> number = PlainNumber(content.left(end));
    return number && *number >= 1 && *number <= IconCount ? int(*number) : f;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    for (int f = 1; f <= FolderButtonCount; ++f) {
        const int n = IconNumberFromFile(content, f);
        FUZZ_CHECK(n >= 1 && n <= IconCount, "icon number in range");
        FUZZ_CHECK(n == PlainIconNumber(content, f), "icon number as the first line says");
    }

    static const bool folderMade = QDir().mkpath(FuzzFolder() + QStringLiteral("Obrazki/A"));
    FUZZ_CHECK(folderMade, "picture folder");
    ProgramState state;
    state.ExeDir = FuzzFolder();
    state.FolderList = {QStringLiteral("A")};
    FuzzWriteFile(FolderIconPath(state, 1), data, size);
    ReadFolderIcons(state);
    FUZZ_CHECK(state.FolderIcons[1] == IconNumberFromFile(content.left(MaxIconFileBytes), 1),
               "the file reader reads the first bytes alike");
    return 0;
}
