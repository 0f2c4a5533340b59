/*
 * Reads a response's raw header block: it gives every Set-Cookie header one spelling so that
 * cookie lines can be matched exactly, joins their name=value pairs, turns a Retry-After date into
 * a wait, and decodes the body as Content-Encoding announces. Headers are read as lines split at
 * CRLF or by plain substring search.
 */
#include "response_reading.h"

#include <algorithm>
#include <optional>

#include "http/cookie_jar.h"
#include "http/text_helpers.h"
#include "platform/text_rules.h"

namespace fernwick::response {

Text with_cookie_headers_spelled(const Text& headers)
{
    return text::replace_all(headers, "Set-Cookie", "Set-Cookie", true);
}

int retry_after_date_seconds(const Text& headers, std::int64_t now)
{
    for (const Text& line : text::split(headers, "\r\n")) {
        if (!text::equals_ignoring_case(text_before(line, ":"), "Retry-After"))
            continue;
        // RFC 9110 asks a recipient of an HTTP date to take its three forms;
        // the tolerant reading of dates for cookies takes all three.
        const std::optional<std::int64_t> date = cookie_date(text_after_colon(line).view());
        // The first Retry-After line decides: one naming no date gives -1 even when a later line
        // has one.
        if (!date)
            return -1;
        // Later than any wait honoured, and within an int.
        constexpr std::int64_t kFarAhead = 1'000'000;
        // A date 30 seconds past gives 0; one 2,000,000 seconds ahead gives 1,000,000.
        return static_cast<int>(std::clamp<std::int64_t>(*date - now, 0, kFarAhead));
    }
    return -1;
}

Text collected_cookies(const Text& headers)
{
    Text joined;
    for (const Text& line : text::split(headers, "\r\n")) {
        // This is an exact match, so it needs with_cookie_headers_spelled to have run first.
        if (text_before(line, ": ") != "Set-Cookie")
            continue;
        // Attributes follow the first ";" of the value.
        Text entry = text::contains(line, ";") ? text_between(line, "Set-Cookie:", ";")
                                               : text::replace_all(line, "Set-Cookie:", "", true);
        // Each entry ends in "; " and the last two bytes are cut below, so "a=1; b=2; " becomes
        // "a=1; b=2".
        joined += text::trim(entry) + "; ";
    }
    return text::left(joined, joined.length() - 2);
}

std::optional<Inflater::Encoding> announced_encoding(const Text& headers)
{
    if (text::contains(headers, "Content-Encoding: deflate"))
        return Inflater::Encoding::deflate;
    if (text::contains(headers, "Content-Encoding: gzip"))
        return Inflater::Encoding::gzip;
    return std::nullopt;
}

ByteBuffer decoded_body(ByteBuffer body, const Text& headers, const Inflater* inflater)
{
    const std::optional<Inflater::Encoding> encoding = announced_encoding(headers);
    if (inflater == nullptr || !encoding)
        return body;
    const ByteBuffer decoded =
        *encoding == Inflater::Encoding::gzip ? inflater->decode_gzip(body) : inflater->decode_deflate(body);
    // An empty result counts as failure, and the body is returned as read.
    if (decoded.empty())
        return body;
    return decoded;
}

} // namespace fernwick::response
