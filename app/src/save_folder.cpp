#include "app/save_folder.h"

#include <system_error>
#include <unistd.h>

namespace fernwick {

SaveFolderTrouble save_folder_trouble(const std::filesystem::path& folder)
{
    std::error_code error;
    if (folder.empty() || !std::filesystem::exists(folder, error))
        return SaveFolderTrouble::missing;
    if (!std::filesystem::is_directory(folder, error))
        return SaveFolderTrouble::not_a_folder;
    // access() also answers for a read-only file system, which stops the root user too.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return SaveFolderTrouble::not_writable;
    return SaveFolderTrouble::none;
}

} // namespace fernwick
