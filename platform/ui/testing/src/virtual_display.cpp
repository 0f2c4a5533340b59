#include "platform/ui/virtual_display.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fernwick::platform::ui::testing {
namespace {

// How long the server may take to start before the test gives up on it.
constexpr int kStartMilliseconds = 30'000;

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

} // namespace fernwick::platform::ui::testing
