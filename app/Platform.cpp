/*
 * Chooses the Qt platform purely from the arguments and the environment snapshot passed in, so the
 * choice itself reads nothing else.
 */
#include "app/Platform.h"

#include <QtGlobal>

PlatformEnvironment PlatformEnvironment::Current()
{
    // Values fill the struct's fields by position, so both orders must change together; an unset
    // variable arrives as an empty string, just like one set to nothing.
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("WAYLAND_DISPLAY"),
            qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("DISPLAY")};
}

QString ChosenPlatform(const QStringList &arguments, const PlatformEnvironment &environment)
{
    if (!environment.QtPlatform.isEmpty())
        return QString();
    // Qt reads both spellings of its option; the program name is not an argument.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-platform") || arguments[i] == QLatin1String("--platform"))
            return QString();
    }
    const bool wayland = !environment.WaylandDisplay.isEmpty()
                         || environment.SessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
    if (!wayland)
        return QString();
    return environment.Display.isEmpty() ? QStringLiteral("wayland") : QStringLiteral("xcb;wayland");
}
