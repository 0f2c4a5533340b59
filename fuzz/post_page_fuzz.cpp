// A post's page as the site serves it: the post read from the state object
// that follows its marker, and whether the page is the risk control's
// refusal instead.
//
// Input: PAGE, the page's HTML as text (it ends at the first zero byte, as
// a Text does). The page is read as one that came with HTTP 200, so the
// refusal is told by the page alone.

#include <cstdint>
#include <cstdlib>

#include "fuzz_input.h"
#include "picture_posts_replies.h"
#include "post_page_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fernwick;
    using namespace fernwick::picture_posts_replies;
    const Text page(fuzz::input_bytes(data, size));

    const PostPage post = read_post_page(page);
    fuzz::check_post(post);

    Reply reply{page, Text(), FetchOutcome{}};
    reply.outcome.sent = true;
    reply.outcome.status = 200;
    reply.outcome.body_whole = true;
    // A refused page holds no state object, so no post can be read from it.
    if (is_refused_page(reply) && post.read != PostPage::Read::unreadable)
        std::abort();
    return 0;
}
