#pragma once

// The cookies of one process, taken from responses and sent with requests
// as a browser does (RFC 6265), and the rules of that RFC the jar and the
// readers of cookies apply: which hosts and paths a cookie goes to, the
// date form of an Expires attribute, one Set-Cookie line read into a cookie.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/list.h"
#include "platform/text.h"

namespace fernwick {

// One cookie as a browser keeps it.
struct Cookie {
    Text name;
    Text value;
    Text domain;              // lowercased, without a leading dot
    bool host_only = false;   // sent to `domain` alone, not to its subdomains
    Text path = "/";
    bool secure = false;      // sent over https only
    bool http_only = false;
    std::int64_t expires = 0; // Unix seconds; 0 for a session cookie, which never expires within the process

    friend bool operator==(const Cookie&, const Cookie&) = default;
};

// The cookies of one process, kept and sent as a browser does (RFC 6265):
// thread-safe (a mutex inside), since several threads share it. A cookie
// whose `expires` is not 0 and not after the clock's time is gone.
class CookieJar {
public:
    // The clock the jar reads for expiry, as Unix seconds; a test sets it.
    using Clock = std::int64_t (*)();
    explicit CookieJar(Clock clock = nullptr); // null: the system clock

    // Adds a cookie, replacing one of the same name, domain and path (the
    // new one takes the old one's place in the sending order); an expired
    // one removes that cookie instead. One whose name or value holds a
    // control byte is refused.
    void add(Cookie cookie);
    // Takes the Set-Cookie lines (header names in any letter case) of a
    // response to a request for `address`, each read by cookie_from_set_cookie.
    void take_from_response(const Text& address, const Text& header_block);
    // The Cookie header value for a request to `address`: "name=value;
    // name2=value2" of the unexpired cookies whose domain matches the host,
    // whose path path-matches the request path, and not secure ones unless
    // the address is https; longer paths first, then earlier-added first.
    // Empty when none.
    [[nodiscard]] Text header_for(const Text& address) const;
    // Whether a cookie of this name would be sent to `address`.
    [[nodiscard]] bool has(const Text& name, const Text& address) const;
    // Forgets every cookie of these names (used to drop stale visitor
    // cookies before fresh ones are taken).
    void remove_named(const TextList& names);
    // Forgets every cookie.
    void clear();

private:
    [[nodiscard]] std::int64_t now() const;
    // The cookies that go to `address` at `now`, in the order they are
    // sent. The caller holds the mutex.
    [[nodiscard]] std::vector<const Cookie*> sent_to(const Text& address, std::int64_t now) const;
    // add() with the mutex held.
    void store(Cookie cookie, std::int64_t now);

    Clock clock_;
    mutable std::mutex mutex_;
    std::vector<Cookie> cookies_; // in the order they were created
};

// Whether a request to `host` (lowercased) may carry a cookie of `domain`
// that is not host-only (RFC 6265 5.1.3): the host is the domain, or a name
// under it; an IP address matches only itself.
[[nodiscard]] bool domain_matches(std::string_view host, std::string_view domain);
// Whether a request for `request_path` (without its query) may carry a
// cookie of `cookie_path` (RFC 6265 5.1.4): the paths are equal, or the
// cookie path begins the request path and ends where a "/" ends or follows.
[[nodiscard]] bool path_matches(std::string_view request_path, std::string_view cookie_path);
// The path a cookie set without a usable Path attribute by a response to
// `address` gets (RFC 6265 5.1.4): the request path up to, not including,
// its last "/"; "/" when that leaves nothing.
[[nodiscard]] Text default_cookie_path(const Text& address);

// The time a cookie-date names (RFC 6265 5.1.1), as Unix seconds: the
// RFC 1123 form "Wed, 13 Jan 2027 22:23:01 GMT" and the older forms the
// RFC's tolerant reading accepts; nothing when the text names no valid
// date from 1601 on.
[[nodiscard]] std::optional<std::int64_t> cookie_date(std::string_view text);

// Whether `bytes` hold a control byte other than HTAB. No cookie carries
// one: it could end the header line the cookie is sent in.
[[nodiscard]] bool has_control_byte(std::string_view bytes);

// The cookie one Set-Cookie value (the text after "Set-Cookie:") asks the
// jar to store for a response to `address` at time `now` (RFC 6265 5.2 and
// 5.3). Max-Age wins over Expires; a Max-Age of 0 or less, or an Expires
// in the past, gives a cookie whose `expires` is not after `now`, which
// removes its namesake; an unreadable Expires leaves a session cookie.
// Nothing when the line is to be ignored: no "=" or an empty name, a
// control byte, a Domain the host does not domain-match, or a Domain with
// no dot in it that is not the host itself (a stand-in for a public-suffix
// list).
[[nodiscard]] std::optional<Cookie> cookie_from_set_cookie(std::string_view line, const Text& address,
                                                           std::int64_t now);

} // namespace fernwick
