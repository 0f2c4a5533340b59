#pragma once

// The cache of posts read: what each post read whole gave, kept in the
// user's cache folder so that a later search asks only the posts it has not
// read lately. One file per post, named by the post's identifier, written
// to a temporary file and renamed over the old one, so that a reader, or
// another process writing the same post, sees a whole entry or none. A
// file's modification time tells when a search last used it.

#include <filesystem>
#include <optional>

#include "app/picture_posts_session.h"
#include "post_cache_entry.h"

namespace fernwick {

class PostCache {
public:
    // The entries under `folder`, dated by `clock`; with an empty folder the
    // cache keeps and finds nothing.
    PostCache(std::filesystem::path folder, WallClock clock);

    // The entry of the post when it was read within the last 30 days, marked
    // as used; nothing when it is absent, older, or no entry this format reads.
    [[nodiscard]] std::optional<PostCacheEntry> fresh_entry(const Text& opus_id) const;
    // Keeps what the post gave, read now, in place of any entry it had.
    // Nothing is kept when the folder cannot be written.
    void keep(const Text& opus_id, const TextList& pictures, const Text& author_name, const Text& author_face) const;
    // Removes the entries that no search has used for a year.
    void remove_unused() const;

private:
    // The post's file; empty for an identifier that is no plain file name.
    [[nodiscard]] std::filesystem::path entry_file(const Text& opus_id) const;

    std::filesystem::path folder_;
    WallClock clock_;
};

// "$XDG_CACHE_HOME/fernwick/posts", or "~/.cache/fernwick/posts" when that
// variable is unset; empty when neither it nor HOME says where.
[[nodiscard]] std::filesystem::path post_cache_folder();

} // namespace fernwick
