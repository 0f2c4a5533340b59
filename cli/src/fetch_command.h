#pragma once

#include "command.h"

namespace fernwick::cli {

// fernwick-cli fetch [OPTIONS] ADDRESS: one exchange through the request engine.
void add_fetch_command(CLI::App& parent, CommandBody& chosen);

} // namespace fernwick::cli
