#pragma once

// Runs the built fernwick-cli and collects what it printed.

#include <string>
#include <vector>

namespace fernwick::cli_testing {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

CliResult run_cli(const std::vector<std::string>& arguments);
// The same with standard output on a pseudo-terminal `columns` wide, which
// passes every byte through as written; `out` holds what reached it.
CliResult run_cli_on_terminal(const std::vector<std::string>& arguments, int columns);
// The same with standard error on such a terminal instead; `err` holds what reached it.
CliResult run_cli_with_errors_on_terminal(const std::vector<std::string>& arguments, int columns);
// The same with both streams on one such terminal, as in a person's window;
// `out` holds what reached it from either.
CliResult run_cli_with_both_on_terminal(const std::vector<std::string>& arguments, int columns);

// Starts the program with its standard output thrown away and its standard
// error written to `error_file`, and returns at once; its process id, for
// the caller to end or wait for.
int start_cli(const std::vector<std::string>& arguments, const std::string& error_file = "/dev/null");

// A file in a fresh temporary folder, removed with the object.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& content);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

} // namespace fernwick::cli_testing
