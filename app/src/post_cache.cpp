#include "post_cache.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <thread> // the clock types; <chrono> itself holds literals code page 936 cannot hold
#include <unistd.h>

#include "user_folders.h"

namespace fernwick {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

constexpr std::chrono::hours kDay{24};
// An entry older than this is read again: the uploader may have edited the post.
constexpr auto kLongestKept = 30 * kDay;
// An entry no search has used for this long is removed.
constexpr auto kLongestUnused = 365 * kDay;
// A post's entry stays far below this; a larger file is none of ours.
constexpr std::uintmax_t kLargestEntry = 1024 * 1024;
// A post identifier the service gives is a number; anything else that could
// name a file elsewhere, or a hidden one, is kept out of the cache.
constexpr int kLongestIdentifier = 64;

bool plain_file_name(const Text& opus_id)
{
    return !opus_id.empty() && opus_id.length() <= kLongestIdentifier
        && std::ranges::all_of(opus_id.view(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'
                   || c == '-';
           });
}

std::int64_t seconds_since_epoch(system_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

fs::file_time_type file_time(system_clock::time_point time)
{
    return std::chrono::file_clock::from_sys(time);
}

std::optional<std::string> file_contents(const fs::path& file)
{
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error)) || fs::file_size(file, error) > kLargestEntry)
        return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    std::string contents(std::istreambuf_iterator<char>(stream), {});
    if (!stream.is_open() || stream.bad())
        return std::nullopt;
    return contents;
}

bool write_all(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(descriptor, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

PostCache::PostCache(fs::path folder, WallClock clock) : folder_(std::move(folder)), clock_(std::move(clock))
{
}

fs::path PostCache::entry_file(const Text& opus_id) const
{
    if (folder_.empty() || !plain_file_name(opus_id))
        return {};
    return folder_ / std::string(opus_id.view());
}

std::optional<PostCacheEntry> PostCache::fresh_entry(const Text& opus_id) const
{
    const fs::path file = entry_file(opus_id);
    if (file.empty())
        return std::nullopt;
    const std::optional<std::string> contents = file_contents(file);
    std::optional<PostCacheEntry> entry = contents ? read_entry_file_text(*contents) : std::nullopt;
    const system_clock::time_point now = clock_();
    // An entry read "later" than now comes from a clock that was wrong then, or is now.
    const std::int64_t age = entry ? seconds_since_epoch(now) - entry->read_at : -1;
    if (age < 0 || age > std::chrono::duration_cast<std::chrono::seconds>(kLongestKept).count())
        return std::nullopt;
    std::error_code error;
    fs::last_write_time(file, file_time(now), error);
    return entry;
}

void PostCache::keep(const Text& opus_id, const TextList& pictures, const Text& author_name,
                     const Text& author_face) const
{
    const fs::path file = entry_file(opus_id);
    if (file.empty())
        return;
    const system_clock::time_point now = clock_();
    const std::string text =
        entry_file_text({.read_at = seconds_since_epoch(now), .author_name = author_name, .author_face = author_face,
                         .pictures = pictures});
    if (text.size() > kLargestEntry)
        return;
    std::error_code error;
    fs::create_directories(folder_, error);
    // A hidden name of this process's own, which no entry can have.
    std::string temporary = (folder_ / ("." + file.filename().string() + ".XXXXXX")).string();
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return;
    const bool written = write_all(descriptor, text);
    if (::close(descriptor) != 0 || !written) {
        fs::remove(temporary, error);
        return;
    }
    fs::last_write_time(temporary, file_time(now), error);
    fs::rename(temporary, file, error);
    if (error)
        fs::remove(temporary, error);
}

void PostCache::remove_unused() const
{
    if (folder_.empty())
        return;
    const fs::file_time_type oldest_kept = file_time(clock_() - kLongestUnused);
    std::error_code error;
    for (fs::directory_iterator file(folder_, error), end; !error && file != end; file.increment(error)) {
        std::error_code entry_error;
        if (file->is_regular_file(entry_error) && file->last_write_time(entry_error) < oldest_kept && !entry_error)
            fs::remove(file->path(), entry_error);
    }
}

fs::path post_cache_folder()
{
    const fs::path cache = user_folder("XDG_CACHE_HOME", ".cache");
    return cache.empty() ? cache : cache / "fernwick" / "posts";
}

} // namespace fernwick
