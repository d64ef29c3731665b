#pragma once

#include "colouring/SaveWork.h"

#include <QThreadPool>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

// Runs saves one after another in the background, so that encoding and
// writing never hold up a press and two saves of one file never overlap. A
// save asked for while an earlier one of the same work still waits replaces
// it: only the newest state is written.
//
// The saves run on a pool of one thread of their own (QThreadPool, as the
// browser's thumbnails): with one thread, the saves run in the order they
// were asked for, each after the last has finished.
class WorkSaver
{
public:
    // Called on the saving thread after each save, once the save counts as
    // done; it should only hand the news to its own thread, which then calls
    // TakeResults(). The destructor waits for the last call.
    using Notify = std::function<void()>;
    explicit WorkSaver(Notify notify = {});
    // Finishes every save asked for, then ends the thread.
    ~WorkSaver();
    WorkSaver(const WorkSaver &) = delete;
    WorkSaver &operator=(const WorkSaver &) = delete;

    void Queue(SaveJob job);
    // Blocks until every save asked for so far has finished, and its news
    // has been handed on.
    void WaitUntilIdle();
    [[nodiscard]] std::vector<SaveResult> TakeResults();
    // Saves asked for and not finished yet.
    [[nodiscard]] int Pending() const;

private:
    // One turn of the saving thread: the save at the front of the queue.
    void SaveNext();

    Notify Notifier;
    mutable std::mutex Mutex;
    std::deque<SaveJob> Queued;
    std::vector<SaveResult> Results;
    bool Busy = false;
    QThreadPool Pool; // last: it finishes its saves before the rest goes
};
