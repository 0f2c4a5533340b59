#include "mannerly_requests.h"

#include "http/web_fetch.h"
#include "picture_post_service.h"

namespace fernwick {

using picture_post_replies::Reply;

MannerlyRequests::MannerlyRequests(const Text& uploader_id, const PicturePostsManners& manners, SearchStop& stop)
    : header_lines_(Text("User-Agent: ") + picture_post_service::kUserAgent
                    + "\r\nReferer: " + picture_post_service::referer(uploader_id)),
      manners_(manners), stop_(stop), random_(std::random_device{}())
{
}

MannerlyRequests::Outcome MannerlyRequests::ask(const Text& address, RefusalTest is_refused, Reply& reply)
{
    if (!send_in_turn(address, reply))
        return Outcome::stopped;
    if (!is_refused(reply))
        return Outcome::answered;
    // The risk control lifts its block after a while: one more try after the wait.
    if (!stop_.wait(manners_.risk_wait_milliseconds) || !send_in_turn(address, reply))
        return Outcome::stopped;
    return is_refused(reply) ? Outcome::refused : Outcome::answered;
}

bool MannerlyRequests::send_in_turn(const Text& address, Reply& reply)
{
    if (!wait_turn())
        return false;
    reply = send(address);
    return !stop_.requested();
}

// The interval runs from the end of one request to the start of the next,
// so a slow answer never shortens the pause the service sees.
bool MannerlyRequests::wait_turn()
{
    if (first_) {
        first_ = false;
        return !stop_.requested();
    }
    const int interval = manners_.interval_milliseconds;
    std::uniform_int_distribution<int> extra(0, interval / 2);
    return stop_.wait(interval + extra(random_));
}

Reply MannerlyRequests::send(const Text& address) const
{
    Text request_address = address;
    Text header_lines = header_lines_;
    FetchOutcome outcome;
    Reply reply;
    reply.body = web_fetch_text(request_address, {.extra_headers = &header_lines, .outcome = &outcome});
    reply.status = outcome.status;
    return reply;
}

} // namespace fernwick
