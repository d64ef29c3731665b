#include "colouring/WorkSaver.h"

#include <utility>

WorkSaver::WorkSaver(Notify notify) : Notifier(std::move(notify))
{
    Worker = std::thread([this] { Run(); });
}

WorkSaver::~WorkSaver()
{
    {
        std::lock_guard lock(Mutex);
        Stopping = true;
    }
    Wake.notify_all();
    Worker.join();
}

void WorkSaver::Queue(SaveJob job)
{
    {
        std::lock_guard lock(Mutex);
        bool replaced = false;
        for (SaveJob &waiting : Queued) {
            if (waiting.Work == job.Work) {
                waiting = std::move(job);
                replaced = true;
                break;
            }
        }
        if (!replaced)
            Queued.push_back(std::move(job));
    }
    Wake.notify_one();
}

void WorkSaver::WaitUntilIdle()
{
    std::unique_lock lock(Mutex);
    Idle.wait(lock, [this] { return Queued.empty() && !Busy; });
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

void WorkSaver::Run()
{
    for (;;) {
        SaveJob job;
        {
            std::unique_lock lock(Mutex);
            Wake.wait(lock, [this] { return Stopping || !Queued.empty(); });
            if (Queued.empty())
                return; // stopping, and every save is done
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
        Idle.notify_all();
        // Told once the saver counts the save as done, so that the news finds
        // it idle when nothing else waits.
        if (Notifier)
            Notifier();
    }
}
