#pragma once

#include "command.h"

namespace fernwick::cli {

// fernwick-cli json nodes|get|count|format: the JSON document's view of a file.
void add_json_command(CLI::App& parent, CommandBody& chosen);

} // namespace fernwick::cli
