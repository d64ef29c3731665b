#pragma once

#include "colouring/SaveWork.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs saves one after another on a thread of its own, so that encoding and
// writing never hold up a press and two saves of one file never overlap. A
// save asked for while an earlier one of the same work still waits replaces
// it: only the newest state is written.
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
    // Blocks until every save asked for so far has finished.
    void WaitUntilIdle();
    std::vector<SaveResult> TakeResults();
    // Saves asked for and not finished yet.
    int Pending() const;

private:
    void Run();

    Notify Notifier;
    mutable std::mutex Mutex;
    std::condition_variable Wake;
    std::condition_variable Idle;
    std::deque<SaveJob> Queued;
    std::vector<SaveResult> Results;
    bool Busy = false;
    bool Stopping = false;
    std::thread Worker;
};
