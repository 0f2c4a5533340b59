#include "platform/ui/virtual_display.h"

#include <cstring>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "helper_process.h"

namespace fernwick::platform::ui::testing {
namespace {

// How long the server may take to start before the test gives up on it.
constexpr int kStartMilliseconds = 30'000;

extern "C" char** environ;

// Whether a window manager manages the display: openbox announces itself
// (_NET_SUPPORTING_WM_CHECK) before it is ready for windows, and sets the
// work area once it is.
bool window_manager_announced(const std::string& display)
{
    return output_of("xprop -display " + display + " -root _NET_WORKAREA").find(" = ") != std::string::npos;
}

} // namespace

VirtualDisplay::VirtualDisplay()
{
    // -displayfd: the server picks a free display and writes its number there once it listens.
    const AnnouncedStart started = start_announcing(
        "Xvfb",
        [](const std::string& descriptor) {
            return std::vector<std::string>{"-displayfd", descriptor, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
        },
        "Xvfb did not start (is Debian's xvfb installed?)");
    pid_ = started.pid;
    failure_ = started.failure;
    if (failure_.empty())
        name_ = ":" + started.line;
}

VirtualDisplay::~VirtualDisplay()
{
    end_helper(pid_);
}

WindowManager::WindowManager(const std::string& display)
{
    // The environment with DISPLAY set, built before the fork.
    const std::string display_variable = "DISPLAY=" + display;
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, "DISPLAY=", 8) != 0)
            environment.push_back(*variable);
    }
    environment.push_back(const_cast<char*>(display_variable.c_str()));
    environment.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        char program[] = "openbox";
        char no_session[] = "--sm-disable";
        char* arguments[] = {program, no_session, nullptr};
        ::execvpe("openbox", arguments, environment.data());
        ::_exit(127);
    }
    if (pid_ < 0) {
        failure_ = "cannot start a process";
        return;
    }
    // Polled: openbox tells nobody when it is ready but the root window.
    for (int waited = 0; !window_manager_announced(display); waited += 50) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            failure_ = "openbox did not start (is Debian's openbox installed?)";
            return;
        }
        if (waited >= kStartMilliseconds) {
            failure_ = "openbox did not take the display";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

WindowManager::~WindowManager()
{
    end_helper(pid_);
}

} // namespace fernwick::platform::ui::testing
