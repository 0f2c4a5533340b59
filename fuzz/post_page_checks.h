#pragma once

// What every post a reader gives must hold, whichever way it was read (the
// post's page or the detail endpoint); a broken rule aborts the fuzz program.

#include <cstdlib>

#include "picture_posts_replies.h"

namespace fernwick::fuzz {

// An address made ready is ready: picture_address gives it back unchanged.
inline void check_ready_address(const Text& found)
{
    const Text ready = picture_posts_replies::picture_address(found);
    if (!ready.empty() && picture_posts_replies::picture_address(ready) != ready)
        std::abort();
}

// A post that was not read whole gives nothing besides; one that was gives
// only picture addresses ready to fetch, which picture_address leaves as
// they are (an address it changed again would have been passed on unfinished).
inline void check_post(const picture_posts_replies::PostPage& post)
{
    using picture_posts_replies::PostPage;
    if (post.read != PostPage::Read::whole
        && (!post.pictures.empty() || !post.author_name.empty() || !post.author_face.empty()))
        std::abort();
    for (const Text& address : post.pictures) {
        if (address.empty() || picture_posts_replies::picture_address(address) != address)
            std::abort();
    }
}

} // namespace fernwick::fuzz
