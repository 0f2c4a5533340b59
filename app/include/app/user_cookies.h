#pragma once

// The user's own cookies for the current source (a login reaches the posts
// only an account may see): a Netscape cookies file as browser export
// extensions write it, named on the command line or kept in the
// configuration folder. Fernwick only ever reads it.

#include <filesystem>
#include <string>
#include <vector>

#include "http/cookie_jar.h"

namespace fernwick {

// "$XDG_CONFIG_HOME/fernwick/cookies.txt", or "~/.config/fernwick/cookies.txt"
// when that variable is unset or not an absolute path; empty when neither
// the variable nor HOME says where.
[[nodiscard]] std::filesystem::path configured_cookies_file();

struct CookiesFile {
    std::vector<Cookie> cookies;
    std::string problem;  // empty when the file was read whole; else why not, naming the file (UTF-8)
};
// Reads a cookies file: one that is missing, unreadable, too large, binary
// or malformed gives its problem and no cookie.
[[nodiscard]] CookiesFile read_cookies_file(const std::filesystem::path& file);

// Puts the cookies into the jar that the current source's requests carry.
void use_cookies(const std::vector<Cookie>& cookies);

// Puts the cookies of the configuration folder's file into use when that
// file exists; the problem with it otherwise (empty when there is no file
// or it was read whole).
[[nodiscard]] std::string use_configured_cookies();

} // namespace fernwick
