#pragma once

// The command line of fernwick-cli: every command with its options, --help
// for each, --version, and usage errors that name what is wrong.

#include <CLI/CLI.hpp>

#include "command.h"

namespace fernwick::cli {

class CommandLine {
public:
    CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Parses the arguments and runs the command they name; returns the exit
    // status. Help and the version go to standard output with status 0; a
    // usage error goes to standard error, with the synopsis of the command
    // at fault and a pointer to its --help, with status 2.
    [[nodiscard]] int run(int argc, char** argv);

    // The program and its commands as declared, for the manual page.
    const CLI::App& program() const { return program_; }

private:
    [[nodiscard]] int usage_error(const CLI::ParseError& error) const;

    CLI::App program_;
    CommandBody chosen_;
};

} // namespace fernwick::cli
