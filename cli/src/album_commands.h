#pragma once

#include "command.h"

namespace fernwick::cli {

// fernwick-cli identify TEXT: the uploader's identifier in TEXT.
void add_identify_command(CLI::App& parent, CommandBody& chosen);
// fernwick-cli list TEXT: the picture addresses discovery finds for TEXT.
void add_list_command(CLI::App& parent, CommandBody& chosen);
// fernwick-cli download TEXT: the whole album into a folder.
void add_download_command(CLI::App& parent, CommandBody& chosen);

} // namespace fernwick::cli
