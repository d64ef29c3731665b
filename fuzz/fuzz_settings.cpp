// The settings store: the line decoder on any text, the cipher's round trip
// on any text, and the settings reader on any file. Nothing may throw or
// crash; a decoded line enciphers back to a line that decodes to it.

#include "fuzz/FuzzCheck.h"

#include "common/BarwikiError.h"
#include "common/ProgramState.h"
#include "settings/UIni.h"
#include "settings/UKodowanie.h"

#include <QString>
#include <QStringList>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // Any line, as the settings file may hold it.
    const QString decoded = DecodeLine(QString::fromLatin1(bytes));
    if (!decoded.isEmpty())
        FUZZ_CHECK(DecodeLine(EncodeLine(decoded)) == decoded, "decoded text round trip");

    // Any text enciphers to a line that gives it back.
    const QString text = QString::fromUtf8(bytes);
    const QString line = EncodeLine(text);
    FUZZ_CHECK(!line.isEmpty() && line.size() % 4 == 0, "a whole Base64 line");
    FUZZ_CHECK(DecodeLine(line) == text, "text round trip");

    // The same bytes as a settings file.
    ProgramState state;
    state.SettingsPath = FuzzFolder() + QStringLiteral("Barwiki.ini");
    FuzzWriteFile(state.SettingsPath, data, size);
    state.FullScreen = 12345;
    try {
        const bool valid = CheckSettingsFile(state);
        if (!valid)
            FUZZ_CHECK(state.FullScreen == 12345, "an invalid file changes nothing");
    } catch (const BarwikiError &) {
        FUZZ_CHECK(false, "a readable settings file is never an error");
    }
    return 0;
}
