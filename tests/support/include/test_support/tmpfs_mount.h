#pragma once

// A tmpfs mounted on a folder for a test's length, read-only or small, for
// save folders that refuse what is written: permissions do not stop the root
// user the tests run as in CI. Mounting needs root or CAP_SYS_ADMIN; a test
// skips, telling error(), where it is not permitted.

#include <sys/mount.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace fernwick::testing_support {

class TmpfsMount {
public:
    TmpfsMount(const std::filesystem::path& folder, bool read_only, const char* size)
        : folder_(folder), mounted_(::mount("tmpfs", folder.c_str(), "tmpfs", read_only ? MS_RDONLY : 0,
                                            (std::string("size=") + size).c_str()) == 0),
          error_(mounted_ ? 0 : errno)
    {
    }
    ~TmpfsMount()
    {
        if (mounted_ && ::umount2(folder_.c_str(), 0) != 0)
            ::umount2(folder_.c_str(), MNT_DETACH); // a file still open: let it go once closed
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    int error() const { return error_; }

private:
    std::filesystem::path folder_;
    bool mounted_;
    int error_;
};

} // namespace fernwick::testing_support
