#pragma once

#include <QString>
#include <QStringList>

// The window system the program asks Qt for. On a Wayland desktop a program
// can neither place nor move its own window, which the centred start and the
// drag strip need; where XWayland runs beside the compositor the program
// starts there (Qt's xcb platform), falling back to Wayland itself should
// XWayland not answer. A platform the user chose is left alone, and so is a
// desktop without Wayland.

// What decides it: the environment the program started in.
struct PlatformEnvironment
{
    QString QtPlatform;     // QT_QPA_PLATFORM: the user's choice
    QString WaylandDisplay; // WAYLAND_DISPLAY
    QString SessionType;    // XDG_SESSION_TYPE
    QString Display;        // DISPLAY: an X server, XWayland on a Wayland desktop
    static PlatformEnvironment Current();
};

// The platform to ask for, or empty to leave the choice to Qt: empty when
// the user chose one (QT_QPA_PLATFORM, or -platform / --platform among the
// arguments) or the desktop is not Wayland; "xcb;wayland" on Wayland with
// XWayland; "wayland" on Wayland alone.
QString ChosenPlatform(const QStringList &arguments, const PlatformEnvironment &environment);
