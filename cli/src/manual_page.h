#pragma once

// The manual page of fernwick-cli, in the roff of man(7), written from the
// same declarations and help texts as --help.

#include <CLI/CLI.hpp>
#include <string>

namespace fernwick::cli {

[[nodiscard]] std::string manual_page(const CLI::App& program, const std::string& version);

} // namespace fernwick::cli
