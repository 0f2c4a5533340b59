#include "request_pace.h"

#include "platform/stop.h"

namespace fernwick {
namespace {

// How often a search whose turn another search's request holds looks again.
// That request ends soon: a cancelled search's request is ended at once.
constexpr std::chrono::milliseconds kBusyCheck{20};

} // namespace

bool RequestPace::take_turn(const std::stop_token& stop, std::chrono::milliseconds gap)
{
    while (!stop.stop_requested()) {
        std::chrono::steady_clock::time_point ready;
        {
            std::lock_guard lock(mutex_);
            const auto now = std::chrono::steady_clock::now();
            if (in_flight_) {
                ready = now + kBusyCheck;
            } else {
                ready = last_end_ ? *last_end_ + gap : now;
                if (now >= ready) {
                    in_flight_ = true;
                    return true;
                }
            }
        }
        if (!platform::wait_unless_stopped(stop, ready))
            return false;
    }
    return false;
}

void RequestPace::end_turn()
{
    std::lock_guard lock(mutex_);
    in_flight_ = false;
    last_end_ = std::chrono::steady_clock::now();
}

void RequestPace::reset()
{
    std::lock_guard lock(mutex_);
    in_flight_ = false;
    last_end_.reset();
}

} // namespace fernwick
