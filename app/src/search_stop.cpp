/*
 * A stop flag for a search: request() sets it under the mutex and wakes every sleeper, so a wait
 * ends early once a stop is asked.
 */
#include "app/search_stop.h"

namespace fernwick {

void SearchStop::request()
{
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    requested_condition_.notify_all();
}

bool SearchStop::requested() const
{
    std::lock_guard lock(mutex_);
    return requested_;
}

bool SearchStop::wait(int milliseconds)
{
    return wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds));
}

bool SearchStop::wait_until(std::chrono::steady_clock::time_point end)
{
    std::unique_lock lock(mutex_);
    // True only if the deadline passed with no stop; the predicate also sees a request made before
    // the wait began.
    return !requested_condition_.wait_until(lock, end, [this] { return requested_; });
}

} // namespace fernwick
