#pragma once

// What the current source reads in the service's replies: a listing page's
// posts, a post page's pictures and author, the card's name and avatar, and
// whether a reply is the risk control's refusal. Every reader is lenient: a
// missing field means "nothing here", and any text gives a result.

#include "platform/list.h"
#include "platform/text.h"

namespace fernwick::picture_post_replies {

// One reply as it arrived: the body as text and the HTTP status (0 when no
// response came at all).
struct Reply {
    Text body;
    int status = 0;
};

// A risk-control refusal from an API endpoint: HTTP 412, or one of the
// refusal codes in the JSON reply.
[[nodiscard]] bool is_refused_by_api(const Reply& reply);
// A risk-control refusal instead of a post's page: HTTP 412, or a page that
// holds the risk-control marker and no state object.
[[nodiscard]] bool is_refused_page(const Reply& reply);

struct ListingPage {
    bool answered = false;  // a JSON reply whose code is 0
    TextList opus_ids;      // the posts in listing order; items without an id are left out
    bool has_more = false;  // another page follows
};
[[nodiscard]] ListingPage read_listing_page(const Text& body);

struct PostPage {
    TextList pictures;  // the album's at the top, then each paragraph's, in order
    Text author_name;
    Text author_face;
};
// A post's page: nothing when it holds no state object or the post is blocked.
[[nodiscard]] PostPage read_post_page(const Text& page);

struct Card {
    Text name;
    Text face;
};
[[nodiscard]] Card read_card(const Text& body);

// A picture address as found in a reply, ready to fetch: a scheme-relative
// address ("//host/...") gets the https scheme the page was served with, and
// a suffix after "@" in the file name, which asks the host for a scaled or
// re-encoded copy, is dropped, leaving the original. The empty text for
// anything that is not then an http or https address.
[[nodiscard]] Text picture_address(const Text& found);

} // namespace fernwick::picture_post_replies
