#pragma once

// Whether a save folder can take the pictures, asked before a download
// starts so that a folder that cannot is told instead of failing on every
// picture.

#include <filesystem>

namespace fernwick {

enum class SaveFolderTrouble {
    none,
    missing,      // nothing of that name (an empty path names nothing)
    not_a_folder, // a file or something else that is no folder
    not_writable, // no permission, or a read-only file system
};

[[nodiscard]] SaveFolderTrouble save_folder_trouble(const std::filesystem::path& folder);

} // namespace fernwick
