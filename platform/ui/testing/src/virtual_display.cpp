#include "platform/ui/virtual_display.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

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
    const std::string command = "xprop -display " + display + " -root _NET_WORKAREA 2>/dev/null";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        ::pclose(pipe);
    }
    return output.find(" = ") != std::string::npos;
}

} // namespace

VirtualDisplay::VirtualDisplay()
{
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) {
        failure_ = "no pipe for the display number";
        return;
    }
    // Built before the fork: the child of a threaded process may not allocate.
    const std::string display_fd = std::to_string(pipe_ends[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(pipe_ends[0]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        // -displayfd: the server picks a free display and writes its number there once it listens.
        ::execlp("Xvfb", "Xvfb", "-displayfd", display_fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    if (pid_ < 0) {
        ::close(pipe_ends[0]);
        failure_ = "cannot start a process";
        return;
    }
    std::string number;
    pollfd ready{pipe_ends[0], POLLIN, 0};
    char c = 0;
    while (::poll(&ready, 1, kStartMilliseconds) == 1 && ::read(pipe_ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(pipe_ends[0]);
    if (c != '\n' || number.empty()) {
        failure_ = "Xvfb did not start (is Debian's xvfb installed?)";
        return;
    }
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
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
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

} // namespace fernwick::platform::ui::testing
