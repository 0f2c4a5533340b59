/*
 * Sleeps until a steady-clock deadline unless the token's stop comes first; the duration form only
 * converts its duration into such a deadline.
 */
#include "platform/stop.h"

#include <condition_variable>
#include <mutex>

namespace fernwick::platform {

bool wait_unless_stopped(const std::stop_token& stop, std::chrono::steady_clock::time_point end)
{
    // Nothing notifies this variable but the stop itself.
    std::mutex mutex;
    std::condition_variable_any stop_requested;
    std::unique_lock lock(mutex);
    // A never-true predicate leaves only the deadline or a stop to end the wait; the token then
    // tells which.
    static_cast<void>(stop_requested.wait_until(lock, stop, end, [] { return false; }));
    return !stop.stop_requested();
}

bool wait_unless_stopped(const std::stop_token& stop, std::chrono::milliseconds duration)
{
    return wait_unless_stopped(stop, std::chrono::steady_clock::now() + duration);
}

} // namespace fernwick::platform
