// The JSON replies of the API endpoints the current source asks besides the
// listing: a post's detail, the uploader's card and the visitor identifiers,
// each reader given the same body, and the addresses they give made ready.
//
// Input: BODY, the reply's body as text (it ends at the first zero byte, as
// a Text does).

#include <cstdint>
#include <cstdlib>

#include "fuzz_input.h"
#include "http/cookie_jar.h"
#include "picture_posts_replies.h"
#include "post_page_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fernwick;
    using namespace fernwick::picture_posts_replies;
    const Text body(fuzz::input_bytes(data, size));

    const PostPage post = read_post_detail(body);
    fuzz::check_post(post);
    fuzz::check_ready_address(post.author_face);

    const Card card = read_card(body);
    fuzz::check_ready_address(card.face);

    // The identifiers become cookie values: whatever the reply holds, the
    // Cookie header the jar sends with them stays one line.
    const VisitorIds ids = read_visitor_ids(body);
    CookieJar jar;
    jar.add({.name = "buvid3", .value = ids.buvid3, .domain = "bilibili.com"});
    jar.add({.name = "buvid4", .value = ids.buvid4, .domain = "bilibili.com"});
    if (has_control_byte(jar.header_for("https://www.bilibili.com/opus/1")))
        std::abort();
    return 0;
}
