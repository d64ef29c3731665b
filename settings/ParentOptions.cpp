#include "settings/ParentOptions.h"

#include "common/Texts.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace {

std::optional<bool> YesOrNo(const QString &value)
{
    const QString v = value.trimmed().toLower();
    for (const char *yes : {"tak", "true", "yes", "on", "1"}) {
        if (v == QLatin1String(yes))
            return true;
    }
    for (const char *no : {"nie", "false", "no", "off", "0"}) {
        if (v == QLatin1String(no))
            return false;
    }
    return std::nullopt;
}

} // namespace

void ReadParentOptionsFile(ParentOptions &options, const QString &path)
{
    // QSettings reads whatever it can and never fails loudly; a folder, an
    // unreadable or a damaged file simply give no keys. Only regular files
    // are read: a FIFO or a device there would hang the start.
    if (!QFileInfo(path).isFile())
        return;
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(ParentOptionsSection);
    const std::pair<const QString &, bool &> keys[] = {
        {KeyFillScreen, options.FillScreen},
        {KeyKeyboardFromStart, options.KeyboardFromStart},
        {KeyAskBeforeAdding, options.AskBeforeAdding},
    };
    for (const auto &[key, option] : keys) {
        if (!file.contains(key))
            continue;
        // A value with a comma reads as a list; it is no yes or no either.
        const QVariant value = file.value(key);
        const std::optional<bool> yes =
            value.typeId() == QMetaType::QString ? YesOrNo(value.toString()) : std::nullopt;
        if (yes)
            option = *yes;
        else
            options.Warnings << Texts::BadParentOption.arg(path, key,
                                                           value.toStringList().join(QLatin1Char(',')));
    }
}

ParentOptions ReadParentOptions(const QStringList &configFolders)
{
    ParentOptions options;
    // The least important folder first, so that each later one overrides it.
    for (auto folder = configFolders.crbegin(); folder != configFolders.crend(); ++folder) {
        if (!folder->isEmpty())
            ReadParentOptionsFile(options, *folder + QLatin1Char('/') + ParentOptionsFile);
    }
    return options;
}

ParentOptions ReadParentOptions()
{
    return ReadParentOptions(QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation));
}
