#pragma once

// The stop of a running search of the current source, asked for from any
// thread and heard by the search's waits and its requests.

#include <condition_variable>
#include <mutex>
#include <thread> // the clock types; <chrono> itself holds literals code page 936 cannot hold

namespace fernwick {

// Asks a running search to stop, from any thread; the search's waits end at
// once, and it sends no request after the one in flight.
class SearchStop {
public:
    void request();
    [[nodiscard]] bool requested() const;
    // Waits `milliseconds`; false, at once, when a stop is or becomes requested.
    [[nodiscard]] bool wait(int milliseconds);
    [[nodiscard]] bool wait_until(std::chrono::steady_clock::time_point end);

private:
    mutable std::mutex mutex_;
    std::condition_variable requested_condition_;
    bool requested_ = false;
};

} // namespace fernwick
