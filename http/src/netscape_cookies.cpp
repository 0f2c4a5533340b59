#include "http/netscape_cookies.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>

#include "platform/text_rules.h"

namespace fernwick {

namespace {

// Lines are cut at LF and fields at TAB byte by byte: ASCII control bytes
// never occur as the second byte of a code-page-936 character.

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";
constexpr std::size_t kFieldCount = 7;

// One cookie line read: the cookie, or why the line is malformed.
struct LineReading {
    Cookie cookie;
    const char* error = nullptr;
};

std::optional<bool> flag_of(std::string_view field)
{
    if (text::equals_ignoring_case(field, "TRUE"))
        return true;
    if (text::equals_ignoring_case(field, "FALSE"))
        return false;
    return std::nullopt;
}

// A non-negative decimal number of seconds; one too large for 64 bits names
// a time that never comes.
std::optional<std::int64_t> expiry_of(std::string_view field)
{
    // std::from_chars would take a leading "-"; the number must begin with a digit.
    if (field.empty() || field.front() < '0' || field.front() > '9')
        return std::nullopt;
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), seconds);
    if (end != field.data() + field.size())
        return std::nullopt;
    return error == std::errc::result_out_of_range ? std::numeric_limits<std::int64_t>::max() : seconds;
}

bool is_blank_line(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The seven tab-separated fields of a cookie line; nothing when the line has
// another number of them. A final empty field (an empty value) counts.
std::optional<std::array<std::string_view, kFieldCount>> fields_of(std::string_view line)
{
    if (static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) != kFieldCount - 1)
        return std::nullopt;
    std::array<std::string_view, kFieldCount> fields;
    for (std::string_view& field : fields) {
        const std::size_t tab = line.find('\t');
        field = line.substr(0, tab);
        line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    }
    return fields;
}

LineReading read_cookie_line(std::string_view line)
{
    LineReading reading;
    Cookie& cookie = reading.cookie;
    if (line.starts_with(kHttpOnlyPrefix)) {
        cookie.http_only = true;
        line.remove_prefix(kHttpOnlyPrefix.size());
    }
    const std::optional<std::array<std::string_view, kFieldCount>> found = fields_of(line);
    if (!found) {
        reading.error = "expected 7 fields separated by tabs";
        return reading;
    }
    const std::array<std::string_view, kFieldCount>& fields = *found;
    std::string_view domain = fields[0];
    const bool leading_dot = domain.starts_with('.');
    if (leading_dot)
        domain.remove_prefix(1);
    const std::optional<bool> subdomains = flag_of(fields[1]);
    const std::optional<bool> secure = flag_of(fields[3]);
    const std::optional<std::int64_t> expires = expiry_of(fields[4]);
    if (domain.empty())
        reading.error = "empty domain";
    else if (!subdomains)
        reading.error = "the include-subdomains field is neither TRUE nor FALSE";
    else if (!secure)
        reading.error = "the secure field is neither TRUE nor FALSE";
    else if (!expires)
        reading.error = "the expiry is not a non-negative whole number of seconds";
    else if (fields[5].empty())
        reading.error = "empty cookie name";
    if (reading.error != nullptr)
        return reading;

    cookie.domain = text::to_lower(domain);
    cookie.host_only = !*subdomains && !leading_dot;
    cookie.path = Text(fields[2]);
    cookie.secure = *secure;
    cookie.expires = *expires;
    cookie.name = Text(fields[5]);
    cookie.value = Text(fields[6]);
    return reading;
}

NetscapeCookies failure(long long line_number, const char* reason)
{
    return NetscapeCookies{{}, "line " + text::decimal(line_number) + ": " + reason};
}

} // namespace

NetscapeCookies read_netscape_cookies(std::string_view contents)
{
    NetscapeCookies result;
    for (long long number = 1; !contents.empty(); ++number) {
        const std::size_t end = contents.find('\n');
        std::string_view line = contents.substr(0, end);
        contents = end == std::string_view::npos ? std::string_view{} : contents.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);

        // Checked on every line, comments included: a zero byte or another
        // control byte means the file is not a cookies file at all.
        if (has_control_byte(line))
            return failure(number, "binary content (a control byte other than TAB, CR or LF)");
        if (is_blank_line(line) || (line.starts_with('#') && !line.starts_with(kHttpOnlyPrefix)))
            continue;
        LineReading reading = read_cookie_line(line);
        if (reading.error != nullptr)
            return failure(number, reading.error);
        result.cookies.push_back(std::move(reading.cookie));
    }
    return result;
}

} // namespace fernwick
