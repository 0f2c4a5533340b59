#pragma once

// The current source's pace: one request at a time, each starting at least
// its gap after the end of the one before, whichever search sent it. Kept
// for the whole process, a new search so waits out what is left of the
// interval since the last request of the search it replaces.

#include <thread> // the duration types; <chrono> itself holds literals code page 936 cannot hold
#include <mutex>
#include <optional>

#include "app/search_stop.h"

namespace fernwick {

class RequestPace {
public:
    // Waits until no other request is in flight and `gap` has passed since
    // the last one ended; the turn is then the caller's until end_turn().
    // False, at once, when `stop` is or becomes requested first.
    [[nodiscard]] bool take_turn(SearchStop& stop, std::chrono::milliseconds gap);
    // Ends the turn taken: the next gap counts from now.
    void end_turn();
    // Forgets the last request, for tests that play many processes in one.
    void reset();

private:
    std::mutex mutex_;
    bool in_flight_ = false;
    std::optional<std::chrono::steady_clock::time_point> last_end_;
};

} // namespace fernwick
