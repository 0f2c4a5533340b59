#pragma once

// Points XDG_CACHE_HOME at a fresh, empty folder under the system's
// temporary folder for as long as the object lives, so that nothing a test
// runs (in the process, or a program it starts) writes to the user's own
// cache; the variable is set back, and the folder removed, at the end.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fernwick::testing_support {

class ScopedCacheFolder {
public:
    ScopedCacheFolder()
    {
        if (const char* saved = ::getenv(kVariable))
            saved_ = saved;
        std::string name = (std::filesystem::temp_directory_path() / "fernwick-cache-XXXXXX").string();
        // Without a folder of its own the test would fall back on the user's cache.
        if (::mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary cache folder");
        path_ = name;
        ::setenv(kVariable, path_.c_str(), 1);
    }
    ~ScopedCacheFolder()
    {
        if (saved_)
            ::setenv(kVariable, saved_->c_str(), 1);
        else
            ::unsetenv(kVariable);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScopedCacheFolder(const ScopedCacheFolder&) = delete;
    ScopedCacheFolder& operator=(const ScopedCacheFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    static constexpr const char* kVariable = "XDG_CACHE_HOME";
    std::filesystem::path path_;
    std::optional<std::string> saved_;
};

} // namespace fernwick::testing_support
