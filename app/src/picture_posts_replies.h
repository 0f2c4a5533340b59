#pragma once

// What the current source reads in the service's replies: a listing page's
// posts, a post page's pictures and author, the card's name and avatar, and
// whether a reply is the risk control's refusal. Every reader is lenient: a
// missing field means "nothing here", and any text gives a result.

#include <optional>

#include "http/web_fetch.h"
#include "platform/list.h"
#include "platform/text.h"

namespace fernwick::picture_posts_replies {

// One reply as it arrived: the body as text, the response's header block,
// and what became of the exchange (its status 0 when no response came at all).
struct Reply {
    Text body;
    Text headers;
    FetchOutcome outcome;
};

// A risk-control refusal from an API endpoint: HTTP 412, or one of the
// refusal codes in the JSON reply.
[[nodiscard]] bool is_refused_by_api(const Reply& reply);
// A risk-control refusal instead of a post's page: HTTP 412, or a page that
// holds the risk-control marker and no state object.
[[nodiscard]] bool is_refused_page(const Reply& reply);

struct ListingPage {
    bool answered = false;  // a JSON reply whose code is 0
    std::optional<int> code;  // the reply's code; nothing when it holds none (no JSON reply)
    TextList opus_ids;      // the posts in listing order; items without an id are left out
    bool has_more = false;  // another page follows
};
[[nodiscard]] ListingPage read_listing_page(const Text& body);

// What a post gave when it was read.
struct PostPage {
    enum class Read {
        whole,       // the post's data was read to its end
        blocked,     // the service does not show this post to the one who asks
        unreadable,  // no data of a post in the reply, or data cut short
    };
    Read read = Read::unreadable;
    TextList pictures;  // the album's at the top, then each paragraph's, in order
    Text author_name;
    Text author_face;
};
// A post's page: the state object that follows its marker.
[[nodiscard]] PostPage read_post_page(const Text& page);
// The second way to a post: the detail endpoint's JSON reply.
[[nodiscard]] PostPage read_post_detail(const Text& body);

struct Card {
    Text name;
    Text face;
};
[[nodiscard]] Card read_card(const Text& body);

// The visitor identifiers the finger endpoint gives; empty where it gives
// none, or one that holds a control byte, which no cookie may carry.
struct VisitorIds {
    Text buvid3;
    Text buvid4;
};
[[nodiscard]] VisitorIds read_visitor_ids(const Text& body);

// A picture address as found in a reply, ready to fetch: a scheme-relative
// address ("//host/...") gets the https scheme the page was served with, and
// a suffix after "@" in the file name, which asks the host for a scaled or
// re-encoded copy, is dropped, leaving the original. The empty text for
// anything that is not then an http or https address.
[[nodiscard]] Text picture_address(const Text& found);

} // namespace fernwick::picture_posts_replies
