#pragma once

#include "command.h"

namespace fernwick::cli {

// fernwick-cli module map: maps a 32-bit DLL image on the placeholder
// services and shows where its exports and words lie.
void add_module_command(CLI::App& parent, CommandBody& chosen);

} // namespace fernwick::cli
