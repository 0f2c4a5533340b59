#pragma once

// How a task stops. Each task (an identification, a search of the current
// source, a download run) owns a std::stop_source of its own; whatever the
// task waits for watches that source's token, so that a stop ends the
// task's waits at once. Its transfers watch the same token (platform/inet.h).

#include <stop_token>
#include <thread> // the duration and clock types; <chrono> itself holds literals code page 936 cannot hold

namespace fernwick::platform {

// Waits until `end`; false, as soon as `stop` is or becomes requested first.
[[nodiscard]] bool wait_unless_stopped(const std::stop_token& stop, std::chrono::steady_clock::time_point end);

// Waits `duration`; false, as soon as `stop` is or becomes requested first.
[[nodiscard]] bool wait_unless_stopped(const std::stop_token& stop, std::chrono::milliseconds duration);

} // namespace fernwick::platform
