#include "colouring/WorkSaver.h"

#include <utility>

WorkSaver::WorkSaver(Notify notify) : Notifier(std::move(notify))
{
    // One thread: the saves keep their order and never overlap.
    Pool.setMaxThreadCount(1);
}

WorkSaver::~WorkSaver()
{
    Pool.waitForDone();
}

void WorkSaver::Queue(SaveJob job)
{
    {
        std::lock_guard lock(Mutex);
        for (SaveJob &waiting : Queued) {
            if (waiting.Work == job.Work) {
                // The turn already asked for writes the newest state.
                waiting = std::move(job);
                return;
            }
        }
        Queued.push_back(std::move(job));
    }
    // One turn for each save in the queue; the pool runs them in order.
    Pool.start([this] { SaveNext(); });
}

void WorkSaver::WaitUntilIdle()
{
    Pool.waitForDone();
}

std::vector<SaveResult> WorkSaver::TakeResults()
{
    std::lock_guard lock(Mutex);
    return std::exchange(Results, {});
}

int WorkSaver::Pending() const
{
    std::lock_guard lock(Mutex);
    return int(Queued.size()) + (Busy ? 1 : 0);
}

void WorkSaver::SaveNext()
{
    SaveJob job;
    {
        std::lock_guard lock(Mutex);
        job = std::move(Queued.front());
        Queued.pop_front();
        Busy = true;
    }
    SaveResult result = SaveWork(std::move(job));
    {
        std::lock_guard lock(Mutex);
        Results.push_back(std::move(result));
        Busy = false;
    }
    // Told once the saver counts the save as done, so that the news finds it
    // idle when nothing else waits.
    if (Notifier)
        Notifier();
}
