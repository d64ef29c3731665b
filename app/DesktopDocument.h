#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Opens a local document (the help page) in the desktop's program for it,
// without waiting for that program. When the desktop has no program for it,
// `failed` runs later on the event loop, so the user can be told.
//
// xdg-open is run directly where it is installed: it is what Qt itself runs
// on a Linux desktop, but Qt starts it detached and only learns whether it
// started, so a desktop without a web browser (xdg-open's "no method
// available") went unnoticed. Without xdg-open, Qt's own way is taken, and
// its refusal counts as the failure. The process belongs to `owner`; should
// the owner go first, the process is ended, but not the program it opened.
void OpenDocumentOnDesktop(const QString &path, QObject *owner, std::function<void()> failed);
