#pragma once

// The current source's requests, sent with its manners: one at a time in the
// whole process, at least the interval apart (plus a random extra of up to
// half of it), as a current desktop browser coming from the uploader's space
// page, with the service's cookies. A request that fails on the way is asked
// again; one the service's risk control refuses is asked once more after the
// risk wait.

#include <random>
#include <stop_token>

#include "app/picture_posts_findings.h"
#include "app/picture_posts_manners.h"
#include "picture_posts_replies.h"

namespace fernwick {

class MannerlyRequests {
public:
    enum class Outcome {
        answered,  // `reply` holds a 2xx reply read to its end, whose content may still be a failure
        failed,    // no such reply, even when asked again
        refused,   // refused by the risk control twice
        stopped,   // the search's stop was requested
    };
    // Judges whether a reply is the risk control's refusal.
    using RefusalTest = bool (*)(const picture_posts_replies::Reply&);

    // `findings` hears of the risk waits.
    MannerlyRequests(const Text& uploader_id, const PicturePostsManners& manners, const std::stop_token& stop,
                     PicturePostsFindings& findings);

    [[nodiscard]] Outcome ask(const Text& address, RefusalTest is_refused, picture_posts_replies::Reply& reply);
    // A post's page. The visitor cookies come first when the process has
    // none yet; a page that answers HTTP 412 gets fresh ones once, and is
    // asked again before it counts as refused.
    [[nodiscard]] Outcome ask_page(const Text& address, picture_posts_replies::Reply& reply);

private:
    enum class VisitorCookiesRefresh { no, once_on_412 };
    [[nodiscard]] Outcome ask(const Text& address, RefusalTest is_refused, VisitorCookiesRefresh refresh,
                              picture_posts_replies::Reply& reply);
    // One request and its retries; `refused` after a single refusal.
    [[nodiscard]] Outcome ask_with_retries(const Text& address, RefusalTest is_refused,
                                           picture_posts_replies::Reply& reply);
    // Gets the visitor cookies into the jar, from the home page or else the
    // finger endpoint; false when the stop is requested meanwhile.
    [[nodiscard]] bool get_visitor_cookies();
    // Waits for the risk control to lift its block, counting the seconds down
    // to the findings; false when the stop is requested meanwhile.
    [[nodiscard]] bool wait_out_risk_control();
    // Sends the request in its turn, at least `least_gap` after the last one
    // ended; false when the stop is requested before or during it.
    [[nodiscard]] bool send_in_turn(const Text& address, picture_posts_replies::Reply& reply,
                                    std::chrono::milliseconds least_gap = {});
    [[nodiscard]] picture_posts_replies::Reply send(const Text& address) const;

    Text header_lines_;
    PicturePostsManners manners_;
    std::stop_token stop_;
    PicturePostsFindings& findings_;
    std::minstd_rand random_;
};

} // namespace fernwick
