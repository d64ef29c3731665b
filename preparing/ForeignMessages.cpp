#include "preparing/ForeignMessages.h"

#include <QLoggingCategory>
#include <QString>
#include <QVariant>

#include <poppler-qt6.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>

namespace {

// Off unless the logging rules turn its debug messages on.
Q_LOGGING_CATEGORY(LibraryMessages, "barwiki.libraries", QtInfoMsg)

void Log(const char *library, const char *text)
{
    if (!LibraryMessages().isDebugEnabled())
        return;
    // Written straight to standard error: --add lets no toolkit message
    // through, and the log is to keep what it was asked for.
    std::fprintf(stderr, "barwiki: %s: %s\n", library, text);
}

void TiffMessage(const char *module, const char *format, va_list arguments)
{
    if (!LibraryMessages().isDebugEnabled())
        return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    if (module && *module) {
        char line[1200];
        std::snprintf(line, sizeof line, "%s: %s", module, text);
        Log("libtiff", line);
    } else {
        Log("libtiff", text);
    }
}

} // namespace

void RouteForeignMessages()
{
    static const bool routed = [] {
        TIFFSetWarningHandler(TiffMessage);
        TIFFSetErrorHandler(TiffMessage);
        Poppler::setDebugErrorFunction(
            [](const QString &message, const QVariant &) {
                Log("Poppler", message.toLocal8Bit().constData());
            },
            QVariant());
        return true;
    }();
    (void)routed;
}

bool ForeignMessagesLogged()
{
    return LibraryMessages().isDebugEnabled();
}
