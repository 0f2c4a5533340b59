/*
 * Starts helper programs that say they are ready by writing one line to a pipe; the pipe's write
 * descriptor is handed to them as an argument. start_announcing returns the child's pid, the line
 * it wrote and a failure text. end_helper stops and reaps a pid that start_announcing gave.
 * output_of runs a shell command and collects everything it prints.
 */
#include "helper_process.h"

#include "platform/ui/virtual_display.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fernwick::platform::ui::testing {
namespace {

// How long a helper may take to start before the test gives up on it.
constexpr int kStartMilliseconds = 30'000;

} // namespace

AnnouncedStart start_announcing(const std::string& program,
                                const std::function<std::vector<std::string>(const std::string& descriptor)>& arguments_for,
                                const std::string& not_started)
{
    AnnouncedStart started;
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) {
        started.failure = "no pipe for " + program + " to announce on";
        return started;
    }
    // Built before the fork: the child of a threaded process may not allocate.
    std::vector<std::string> arguments = arguments_for(std::to_string(pipe_ends[1]));
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    started.pid = ::fork();
    if (started.pid == 0) {
        ::close(pipe_ends[0]);
        // The helper's own output is thrown away; only the pipe carries its announcement.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    // The parent closed its write end above. Once the child's copy closes too, through exit or a
    // failed exec, the read sees end of file and does not wait.
    if (started.pid < 0) {
        ::close(pipe_ends[0]);
        started.failure = "cannot start a process";
        return started;
    }
    pollfd ready{pipe_ends[0], POLLIN, 0};
    char c = 0;
    // Bytes are read one at a time until a newline. Each wait may last up to 30 s, and a timeout,
    // end of file or read error ends the loop early.
    while (::poll(&ready, 1, kStartMilliseconds) == 1 && ::read(pipe_ends[0], &c, 1) == 1 && c != '\n')
        started.line += c;
    ::close(pipe_ends[0]);
    // A missing newline or an empty line both count as not started.
    if (c != '\n' || started.line.empty())
        started.failure = not_started;
    return started;
}

void end_helper(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

std::string output_of(const std::string& command)
{
    std::string output;
    // The command's error stream is joined to its output, so both are returned together.
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        ::pclose(pipe);
    }
    return output;
}

} // namespace fernwick::platform::ui::testing
