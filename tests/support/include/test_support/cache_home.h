#pragma once

// A cache folder of the test's own: XDG_CACHE_HOME points into a fresh
// folder named after the running test and the process while the object
// lives; afterwards the variable is unset and the folder removed.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fernwick::testing_support {

class CacheHome {
public:
    CacheHome()
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("fernwick-cache-") + test->test_suite_name() + "-" + test->name() + "-"
                           + std::to_string(::getpid());
        for (char& c : name)
            c = c == '/' ? '_' : c;
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        ::setenv("XDG_CACHE_HOME", path_.c_str(), 1);
    }
    ~CacheHome()
    {
        ::unsetenv("XDG_CACHE_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    CacheHome(const CacheHome&) = delete;
    CacheHome& operator=(const CacheHome&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace fernwick::testing_support
