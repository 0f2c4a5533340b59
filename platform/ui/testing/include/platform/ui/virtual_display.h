#pragma once

// An X server of a test's own: Xvfb on a display number it picks itself, for
// the few tests that need a real X display, and a window manager on it for
// those that ask how the desktop treats a window. Started by the
// constructors, stopped by the destructors.

#include <string>
#include <sys/types.h>

namespace fernwick::platform::ui::testing {

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& name() const { return name_; }
    // Why the server did not start.
    const std::string& failure() const { return failure_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string failure_;
};

// Openbox on the display; the constructor returns once it manages the
// display's windows.
class WindowManager {
public:
    explicit WindowManager(const std::string& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool running() const { return failure_.empty(); }
    // Why it does not run.
    const std::string& failure() const { return failure_; }

private:
    pid_t pid_ = -1;
    std::string failure_;
};

// What a command of the X utilities (or any shell command) prints on both
// its streams, on the display of the environment unless it names one.
std::string output_of(const std::string& command);

} // namespace fernwick::platform::ui::testing
