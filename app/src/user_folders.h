#pragma once

// The user's own folders as the XDG base directories name them.

#include <filesystem>

namespace fernwick {

// The folder the variable names (XDG_CONFIG_HOME, XDG_CACHE_HOME), or
// `under_home` in the home folder when the variable is unset or not an
// absolute path; empty when neither the variable nor HOME says where.
[[nodiscard]] std::filesystem::path user_folder(const char* variable, const char* under_home);

} // namespace fernwick
