#pragma once

// One post as the cache of posts read keeps it, and the text of its file:
// a first line that names the format, the time the post was read, its
// author's name and avatar address, its picture addresses in order, and a
// last line that shows the file was written to its end. Every byte of a
// value outside printable ASCII, the space and "%" are written as %XX, so a
// value never spans lines and the file is plain ASCII whatever the text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/list.h"
#include "platform/text.h"

namespace fernwick {

struct PostCacheEntry {
    std::int64_t read_at = 0;  // when the post was read, in seconds since 1970 (UTC)
    Text author_name;
    Text author_face;
    TextList pictures;  // in the post's order
};

[[nodiscard]] std::string entry_file_text(const PostCacheEntry& entry);
// The entry a file's text holds; nothing when the text is not an entry
// written whole in this format (cut short, damaged, or another format).
[[nodiscard]] std::optional<PostCacheEntry> read_entry_file_text(std::string_view file);

} // namespace fernwick
