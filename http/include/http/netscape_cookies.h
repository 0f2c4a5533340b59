#pragma once

// Reading the Netscape cookies files ("cookies.txt") that browser export
// extensions and command-line downloaders write: one cookie a line, in
// seven fields separated by tabs.

#include <string_view>
#include <vector>

#include "http/cookie_jar.h"
#include "platform/text.h"

namespace fernwick {

struct NetscapeCookies {
    std::vector<Cookie> cookies;
    Text error; // empty when the file was read whole; else a short English reason naming the line number
};

// Reads a whole file's contents. Each line holds `domain`, `include
// subdomains` (TRUE or FALSE in any letter case), `path`, `secure` (TRUE or
// FALSE), `expiry` (Unix seconds, 0 for a session cookie), `name` and
// `value` (possibly empty). A "#HttpOnly_" before the domain marks an
// HttpOnly cookie; other lines that begin with "#" are comments, and blank
// lines are skipped. A domain with a leading dot reaches its subdomains
// whatever the flag says. Cookies keep the expiry the file gives them,
// past or not.
// A malformed file, or one that holds a control byte other than TAB, CR
// and LF (binary content), gives an error and no cookies.
[[nodiscard]] NetscapeCookies read_netscape_cookies(std::string_view contents);

} // namespace fernwick
