#pragma once

#include <filesystem>

#include "platform/text.h"

namespace fernwick {

// The file of picture `number` (1, 2, ...) of a run into `folder`. The folder
// is used as it is: "/" and the name are appended, so a folder that ends in
// "/" gives "//" and an empty one the root folder.
[[nodiscard]] std::filesystem::path picture_file_path(const std::filesystem::path& folder, int number);

// Creates or empties the file and fills it with the bytes, holding an
// exclusive lock on it meanwhile; a file that cannot be opened or locked
// (another worker is writing it) is skipped, and one that cannot take every
// byte (a full disk) is left empty. True when the file holds every byte.
[[nodiscard]] bool write_picture_file(const std::filesystem::path& path, const ByteBuffer& bytes);

} // namespace fernwick
