// Waits that a task's stop ends: requested before the wait, during it, or never.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/stop.h"

namespace fernwick::platform {
namespace {

// Long enough that a test finishing in time shows the wait ended through its stop, not through its
// deadline.
constexpr std::chrono::hours kLongerThanAnyTest{1};

TEST(StopWait, AStopRequestedBeforeEndsTheWaitAtOnce)
{
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(wait_unless_stopped(stop.get_token(), kLongerThanAnyTest));
}

TEST(StopWait, AStopRequestedFromAnotherThreadEndsAWaitInProgress)
{
    std::stop_source stop;
    std::atomic<bool> waiting{false};
    // The stopper waits until the main thread is about to wait, so the stop comes during the wait
    // or just before it; either way the wait must give false. The jthread is joined when the test
    // ends.
    std::jthread stopper([&] {
        while (!waiting)
            std::this_thread::yield();
        stop.request_stop();
    });
    waiting = true;
    EXPECT_FALSE(wait_unless_stopped(stop.get_token(), kLongerThanAnyTest));
}

TEST(StopWait, AWaitNobodyStopsLastsItsTime)
{
    std::stop_source stop;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    EXPECT_TRUE(wait_unless_stopped(stop.get_token(), end));
    EXPECT_GE(std::chrono::steady_clock::now(), end);
    // A default-constructed token has no stop state and can never be stopped, so this wait just
    // runs out and gives true.
    EXPECT_TRUE(wait_unless_stopped(std::stop_token{}, std::chrono::milliseconds(1)));
}

} // namespace
} // namespace fernwick::platform
