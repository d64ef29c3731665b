/*
 * Opens a local file through an xdg-open child process, or through QDesktopServices where xdg-open
 * is not found. With the child process the function returns right after starting it, and the two
 * signal handlers, which need a running event loop, report failure and delete the process.
 */
#include "app/DesktopDocument.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

void OpenDocumentOnDesktop(const QString &path, QObject *owner, std::function<void()> failed)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            failed();
        return;
    }
    auto *process = new QProcess(owner);
    process->setProgram(opener);
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // Its complaints stay on the program's error output, as before.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Only a failed start is handled here, because finished is not emitted after it. A crash emits
    // both signals, so reacting to it here as well would call failed twice.
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failed](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             failed();
                             process->deleteLater();
                         }
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         // The exit code means something only after a normal exit, so the status
                         // is tested first.
                         if (status != QProcess::NormalExit || exitCode != 0)
                             failed();
                         process->deleteLater();
                     });
    process->start();
}
