/*
 * Starts the built command-line program with posix_spawn and gathers its standard output, standard
 * error and exit status for tests. Each public runner opens one pair of descriptors per stream,
 * either a plain pipe or a raw pseudo-terminal, and hands the pairs to run_with_output.
 * run_with_output puts the program's ends on its standard streams, reads the other ends until
 * every one is at end of file, then reaps the child. spawn_cli puts the program path first in argv
 * and always destroys the file actions it is given, so callers init them but never destroy them.
 * start_cli instead sends the streams to files and returns the running child's id without waiting.
 */
#include "run_cli.h"

#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// The test's own environment goes to the child unchanged, so a variable a test sets with setenv
// reaches the program.
extern char** environ;

namespace fernwick::cli_testing {

namespace {

void open_pipe(int ends[2])
{
    // ends[0] is the reading end and ends[1] the writing end, the layout run_with_output expects
    // of every pair.
    if (::pipe(ends) != 0)
        throw std::runtime_error("pipe failed");
}

// A pseudo-terminal `columns` wide that passes every byte through as
// written: the reading side (master) and the program's side.
void open_terminal(int ends[2], int columns)
{
    // Rows are fixed at 24; only the width comes from the caller.
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    // ends[0] is the master, read by the test; ends[1] is the program's side.
    if (::openpty(&ends[0], &ends[1], nullptr, nullptr, &size) != 0)
        throw std::runtime_error("openpty failed");
    // Raw mode turns off echo and output translation, so a "\n" the program writes arrives as "\n"
    // and not as "\r\n".
    termios settings{};
    ::tcgetattr(ends[1], &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(ends[1], TCSANOW, &settings);
}

// Runs the program with standard output on `out_pipe[1]` and standard error
// on `err_pipe[1]`, read back from their other ends. `err_pipe` may be
// `out_pipe` itself, one terminal for both, whose reading end then gathers
// both streams, in the order written, into `out`.
// Starts the program with the file actions given; 0 when it could not start.
pid_t spawn_cli(const std::vector<std::string>& arguments, posix_spawn_file_actions_t& actions)
{
    // argv[0] is the program path itself, followed by the test's arguments.
    std::vector<std::string> all{FERNWICK_CLI_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // Taken by non-const reference so that data() yields the char* argv needs; the strings in
    // `all` outlive the spawn call.
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, FERNWICK_CLI_PATH, &actions, nullptr, argv.data(), environ);
    // Destroyed here whether or not the spawn succeeded, so no caller may destroy the actions
    // again.
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn maps to 0, which no real child id takes.
    return spawned == 0 ? child : 0;
}

CliResult run_with_output(const std::vector<std::string>& arguments, int out_pipe[2], int err_pipe[2])
{
    // The same array given twice is one terminal used for both streams, as
    // run_cli_with_both_on_terminal does.
    const bool shared = err_pipe == out_pipe;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    // The reading ends stay with the test only; when shared, err_pipe[0] is the same descriptor,
    // so it is closed just once.
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    if (!shared)
        posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
    // Standard input is empty, so a program that reads it sees end of file at once instead of
    // waiting.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    const pid_t child = spawn_cli(arguments, actions);
    ::close(out_pipe[1]);
    if (!shared)
        ::close(err_pipe[1]);
    if (child == 0)
        throw std::runtime_error("cannot start fernwick-cli");

    CliResult result;
    // poll() passes over a negative descriptor.
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {shared ? -1 : err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    // Counts the reading ends not yet finished; the loop stops when it reaches 0.
    int open_pipes = shared ? 1 : 2;
    while (open_pipes > 0) {
        ::poll(fds, 2, -1);
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            // At most 4096 bytes per ready descriptor per poll round; anything further waits for
            // the next round.
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A program ended by a signal gets -1, the same value as CliResult's default.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace

// Two separate pipes, so out and err are kept apart.
CliResult run_cli(const std::vector<std::string>& arguments)
{
    int out_pipe[2];
    int err_pipe[2];
    open_pipe(out_pipe);
    open_pipe(err_pipe);
    return run_with_output(arguments, out_pipe, err_pipe);
}

CliResult run_cli_on_terminal(const std::vector<std::string>& arguments, int columns)
{
    int terminal[2];
    int err_pipe[2];
    open_terminal(terminal, columns);
    open_pipe(err_pipe);
    return run_with_output(arguments, terminal, err_pipe);
}

CliResult run_cli_with_errors_on_terminal(const std::vector<std::string>& arguments, int columns)
{
    int out_pipe[2];
    int terminal[2];
    open_pipe(out_pipe);
    open_terminal(terminal, columns);
    return run_with_output(arguments, out_pipe, terminal);
}

CliResult run_cli_with_both_on_terminal(const std::vector<std::string>& arguments, int columns)
{
    int terminal[2];
    open_terminal(terminal, columns);
    // One terminal serves as both streams; run_with_output sees the same array twice and gathers
    // both into out.
    return run_with_output(arguments, terminal, terminal);
}

int start_cli(const std::vector<std::string>& arguments, const std::string& error_file)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // O_TRUNC empties a file left by an earlier run so it holds only this run's text; it is
    // created with mode 0644 when absent.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t child = spawn_cli(arguments, actions);
    if (child == 0)
        throw std::runtime_error("cannot start fernwick-cli");
    return child;
}

TemporaryFile::TemporaryFile(const std::string& content)
{
    // mkdtemp replaces the six X's in place, hence the mutable string; the folder is fresh and
    // unique, so the file name inside it can stay fixed.
    std::string pattern = "/tmp/fernwick-cli-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    path_ = folder_ + "/input";
    // Binary mode writes content byte for byte; the stream is a temporary, flushed and closed at
    // the end of this statement.
    std::ofstream(path_, std::ios::binary) << content;
}

TemporaryFile::~TemporaryFile()
{
    // The file goes first, since rmdir removes only an empty folder.
    std::remove(path_.c_str());
    ::rmdir(folder_.c_str());
}

} // namespace fernwick::cli_testing
