#pragma once

// Peak memory of one piece of work, measured in a child process of its own so
// that nothing else the test did counts: the child's peak resident memory
// starts at what it shares with the test at the fork, and grows only with
// what the work allocates and touches.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QThreadPool>
#include <QtGlobal>

#include <functional>

// True in builds whose sanitizers change what memory costs.
inline constexpr bool MemoryIsInstrumented =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

// How many bytes the peak resident memory grew while work ran, or -1 when the
// child could not run it to the end (it threw, crashed or could not start).
inline qint64 PeakGrowthInChild(const std::function<void()> &work)
{
    // The child has this thread alone. Qt's pool of worker threads (image
    // conversions hand parts of large pictures to it) must hold no thread
    // at the fork, or the child would wait for work handed to a thread that
    // is not there; the child starts its own.
    QThreadPool::globalInstance()->waitForDone();
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const pid_t child = fork();
    if (child < 0) {
        close(out[0]);
        close(out[1]);
        return -1;
    }
    if (child == 0) {
        close(out[0]);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        try {
            work();
        } catch (...) {
            _exit(1);
        }
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const qint64 growth = qint64(after.ru_maxrss - before.ru_maxrss) * 1024;
        const bool written = write(out[1], &growth, sizeof growth) == sizeof growth;
        _exit(written ? 0 : 1);
    }
    close(out[1]);
    qint64 growth = -1;
    if (read(out[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? growth : -1;
}
