#include "settings/UIni.h"

#include "common/AtomicFile.h"
#include "common/BarwikiError.h"
#include "common/Files.h"
#include "common/Texts.h"
#include "settings/UKodowanie.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Two lines of a few dozen bytes are all the file needs; a larger file is read
// only this far instead of being loaded whole at start-up.
constexpr qint64 MaxSettingsFileBytes = 64 * 1024;

// Lines end with CR LF, a lone CR or a lone LF; a last line without an ending
// still counts, and a final line ending does not start another line.
QStringList SplitLines(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(QString::fromLatin1(bytes.mid(start, i - start)));
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append(QString::fromLatin1(bytes.mid(start)));
    return lines;
}

QStringList LoadLines(const QString &path)
{
    // Only a regular file (or a link to one) is read: a pipe or device in its
    // place would hold up the start for ever.
    QFile file;
    if (OpenToRead(file, path) != OpenedFile::Opened)
        throw BarwikiError(Texts::CannotReadSettings.arg(QDir::toNativeSeparators(path)));
    const QByteArray bytes = file.read(MaxSettingsFileBytes);
    if (file.error() != QFileDevice::NoError)
        throw BarwikiError(Texts::CannotReadSettings.arg(QDir::toNativeSeparators(path)));
    return SplitLines(bytes);
}

[[noreturn]] void ThrowWriteError(const QString &path, const QString &cause)
{
    throw BarwikiError(Texts::CannotWriteSettings.arg(QDir::toNativeSeparators(path), cause));
}

} // namespace

void LoadSettings(ProgramState &state)
{
    LoadSettings(state,
                 QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

void LoadSettings(ProgramState &state, const QString &configFolder)
{
    try {
        if (LocateSettingsFile(state, configFolder)) {
            if (!CheckSettingsFile(state)) {
                state.FullScreen = 0;
                WriteSettingsFile(state);
            }
        } else {
            state.FullScreen = 0;
            if (!state.SettingsPath.isEmpty()) {
                CreateSettingsFolders(state);
                WriteSettingsFile(state);
            }
        }
    } catch (...) {
        // Start-up must go on with a window mode. A file that could not be
        // read is left as it is (the close hotspot writes it), and one that
        // could not be written is simply missing until then. A valid value
        // is never followed by a failure here: a valid file is not written.
        state.FullScreen = 0;
    }
}

void SaveSettings(const ProgramState &state)
{
    if (state.SettingsPath.isEmpty()) {
        throw BarwikiError(Texts::CannotWriteSettingsNoFolder);
    }
    CreateSettingsFolders(state);
    WriteSettingsFile(state);
}

bool LocateSettingsFile(ProgramState &state, const QString &configFolder)
{
    if (configFolder.isEmpty()) {
        state.SettingsPath.clear();
        return false;
    }
    state.SettingsPath = QDir(configFolder).filePath(
        MakerFolderName + u'/' + AppShortName + u'/' + AppShortName + QStringLiteral(".ini"));
    return QFileInfo(state.SettingsPath).isFile();
}

bool CheckSettingsFile(ProgramState &state)
{
    const QStringList lines = LoadLines(state.SettingsPath);
    if (lines.isEmpty())
        return false;
    if (DecodeLine(lines.at(0)) != AppShortName)
        return false;
    state.FullScreen = ReadEncodedNumber(1, lines);
    return true;
}

void WriteSettingsFile(const ProgramState &state)
{
    const QString &path = state.SettingsPath;
    if (path.isEmpty())
        ThrowWriteError(path, Texts::CauseUnknownPath);

    QStringList lines;
    AddEncodedText(AppShortName, lines);
    AddEncodedNumber(state.FullScreen, lines);
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";

    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        ThrowWriteError(path, Texts::CauseCannotCreateFolder
                                  .arg(QDir::toNativeSeparators(folder)));
    }

    // A settings file kept as a link (dotfile managers do that) is written
    // where the link points; the user's own folder holds no one else's links.
    try {
        WriteFileAtomically(path, bytes, LinkPolicy::FollowLink);
    } catch (const FileWriteError &e) {
        ThrowWriteError(path, e.cause());
    }
}

void CreateSettingsFolders(const ProgramState &state)
{
    if (state.SettingsPath.isEmpty())
        return;
    // The whole chain is created: on a fresh account even the config folder
    // itself may not exist yet. A folder that cannot be made is told by the
    // write that follows (CauseCannotCreateFolder), which finds it missing.
    try {
        MakeFolders(QFileInfo(state.SettingsPath).absolutePath());
    } catch (const FolderError &) {
    }
}

void AddEncodedText(const QString &text, QStringList &lines)
{
    lines.append(EncodeLine(text));
}

void AddEncodedNumber(std::int32_t number, QStringList &lines)
{
    lines.append(EncodeLine(QString::number(number)));
}

std::int32_t ReadEncodedNumber(int index, const QStringList &lines)
{
    if (index < 0 || index >= lines.size())
        return 0;
    bool ok = false;
    const int value = DecodeLine(lines.at(index)).toInt(&ok, 10);
    return ok ? value : 0;
}
