/*
 * Resolves an XDG folder from its variable, falling back to a folder under HOME.
 */
#include "user_folders.h"

#include <cstdlib>

namespace fernwick {
namespace {

std::filesystem::path absolute_variable(const char* name)
{
    const char* value = std::getenv(name);
    // A relative or empty value counts as unset, as the XDG rules ask.
    if (value == nullptr || value[0] != '/')
        return {};
    return value;
}

} // namespace

std::filesystem::path user_folder(const char* variable, const char* under_home)
{
    std::filesystem::path folder = absolute_variable(variable);
    if (!folder.empty())
        return folder;
    const std::filesystem::path home = absolute_variable("HOME");
    return home.empty() ? home : home / under_home;
}

} // namespace fernwick
