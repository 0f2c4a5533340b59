#include "app/folder_record.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "picture_file.h"

namespace fernwick {
namespace {

namespace fs = std::filesystem;

// A record is three lines, the folder last so that its path may hold any byte:
//   uploader 777
//   pictures 1-40,45
//   folder /home/user/Pictures
constexpr std::string_view kUploader = "uploader ";
constexpr std::string_view kPictures = "pictures ";
constexpr std::string_view kFolder = "folder ";

// Runs of picture numbers, first to last, in order, neither touching nor overlapping.
using PictureRuns = std::vector<std::pair<int, int>>;

struct FolderRecord {
    std::string uploader_id;
    PictureRuns pictures;
};

fs::path absolute_variable(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    return value;
}

fs::path records_folder()
{
    fs::path cache = absolute_variable("XDG_CACHE_HOME");
    if (cache.empty()) {
        const fs::path home = absolute_variable("HOME");
        if (home.empty())
            return {};
        cache = home / ".cache";
    }
    return cache / "fernwick" / "folders";
}

// The folder as one path however it was spelled ("a/", "a", "./a").
fs::path same_folder(const fs::path& folder)
{
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::absolute(folder, error), error);
    return error ? folder.lexically_normal() : canonical;
}

// The record's file: the folder's path hashed (64-bit FNV-1a), since a path
// may be longer than a file name and hold any byte; the record names its
// folder, so two folders of one hash never take each other's record.
fs::path record_file(const fs::path& folder)
{
    const fs::path records = records_folder();
    if (records.empty())
        return {};
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char byte : folder.native()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    char name[17];
    const auto end = std::to_chars(name, name + 16, hash, 16).ptr;
    return records / std::string(name, end);
}

std::string pictures_text(const PictureRuns& pictures)
{
    std::string text;
    for (const auto& [first, last] : pictures) {
        text += (text.empty() ? "" : ",") + std::to_string(first);
        if (last != first)
            text += "-" + std::to_string(last);
    }
    return text;
}

std::optional<int> number_of(std::string_view text)
{
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 1)
        return std::nullopt;
    return number;
}

// "1-40,45" as its runs; nothing when the text is not of that shape or its
// runs are out of order.
std::optional<PictureRuns> pictures_of(std::string_view text)
{
    PictureRuns pictures;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view run = text.substr(0, comma);
        const std::size_t dash = run.find('-');
        const std::optional<int> first = number_of(run.substr(0, dash));
        const std::optional<int> last = dash == std::string_view::npos ? first : number_of(run.substr(dash + 1));
        if (!first || !last || *last < *first || (!pictures.empty() && *first <= pictures.back().second + 1))
            return std::nullopt;
        pictures.emplace_back(*first, *last);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return pictures;
}

bool holds(const PictureRuns& pictures, int number)
{
    return std::any_of(pictures.begin(), pictures.end(),
                       [number](const auto& run) { return run.first <= number && number <= run.second; });
}

// The runs with 1 to `count` added.
PictureRuns with_first(PictureRuns pictures, int count)
{
    if (count < 1)
        return pictures;
    int last = count;
    auto beyond = pictures.begin();
    while (beyond != pictures.end() && beyond->first <= count + 1) {
        last = std::max(last, beyond->second);
        ++beyond;
    }
    pictures.erase(pictures.begin(), beyond);
    pictures.insert(pictures.begin(), {1, last});
    return pictures;
}

// The record of the folder; nothing when there is none, it cannot be read,
// it is not of the record's shape, or it names another folder.
std::optional<FolderRecord> read_record(const fs::path& folder)
{
    const fs::path file = record_file(folder);
    if (file.empty())
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t first_end = content.find('\n');
    const std::size_t second_end = content.find('\n', first_end + 1);
    if (first_end == std::string::npos || second_end == std::string::npos)
        return std::nullopt;
    const std::string_view first(content.data(), first_end);
    const std::string_view second(content.data() + first_end + 1, second_end - first_end - 1);
    const std::string_view rest(content.data() + second_end + 1, content.size() - second_end - 1);
    if (!first.starts_with(kUploader) || !second.starts_with(kPictures) || rest != std::string(kFolder) + folder.native())
        return std::nullopt;
    std::optional<PictureRuns> pictures = pictures_of(second.substr(kPictures.size()));
    if (!pictures)
        return std::nullopt;
    return FolderRecord{std::string(first.substr(kUploader.size())), std::move(*pictures)};
}

} // namespace

std::vector<fs::path> files_to_replace(const fs::path& folder, const Text& uploader_id, int picture_count)
{
    const std::optional<FolderRecord> record = read_record(same_folder(folder));
    const bool same_uploader = record && !uploader_id.empty() && record->uploader_id == uploader_id.view();
    std::vector<fs::path> foreign;
    for (int number = 1; number <= picture_count; ++number) {
        const fs::path file = picture_file_path(folder, number);
        std::error_code error;
        if (fs::exists(fs::symlink_status(file, error)) && !(same_uploader && holds(record->pictures, number)))
            foreign.push_back(file);
    }
    return foreign;
}

bool remember_download(const fs::path& folder, const Text& uploader_id, int picture_count)
{
    const fs::path key = same_folder(folder);
    const fs::path file = record_file(key);
    if (file.empty())
        return false;
    PictureRuns pictures;
    if (const std::optional<FolderRecord> earlier = read_record(key); earlier && earlier->uploader_id == uploader_id.view())
        pictures = earlier->pictures;
    pictures = with_first(std::move(pictures), picture_count);

    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    // Named for this process, so that two programs recording at once never
    // write into one temporary file; the rename puts one whole record in place.
    fs::path temporary = file;
    temporary += ".new-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << kUploader << uploader_id.view() << '\n'
            << kPictures << pictures_text(pictures) << '\n'
            << kFolder << key.native();
        if (!out.flush()) {
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, file, error);
    if (!error)
        return true;
    fs::remove(temporary, error);
    return false;
}

} // namespace fernwick
