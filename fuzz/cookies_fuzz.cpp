// The cookies the program takes in: a Netscape cookies file the user gives,
// and the Set-Cookie lines of a response, each read alone and then taken by
// a jar that already holds the file's cookies; the jar then tells the
// Cookie header of a few requests.
//
// Input: FILE \0 HEADER BLOCK \0 ADDRESS \0 NOW. FILE is read whole as a
// cookies file. Each line of HEADER BLOCK, less a final CR, is read as a
// Set-Cookie value, and the block as a response's header lines, both for
// a response to ADDRESS (kDefaultAddress when empty) at NOW, a decimal
// number of Unix seconds that may be negative (kDefaultNow when absent or
// unreadable), which is the jar's clock too.

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "http/cookie_jar.h"
#include "http/netscape_cookies.h"
#include "http/text_helpers.h"
#include "platform/text_rules.h"

namespace fernwick::fuzz {
namespace {

constexpr const char* kDefaultAddress = "https://www.bilibili.com/";
constexpr std::int64_t kDefaultNow = 1750000000; // June 2025

// The jar's clock reads the time of the input being run.
std::int64_t clock_time = kDefaultNow;

std::int64_t input_clock()
{
    return clock_time;
}

std::int64_t now_of(std::string_view bytes)
{
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), seconds);
    return bytes.empty() || error != std::errc{} ? kDefaultNow : seconds;
}

// No cookie the program keeps could break the Cookie header line it is
// sent in, and each names the host or domain it goes to. (Its domain and
// path are never sent; taken from the input's address, they may hold any
// byte.)
void check_cookie(const Cookie& cookie)
{
    if (cookie.name.empty() || cookie.domain.empty() || has_control_byte(cookie.name)
        || has_control_byte(cookie.value))
        std::abort();
}

// A cookie a response sets goes back to that response's host, or to a
// domain the host lies in: a host never sets cookies for another. Its path
// is an absolute one, given or taken from the request.
void check_set_cookie(const Cookie& cookie, const Text& address)
{
    check_cookie(cookie);
    const Text host = url_host(address);
    if (!cookie.path.view().starts_with('/'))
        std::abort();
    if (cookie.host_only ? cookie.domain != host : !domain_matches(host, cookie.domain))
        std::abort();
}

// The Cookie header the jar gives for `address` stays on its line, and it
// names every cookie the jar says it sends there.
void check_header(const CookieJar& jar, const Text& address, const TextList& names)
{
    const Text header = jar.header_for(address);
    if (has_control_byte(header))
        std::abort();
    for (const Text& name : names) {
        if (jar.has(name, address) && !text::contains(header, name + "="))
            std::abort();
    }
}

} // namespace
} // namespace fernwick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fernwick;
    using namespace fernwick::fuzz;
    const std::vector<std::string_view> parts = zero_separated(input_bytes(data, size));
    const Text header_block = part_text(parts, 1);
    const Text given_address = part_text(parts, 2);
    const Text address = given_address.empty() ? Text(kDefaultAddress) : given_address;
    clock_time = now_of(parts.size() > 3 ? parts[3] : std::string_view());

    CookieJar jar(&input_clock);
    TextList names;
    const NetscapeCookies file = read_netscape_cookies(parts[0]);
    // A file that fails gives no cookie at all.
    if (!file.error.empty() && !file.cookies.empty())
        std::abort();
    for (const Cookie& cookie : file.cookies) {
        check_cookie(cookie);
        names.append(cookie.name);
        jar.add(cookie);
    }

    for (const Text& line : text::split(header_block, "\n")) {
        std::string_view value = line;
        if (value.ends_with('\r'))
            value.remove_suffix(1);
        if (const std::optional<Cookie> cookie = cookie_from_set_cookie(value, address, clock_time)) {
            check_set_cookie(*cookie, address);
            names.append(cookie->name);
        }
    }
    jar.take_from_response(address, header_block);

    for (const Text& asked : {address, Text(kDefaultAddress), Text("http://api.bilibili.com/x/space"),
                              Text("https://i0.hdslb.com/bfs/new_dyn/a.jpg")})
        check_header(jar, asked, names);
    return 0;
}
