#pragma once

// The response side of an exchange: what web_fetch takes from the raw
// header block and the body once the handles are closed.

#include <cstdint>
#include <optional>

#include "inflate/inflater.h"
#include "platform/text.h"

namespace fernwick::response {

// The header block with every "Set-Cookie", in any letter case, spelled so.
Text with_cookie_headers_spelled(const Text& headers);

// The "name=value" entries of the block's "Set-Cookie: " lines joined by
// "; ", their attributes dropped.
Text collected_cookies(const Text& headers);

// The seconds from `now` (Unix seconds) until the HTTP date that the
// block's Retry-After header names, 0 for a date already past; -1 when the
// header is missing or names no date (a delay in seconds is the internet
// layer's to read).
int retry_after_date_seconds(const Text& headers, std::int64_t now);

// The encoding the block's Content-Encoding header announces; a block that
// announces both takes deflate.
std::optional<Inflater::Encoding> announced_encoding(const Text& headers);

// The body decoded as its Content-Encoding header announces; the body as
// read when nothing is announced, decoding fails or no decoder is given
// (then no byte is copied).
ByteBuffer decoded_body(ByteBuffer body, const Text& headers, const Inflater* inflater);

} // namespace fernwick::response
