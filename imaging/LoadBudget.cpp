/*
 * Keeps a mutex-guarded sum of the bytes held by all shares; Reserve blocks until its request
 * fits, and each shrink wakes the waiters to test again.
 */
#include "imaging/LoadBudget.h"

#include <algorithm>

std::int64_t LoadBudget::PeakBytes() const
{
    const std::lock_guard<std::mutex> guard(Lock);
    return Peak;
}

LoadShare::~LoadShare()
{
    ShrinkTo(0);
}

void LoadShare::Reserve(std::int64_t bytes, const std::function<void()> &dropKept)
{
    bytes = std::max<std::int64_t>(bytes, 0);
    std::unique_lock<std::mutex> guard(Budget.Lock);
    // With Total 100, Held 90 and mine 30, wanting 40 just fits; Held == mine admits any size once
    // no other share holds bytes.
    const auto fits = [&](std::int64_t mine, std::int64_t wanted) {
        return Budget.Held - mine + wanted <= Budget.Total || Budget.Held == mine;
    };
    if (!fits(Mine, bytes)) {
        Budget.Held -= Mine;
        Mine = 0;
        Budget.Freed.notify_all();
        // dropKept runs unlocked, so other shares can reserve or shrink meanwhile.
        guard.unlock();
        dropKept();
        guard.lock();
        Budget.Freed.wait(guard, [&] { return fits(0, bytes); });
    }
    const bool less = bytes < Mine;
    Budget.Held += bytes - Mine;
    Mine = bytes;
    Budget.Peak = std::max(Budget.Peak, Budget.Held);
    if (less)
        Budget.Freed.notify_all();
}

void LoadShare::ShrinkTo(std::int64_t bytes)
{
    const std::lock_guard<std::mutex> guard(Budget.Lock);
    // Equal sizes return too, waking nobody.
    if (bytes >= Mine)
        return;
    Budget.Held -= Mine - std::max<std::int64_t>(bytes, 0);
    Mine = std::max<std::int64_t>(bytes, 0);
    Budget.Freed.notify_all();
}
