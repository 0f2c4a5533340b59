// A listing page of the uploader's picture posts as the API replies: the
// posts read from it, and whether it is the risk control's refusal.
//
// Input: BODY, the reply's body as text (it ends at the first zero byte,
// as a Text does). The reply is read as one that came with HTTP 200, so
// the refusal is told by the body alone.

#include <cstdint>
#include <cstdlib>

#include "fuzz_input.h"
#include "picture_posts_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fernwick;
    using namespace fernwick::picture_posts_replies;
    const Text body(fuzz::input_bytes(data, size));

    const ListingPage page = read_listing_page(body);
    // A page the service did not answer holds no post and no next page.
    if (!page.answered && (!page.opus_ids.empty() || page.has_more))
        std::abort();
    for (const Text& opus_id : page.opus_ids) {
        if (opus_id.empty())
            std::abort();
    }

    Reply reply{body, Text(), FetchOutcome{}};
    reply.outcome.sent = true;
    reply.outcome.status = 200;
    reply.outcome.body_whole = true;
    // A refusal code is never the success code of an answered page.
    if (is_refused_by_api(reply) && page.answered)
        std::abort();
    return 0;
}
