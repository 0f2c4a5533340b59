#pragma once

#include <filesystem>

#include "platform/text.h"

namespace fernwick {

// Creates or empties the file and fills it with the bytes, holding an
// exclusive lock on it meanwhile; a file that cannot be opened or locked
// (another worker is writing it) is skipped, and one that cannot take every
// byte (a full disk) is left empty. True when the file holds every byte.
[[nodiscard]] bool write_picture_file(const std::filesystem::path& path, const ByteBuffer& bytes);

} // namespace fernwick
