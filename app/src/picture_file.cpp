#include "picture_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace fernwick {

namespace {

constexpr int kOpenFlags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

bool write_all(int descriptor, std::span<const std::uint8_t> bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when something other than a regular file stands at the path; a
// symbolic link counts as such, whatever it points at.
bool holds_other_than_a_regular_file(const std::filesystem::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

// The descriptor when `path` could be opened, is a regular file and is now
// exclusively ours; -1 otherwise.
int open_locked(const std::filesystem::path& path, int flags)
{
    // O_NOFOLLOW and O_NONBLOCK: a link or a FIFO that slipped in after the
    // look at the name is neither followed nor waited for.
    const int descriptor = ::open(path.c_str(), flags, 0644);
    if (descriptor < 0)
        return -1;
    struct stat opened {};
    struct stat named {};
    // Locked and still under its name: a worker that had it open before the
    // rename of another would otherwise empty a finished picture.
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0
        || ::lstat(path.c_str(), &named) != 0 || !same_file(opened, named)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

std::filesystem::path picture_file_path(const std::filesystem::path& folder, int number)
{
    std::filesystem::path file = folder;
    file += "/" + std::to_string(number) + ".jpg";
    return file;
}

PictureFile::PictureFile(std::filesystem::path path) : path_(std::move(path))
{
    temporary_ = path_;
    temporary_ += ".part";
    for (const std::filesystem::path& name : {path_, temporary_}) {
        if (holds_other_than_a_regular_file(name)) {
            opening_ = Opening::not_regular;
            left_alone_ = name;
            return;
        }
    }
    if (open_temporary())
        opening_ = Opening::ready;
}

PictureFile::~PictureFile()
{
    remove_temporary();
}

// Opens the temporary file, or one left by an earlier run, emptied. A
// temporary name linked elsewhere is replaced by a new file instead, so that
// the other name keeps its bytes.
bool PictureFile::open_temporary()
{
    descriptor_ = open_locked(temporary_, kOpenFlags);
    struct stat status {};
    if (descriptor_ >= 0 && ::fstat(descriptor_, &status) == 0 && status.st_nlink > 1) {
        ::unlink(temporary_.c_str());
        ::close(descriptor_);
        descriptor_ = open_locked(temporary_, kOpenFlags | O_EXCL);
    } else if (descriptor_ >= 0 && status.st_size > 0 && ::ftruncate(descriptor_, 0) != 0) {
        remove_temporary();
    }
    return descriptor_ >= 0;
}

bool PictureFile::begin(int status)
{
    const bool emptied = written_ == 0 || (::ftruncate(descriptor_, 0) == 0 && ::lseek(descriptor_, 0, SEEK_SET) == 0);
    written_ = 0;
    taking_ = status >= 200 && status <= 299 && emptied;
    return taking_;
}

bool PictureFile::take(std::span<const std::uint8_t> piece)
{
    written_ += piece.size();
    taking_ = taking_ && write_all(descriptor_, piece);
    return taking_;
}

bool PictureFile::keep()
{
    if (descriptor_ < 0 || !taking_ || ::rename(temporary_.c_str(), path_.c_str()) != 0)
        return false;
    // Renamed: the name is the picture's now, and the lock goes with the descriptor.
    ::close(descriptor_);
    descriptor_ = -1;
    return true;
}

void PictureFile::give_up()
{
    remove_temporary();
    // O_EXCL: a file already there, an earlier whole copy or an empty one, stays as it was.
    const int descriptor = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor >= 0)
        ::close(descriptor);
}

// Removed while still locked, so that no other worker takes it up meanwhile.
void PictureFile::remove_temporary()
{
    if (descriptor_ < 0)
        return;
    ::unlink(temporary_.c_str());
    ::close(descriptor_);
    descriptor_ = -1;
}

} // namespace fernwick
