#pragma once

// Ctrl-C and SIGTERM during a command that works on the service. The two
// signals stop the command's work the way closing the window does: a thread
// of their own takes them and requests the command's stop, which its tasks
// watch; the command then ends its work, says what it did, and exits with
// 128 + the signal's number. A second signal ends the process at once.

#include <atomic>
#include <stop_token>
#include <thread>

namespace fernwick::cli {

class Interruption {
public:
    // Takes SIGINT and SIGTERM from here on: made before any other thread
    // starts, so that every thread inherits the signals' block.
    Interruption();
    // Gives the signals back their usual effect.
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    // Requested when the first of the signals arrives.
    [[nodiscard]] std::stop_token stop() const { return stop_.get_token(); }
    // 128 + the signal that arrived, as a shell reports a process the
    // signal ended; 0 while none has.
    [[nodiscard]] int exit_status() const;

private:
    void watch();

    std::stop_source stop_;
    std::atomic<int> signal_{0};
    int signal_descriptor_ = -1;
    int wake_descriptor_ = -1; // written when the watcher is to end
    std::thread watcher_;
};

} // namespace fernwick::cli
