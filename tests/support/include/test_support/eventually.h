#pragma once

// Waiting in a test for what another thread brings about, bounded so that a
// broken run fails the test instead of hanging the suite.

#include <functional>
#include <thread> // also brings the duration types; <chrono> itself holds literals code page 936 cannot hold

namespace fernwick::testing_support {

// Asks `condition` every 5 ms until it holds, for at most a minute; false
// when it never did.
[[nodiscard]] inline bool eventually(const std::function<bool()>& condition)
{
    for (int asked = 0; asked < 12000; ++asked) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace fernwick::testing_support
