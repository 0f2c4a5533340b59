#pragma once

// One command of fernwick-cli. A command declares its options, each with its
// help text, on a CLI11 subcommand; parsing checks and stores their values,
// and when the command line names the command, its body is chosen to run
// once parsing has succeeded. A body reads values, never argument strings.

#include <CLI/CLI.hpp>
#include <functional>

namespace fernwick::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The body of the command the command line chose; returns the exit status.
using CommandBody = std::function<int()>;

// Declares a command (or a group of actions) under `parent`; parsing that
// reaches it makes its body `chosen`.
using CommandDeclaration = void (*)(CLI::App& parent, CommandBody& chosen);

} // namespace fernwick::cli
