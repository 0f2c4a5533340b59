#pragma once

#include "command.h"

namespace fernwick::cli {

// fernwick-cli module map: maps a 32-bit DLL image on the placeholder
// services and shows where its exports and words lie.
Command module_command();

} // namespace fernwick::cli
