/*
 * Finds the user's cookies file in the XDG config folder, reads it as a Netscape-format cookie
 * list, and adds each cookie to the picture posts session's store. Every problem comes back as
 * text naming the file; an absent configured file is no problem.
 */
#include "app/user_cookies.h"

#include <fstream>
#include <iterator>

#include "app/picture_posts_session.h"
#include "http/netscape_cookies.h"
#include "user_folders.h"

namespace fernwick {
namespace {

namespace fs = std::filesystem;

// A browser's whole cookie store exports to well under this; anything larger
// is no cookies file.
constexpr std::uintmax_t kLargestFile = 16 * 1024 * 1024;

std::string named(const fs::path& file, const std::string& problem)
{
    return "cookies file " + file.string() + ": " + problem;
}

} // namespace

fs::path configured_cookies_file()
{
    const fs::path config = user_folder("XDG_CONFIG_HOME", ".config");
    // Empty when no config folder is known, so callers test for an empty path rather than a
    // missing file.
    return config.empty() ? config : config / "fernwick" / "cookies.txt";
}

CookiesFile read_cookies_file(const fs::path& file)
{
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return {{}, named(file, fs::exists(file, error) ? "not a regular file" : "no such file")};
    if (fs::file_size(file, error) > kLargestFile)
        return {{}, named(file, "too large for a cookies file")};
    std::ifstream stream(file, std::ios::binary);
    std::string contents;
    if (stream)
        contents.assign(std::istreambuf_iterator<char>(stream), {});
    // An open stream that only reached the end of the file is fine; a failed open or a read error
    // is not.
    if (!stream.is_open() || stream.bad())
        return {{}, named(file, "cannot be read")};
    NetscapeCookies read = read_netscape_cookies(contents);
    if (!read.error.empty())
        return {{}, named(file, std::string(read.error.view()))};
    return {std::move(read.cookies), {}};
}

void use_cookies(const std::vector<Cookie>& cookies)
{
    for (const Cookie& cookie : cookies)
        picture_posts_cookies().add(cookie);
}

std::string use_configured_cookies()
{
    const fs::path file = configured_cookies_file();
    std::error_code error;
    // symlink_status lets a dangling link count as present, so it is read and its problem reported
    // rather than passed over.
    if (file.empty() || !fs::exists(fs::symlink_status(file, error)))
        return {};
    CookiesFile read = read_cookies_file(file);
    use_cookies(read.cookies);
    return read.problem;
}

} // namespace fernwick
