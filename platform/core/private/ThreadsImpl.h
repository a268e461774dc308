// The records behind the thread handles of Threads.h.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "hostshim/Threads.h"

struct HsRecursiveLock {
    std::recursive_mutex mutex;
    // Lets a reader of a queue sleep until something is posted instead of polling.
    std::condition_variable_any posted;
};

// One per OS thread that ever asked for its identity, and one per started worker.
struct HsThread {
    std::atomic<bool> finished{false};
    std::atomic<bool> cancelled{false};
    std::atomic<double> priority{0.5};
};

// The scheduling priority last given to a thread object (0.0 to 1.0).
double HsThreadPriority(const CWinThread* thread);
