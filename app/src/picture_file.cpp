#include "picture_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fernwick {

namespace {

bool write_all(int descriptor, const ByteBuffer& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Empties the file. A file that is empty already, as a new one is, is left
// alone: on ext4 a truncation to zero makes the later close write the
// file's data out at once, which would cost every new picture a disk write.
bool empty_file(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && status.st_size == 0)
        return true;
    return ::ftruncate(descriptor, 0) == 0;
}

} // namespace

std::filesystem::path picture_file_path(const std::filesystem::path& folder, int number)
{
    std::filesystem::path file = folder;
    file += "/" + std::to_string(number) + ".jpg";
    return file;
}

bool write_picture_file(const std::filesystem::path& path, const ByteBuffer& bytes)
{
    // Open without truncating: the file is emptied only once the lock is
    // ours, so a worker that loses the race never cuts another's bytes.
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (descriptor < 0)
        return false;
    bool written_whole = false;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        if (empty_file(descriptor)) {
            written_whole = write_all(descriptor, bytes);
            // A picture cut short (a full disk) would pass for a whole one; it
            // is emptied instead, as the file of a failed download is.
            if (!written_whole)
                static_cast<void>(::ftruncate(descriptor, 0));
        }
        ::flock(descriptor, LOCK_UN);
    }
    ::close(descriptor);
    return written_whole;
}

} // namespace fernwick
