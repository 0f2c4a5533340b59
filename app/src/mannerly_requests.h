#pragma once

// The current source's requests, sent with its manners: one at a time, at
// least the interval apart (plus a random extra of up to half of it), as a
// current desktop browser coming from the uploader's space page; a request
// the service's risk control refuses is asked once more after the risk wait.

#include <random>

#include "app/picture_posts.h"
#include "picture_post_replies.h"

namespace fernwick {

class MannerlyRequests {
public:
    enum class Outcome {
        answered,  // `reply` holds the answer, which may still be a failure
        refused,   // refused by the risk control twice
        stopped,   // the search's stop was requested
    };
    // Judges whether a reply is the risk control's refusal.
    using RefusalTest = bool (*)(const picture_post_replies::Reply&);

    MannerlyRequests(const Text& uploader_id, const PicturePostsManners& manners, SearchStop& stop);

    [[nodiscard]] Outcome ask(const Text& address, RefusalTest is_refused, picture_post_replies::Reply& reply);

private:
    // Waits for this request's turn; false when the stop is requested meanwhile.
    [[nodiscard]] bool wait_turn();
    // Sends the request in its turn; false when the stop is requested before or during it.
    [[nodiscard]] bool send_in_turn(const Text& address, picture_post_replies::Reply& reply);
    [[nodiscard]] picture_post_replies::Reply send(const Text& address) const;

    Text header_lines_;
    PicturePostsManners manners_;
    SearchStop& stop_;
    std::minstd_rand random_;
    bool first_ = true;
};

} // namespace fernwick
