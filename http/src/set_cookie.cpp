#include "http/cookie_jar.h"

// Reading one Set-Cookie value into the cookie it asks for (RFC 6265 5.2
// and 5.3), and the cookie-date form of its Expires attribute (5.1.1).

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>

#include "http/text_helpers.h"
#include "platform/text_rules.h"

namespace fernwick {

namespace {

// The line is cut at ';', '=' and blanks byte by byte: they are ASCII bytes
// below 0x40, which never occur as the second byte of a code-page-936
// character.

// The earliest time there is: the expiry of a cookie that asks to be removed.
// Unlike the first second of 1970 it cannot be taken for a session cookie's 0.
constexpr std::int64_t kLongAgo = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

bool is_digit(char c)
{
    // Not std::isdigit: its answer depends on the current locale.
    return c >= '0' && c <= '9';
}

std::string_view without_blanks(std::string_view bytes)
{
    while (!bytes.empty() && is_blank(bytes.front()))
        bytes.remove_prefix(1);
    while (!bytes.empty() && is_blank(bytes.back()))
        bytes.remove_suffix(1);
    return bytes;
}

// The date delimiters of RFC 6265 5.1.1; every other byte belongs to a token.
bool is_date_delimiter(unsigned char byte)
{
    return byte == 0x09 || (byte >= 0x20 && byte <= 0x2F) || (byte >= 0x3B && byte <= 0x40) ||
           (byte >= 0x5B && byte <= 0x60) || (byte >= 0x7B && byte <= 0x7E);
}

// The number the digits `token` begins with make, stepping over them: at
// least `fewest` and at most `most` of them, so that a longer run fails.
std::optional<int> take_number(std::string_view& token, std::size_t fewest, std::size_t most)
{
    std::size_t count = 0;
    int value = 0;
    for (; count < token.size() && is_digit(token[count]); ++count) {
        if (count == most)
            return std::nullopt;
        value = value * 10 + (token[count] - '0');
    }
    token.remove_prefix(count);
    return count >= fewest ? std::optional(value) : std::nullopt;
}

// A token that begins with a number of `fewest` to `most` digits.
std::optional<int> number_of(std::string_view token, std::size_t fewest, std::size_t most)
{
    return take_number(token, fewest, most);
}

// A token that begins with "h:m:s", one or two digits each.
std::optional<std::array<int, 3>> time_of(std::string_view token)
{
    std::array<int, 3> parts{};
    for (std::size_t index = 0; index < parts.size(); ++index) {
        if (index > 0) {
            if (!token.starts_with(':'))
                return std::nullopt;
            token.remove_prefix(1);
        }
        const std::optional<int> number = take_number(token, 1, 2);
        if (!number)
            return std::nullopt;
        parts[index] = *number;
    }
    return parts;
}

// A token that begins with the first three letters of a month's English
// name, in any letter case: the month's number, 1 to 12.
std::optional<int> month_of(std::string_view token)
{
    static constexpr std::array<const char*, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                            "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() < 3)
        return std::nullopt;
    const auto named = std::find_if(kMonths.begin(), kMonths.end(), [token](const char* name) {
        return text::equals_ignoring_case(token.substr(0, 3), name);
    });
    if (named == kMonths.end())
        return std::nullopt;
    return static_cast<int>(named - kMonths.begin()) + 1;
}

// The parts of a date, each filled by the first token of its form; a token
// is tried as a time, then a day of the month, a month and a year.
struct DateParts {
    std::optional<std::array<int, 3>> time;
    std::optional<int> day;
    std::optional<int> month;
    std::optional<int> year;

    void take(std::string_view token)
    {
        if (!time && (time = time_of(token)))
            return;
        if (!day && (day = number_of(token, 1, 2)))
            return;
        if (!month && (month = month_of(token)))
            return;
        if (!year)
            year = number_of(token, 2, 4);
    }
};

bool is_leap_year(std::int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days from 1 January 1970 to 1 January of `year` (from 1601 on), counted
// as 365 a year plus the leap days that lie between.
std::int64_t days_before_year(std::int64_t year)
{
    const auto leap_years_before = [](std::int64_t y) { return (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400; };
    return 365 * (year - 1970) + leap_years_before(year) - leap_years_before(1970);
}

// The expiry a Max-Age value asks for (RFC 6265 5.2.2); nothing when the
// value is not an optionally negative run of digits.
std::optional<std::int64_t> max_age_expiry(std::string_view value, std::int64_t now)
{
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (end != value.data() + value.size() || (error != std::errc{} && error != std::errc::result_out_of_range))
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return value.starts_with('-') ? kLongAgo : kNever;
    if (seconds <= 0)
        return kLongAgo;
    return now > 0 && seconds > kNever - now ? kNever : now + seconds;
}

// The attributes after a Set-Cookie line's name and value, as RFC 6265
// 5.2 reads them; of attributes that occur more than once the last counts.
struct Attributes {
    std::optional<std::int64_t> max_age; // the expiry it gives
    std::optional<std::int64_t> expires;
    Text domain; // lowercased, without a leading dot; empty when none
    std::optional<std::string_view> path;
    bool secure = false;
    bool http_only = false;
};

Attributes read_attributes(std::string_view rest, std::int64_t now)
{
    Attributes attributes;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string_view attribute = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const std::size_t split = attribute.find('=');
        const std::string_view name = without_blanks(attribute.substr(0, split));
        const std::string_view value =
            split == std::string_view::npos ? std::string_view{} : without_blanks(attribute.substr(split + 1));
        if (text::equals_ignoring_case(name, "Max-Age")) {
            if (const std::optional<std::int64_t> expiry = max_age_expiry(value, now))
                attributes.max_age = expiry;
        } else if (text::equals_ignoring_case(name, "Expires")) {
            // 0, the first second of 1970, would read as a session cookie.
            if (const std::optional<std::int64_t> date = cookie_date(value))
                attributes.expires = *date == 0 ? kLongAgo : *date;
        } else if (text::equals_ignoring_case(name, "Domain") && !value.empty()) {
            attributes.domain = text::to_lower(value.starts_with('.') ? value.substr(1) : value);
        } else if (text::equals_ignoring_case(name, "Path")) {
            attributes.path = value;
        } else if (text::equals_ignoring_case(name, "Secure")) {
            attributes.secure = true;
        } else if (text::equals_ignoring_case(name, "HttpOnly")) {
            attributes.http_only = true;
        }
    }
    return attributes;
}

} // namespace

std::optional<std::int64_t> cookie_date(std::string_view text)
{
    DateParts parts;
    const auto delimiter_at = [text](std::size_t index) {
        return is_date_delimiter(static_cast<unsigned char>(text[index]));
    };
    for (std::size_t begin = 0; begin < text.size();) {
        while (begin < text.size() && delimiter_at(begin))
            ++begin;
        std::size_t end = begin;
        while (end < text.size() && !delimiter_at(end))
            ++end;
        if (end > begin)
            parts.take(text.substr(begin, end - begin));
        begin = end;
    }
    if (!parts.time || !parts.day || !parts.month || !parts.year)
        return std::nullopt;

    static constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    static constexpr std::array<int, 12> kDaysBeforeMonth = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    std::int64_t year = *parts.year;
    // Two-digit years: 70 to 99 are the twentieth century, 0 to 69 the twenty-first.
    if (year >= 70 && year <= 99)
        year += 1900;
    else if (year <= 69)
        year += 2000;
    const int month = *parts.month;
    const bool leap_day = month == 2 && is_leap_year(year);
    const auto [hour, minute, second] = *parts.time;
    if (year < 1601 || *parts.day < 1 || *parts.day > kMonthDays[month - 1] + (leap_day ? 1 : 0) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;

    const std::int64_t days = days_before_year(year) + kDaysBeforeMonth[month - 1] +
                              (month > 2 && is_leap_year(year) ? 1 : 0) + *parts.day - 1;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

bool has_control_byte(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

std::optional<Cookie> cookie_from_set_cookie(std::string_view line, const Text& address, std::int64_t now)
{
    const std::size_t semicolon = line.find(';');
    const std::string_view pair = line.substr(0, semicolon);
    const std::size_t equals = pair.find('=');
    const Text host = url_host(address);
    if (has_control_byte(line) || equals == std::string_view::npos || host.empty())
        return std::nullopt;
    Cookie cookie;
    cookie.name = Text(without_blanks(pair.substr(0, equals)));
    cookie.value = Text(without_blanks(pair.substr(equals + 1)));
    if (cookie.name.empty())
        return std::nullopt;

    Attributes attributes =
        read_attributes(semicolon == std::string_view::npos ? std::string_view{} : line.substr(semicolon + 1), now);
    Text& domain = attributes.domain;
    if (!domain.empty() && !text::contains(domain, ".")) {
        // A Domain without a dot stands in for a public suffix: RFC 6265 5.3
        // refuses it unless it is the host, which then gets a host-only cookie.
        if (domain != host)
            return std::nullopt;
        domain = Text();
    }
    if (!domain.empty() && !domain_matches(host, domain))
        return std::nullopt;
    cookie.host_only = domain.empty();
    cookie.domain = cookie.host_only ? host : domain;
    const std::optional<std::string_view>& path = attributes.path;
    cookie.path = path && path->starts_with('/') ? Text(*path) : default_cookie_path(address);
    cookie.secure = attributes.secure;
    cookie.http_only = attributes.http_only;
    cookie.expires = attributes.max_age ? *attributes.max_age : attributes.expires.value_or(0);
    return cookie;
}

} // namespace fernwick
