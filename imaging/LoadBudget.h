#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// Memory shared by threads that load pictures at once, such as the threads
// of a thumbnail page. How many pictures decode together then follows how
// much memory they take (PictureLoadBytes), not only how many cores there
// are: nine 64-megapixel pictures on nine threads would otherwise need
// gigabytes at once. Thread-safe.
class LoadBudget
{
public:
    explicit LoadBudget(std::int64_t bytes) : Total(bytes) {}
    LoadBudget(const LoadBudget &) = delete;
    LoadBudget &operator=(const LoadBudget &) = delete;

    std::int64_t TotalBytes() const { return Total; }
    // The most held at once so far.
    std::int64_t PeakBytes() const;

private:
    friend class LoadShare;

    const std::int64_t Total;
    mutable std::mutex Lock;
    std::condition_variable Freed;
    std::int64_t Held = 0;
    std::int64_t Peak = 0;
};

// One thread's part of a LoadBudget: what its load in progress takes, and
// between loads the memory it keeps for the next one (its reused bitmap).
// Released when the share ends.
class LoadShare
{
public:
    explicit LoadShare(LoadBudget &budget) : Budget(budget) {}
    ~LoadShare();
    LoadShare(const LoadShare &) = delete;
    LoadShare &operator=(const LoadShare &) = delete;

    // Makes the share `bytes` before a load. When the budget has no room for
    // it at once, dropKept runs first (the thread frees what it kept) and the
    // share waits holding nothing, so threads never wait for each other's
    // kept memory. A load larger than the whole budget runs once nothing
    // else is held.
    void Reserve(std::int64_t bytes, const std::function<void()> &dropKept);

    // Makes the share `bytes` after a load, when it keeps less; never grows.
    void ShrinkTo(std::int64_t bytes);

    std::int64_t HeldBytes() const { return Mine; }

private:
    LoadBudget &Budget;
    std::int64_t Mine = 0;
};
