#include "app/Termination.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may do next to nothing: it writes one byte into a socket
// the event loop watches, and the loop does the rest.
int SignalSockets[2] = {-1, -1};

bool MainLoopRunning = false;
bool EndRequested = false;

extern "C" void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(SignalSockets[0], &byte, 1);
}

// Ends the program on a signal, whatever is open. QCoreApplication::quit()
// only asks the windows to close, and a modal box that cannot be closed
// (an error box, which has no escape) refuses, so the signal went unheeded;
// exit() ends the main loop and every loop opened inside it (a box, the
// browser, the about window, the print dialog) at once, and the work is
// written when the main loop ends (QCoreApplication::aboutToQuit). Before the
// main loop runs, exit() does nothing: the windows the start-up sequence
// opened are closed instead, so that it reaches its end, where RunMainLoop
// stops.
void EndOnSignal()
{
    EndRequested = true;
    if (MainLoopRunning) {
        QCoreApplication::exit(0);
        return;
    }
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
            dialog->reject();
    }
}

} // namespace

int RunMainLoop()
{
    if (EndRequested)
        return 0;
    MainLoopRunning = true;
    const int status = QCoreApplication::exec();
    MainLoopRunning = false;
    return status;
}

void QuitOnTerminationSignals()
{
    if (SignalSockets[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalSockets) != 0)
        return; // without it the signals keep their usual effect
    auto *notifier =
        new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(SignalSockets[1], &byte, 1);
        EndOnSignal();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}
