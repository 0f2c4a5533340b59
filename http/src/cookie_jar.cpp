#include "http/cookie_jar.h"

#include <algorithm>
#include <ctime>

#include "http/text_helpers.h"
#include "platform/text_rules.h"

namespace fernwick {

namespace {

// The host and the path are cut at ASCII bytes below 0x40 ('.', '/', '?',
// '#'), which never occur as the second byte of a code-page-936 character,
// so they are cut byte by byte.

bool is_digit(char c)
{
    // Not std::isdigit: its answer depends on the current locale.
    return c >= '0' && c <= '9';
}

// An IPv4 address in dots, or an IPv6 address in brackets: names that are
// matched only by themselves, never as a domain above another host.
bool is_ip_address(std::string_view host)
{
    if (host.starts_with('['))
        return true;
    return std::all_of(host.begin(), host.end(), [](char c) { return is_digit(c) || c == '.'; });
}

// The path of an address without its query or fragment.
Text request_path(const Text& address)
{
    const Text path = url_path(address);
    const std::string_view bytes = path;
    return Text(bytes.substr(0, bytes.find_first_of("?#")));
}

bool is_secure_address(const Text& address)
{
    return text::equals_ignoring_case(text::left(address, 8), "https://");
}

bool is_expired(const Cookie& cookie, std::int64_t now)
{
    return cookie.expires != 0 && cookie.expires <= now;
}

std::int64_t system_now()
{
    // std::time rather than <chrono>: the standard <chrono> holds literals
    // that the code-page-936 execution character set cannot represent.
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace

bool domain_matches(std::string_view host, std::string_view domain)
{
    if (host == domain)
        return true;
    return !domain.empty() && host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.' && !is_ip_address(host);
}

bool path_matches(std::string_view request_path, std::string_view cookie_path)
{
    if (request_path == cookie_path)
        return true;
    if (!request_path.starts_with(cookie_path))
        return false;
    return cookie_path.ends_with('/') || request_path[cookie_path.size()] == '/';
}

Text default_cookie_path(const Text& address)
{
    // url_path begins with "/", and the query that might hold more is cut off.
    const Text path = request_path(address);
    const std::string_view bytes = path;
    const std::size_t last_slash = bytes.rfind('/');
    return last_slash == 0 ? Text("/") : Text(bytes.substr(0, last_slash));
}

CookieJar::CookieJar(Clock clock) : clock_(clock != nullptr ? clock : &system_now) {}

std::int64_t CookieJar::now() const
{
    return clock_();
}

void CookieJar::add(Cookie cookie)
{
    // Whoever hands it over, a cookie with a control byte would end the
    // header line it is sent in and begin one of its own making.
    if (has_control_byte(cookie.name) || has_control_byte(cookie.value))
        return;
    const std::int64_t time = now();
    const std::lock_guard lock(mutex_);
    store(std::move(cookie), time);
}

void CookieJar::take_from_response(const Text& address, const Text& header_block)
{
    const std::int64_t time = now();
    std::vector<Cookie> taken;
    // Lines are split at "\n" and lose a final "\r", so a block with bare
    // line feeds reads as well as one with "\r\n".
    for (const Text& line : text::split(header_block, "\n")) {
        const int colon = text::find(line, ":");
        if (colon == -1 || !text::equals_ignoring_case(text::trim(text::left(line, colon - 1)), "Set-Cookie"))
            continue;
        std::string_view value = line.view().substr(static_cast<std::size_t>(colon));
        if (value.ends_with('\r'))
            value.remove_suffix(1);
        if (std::optional<Cookie> cookie = cookie_from_set_cookie(value, address, time))
            taken.push_back(std::move(*cookie));
    }
    const std::lock_guard lock(mutex_);
    for (Cookie& cookie : taken)
        store(std::move(cookie), time);
}

void CookieJar::store(Cookie cookie, std::int64_t now)
{
    // Expired cookies leave here, so that a long run does not pile them up.
    std::erase_if(cookies_, [now](const Cookie& kept) { return is_expired(kept, now); });
    const auto same = std::find_if(cookies_.begin(), cookies_.end(), [&cookie](const Cookie& kept) {
        return kept.name == cookie.name && kept.domain == cookie.domain && kept.path == cookie.path;
    });
    if (is_expired(cookie, now)) {
        if (same != cookies_.end())
            cookies_.erase(same);
    } else if (same != cookies_.end()) {
        *same = std::move(cookie);
    } else {
        cookies_.push_back(std::move(cookie));
    }
}

std::vector<const Cookie*> CookieJar::sent_to(const Text& address, std::int64_t now) const
{
    const Text host = url_host(address);
    const Text path = request_path(address);
    const bool secure = is_secure_address(address);
    std::vector<const Cookie*> sent;
    if (host.empty())
        return sent;
    for (const Cookie& cookie : cookies_) {
        const bool host_fits = cookie.host_only ? host == cookie.domain : domain_matches(host, cookie.domain);
        if (host_fits && path_matches(path, cookie.path) && (secure || !cookie.secure) && !is_expired(cookie, now))
            sent.push_back(&cookie);
    }
    // Stable: cookies of equal path length keep the order they were created in.
    std::stable_sort(sent.begin(), sent.end(),
                     [](const Cookie* a, const Cookie* b) { return a->path.length() > b->path.length(); });
    return sent;
}

Text CookieJar::header_for(const Text& address) const
{
    const std::int64_t time = now();
    const std::lock_guard lock(mutex_);
    Text header;
    for (const Cookie* cookie : sent_to(address, time)) {
        if (!header.empty())
            header += "; ";
        header += cookie->name + "=" + cookie->value;
    }
    return header;
}

bool CookieJar::has(const Text& name, const Text& address) const
{
    const std::int64_t time = now();
    const std::lock_guard lock(mutex_);
    const std::vector<const Cookie*> sent = sent_to(address, time);
    return std::any_of(sent.begin(), sent.end(), [&name](const Cookie* cookie) { return cookie->name == name; });
}

void CookieJar::remove_named(const TextList& names)
{
    const std::lock_guard lock(mutex_);
    std::erase_if(cookies_, [&names](const Cookie& cookie) {
        return std::find(names.begin(), names.end(), cookie.name) != names.end();
    });
}

void CookieJar::clear()
{
    std::lock_guard lock(mutex_);
    cookies_.clear();
}

} // namespace fernwick
