#pragma once

#include <QByteArray>
#include <QFile>

#include <functional>

// The preparing worker: the program itself, started by PageWorker
// (PageWorker.h) as
//
//     barwiki --prepare-worker --input-fd N
//
// with the file to prepare open for reading on descriptor N. It never sees a
// path. It loads what drawing needs (the offscreen platform, the fonts,
// Qt's image plugins), locks itself down (WorkerSandbox.h), prepares the
// file and writes the records of WorkerProtocol.h to its standard output.
// The option is not listed in --help: it is the program's own business.
//
// For the tests alone, the environment variable BARWIKI_WORKER_PROBE makes a
// locked-down worker misbehave instead of preparing: "crash" aborts, "hang"
// starts a page and never ends it, "open:PATH" tries to open PATH and prints
// "opened" or "refused" on its standard error.

inline constexpr char PrepareWorkerOption[] = "--prepare-worker";

// Whether the command line starts the worker.
[[nodiscard]] bool IsPrepareWorkerCall(int argc, char *argv[]);

// The worker's whole life; returns its exit status.
int RunPrepareWorker(int argc, char *argv[]);

// What the worker does once it is locked down: prepares the file open on
// `file` and hands every record after 'R' to `send`, in order, ending with
// 'E' or 'F'. Apart from the sandbox, the worker's whole path, which the fuzz
// target runs in its own process.
void SendPreparedRecords(QFile &file, const std::function<void(const QByteArray &)> &send);
