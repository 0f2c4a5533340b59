/*
 * Sends the picture-post service's requests one at a time through the process-wide session, whose
 * cookie jar and pace every MannerlyRequests shares. A request passes from ask to
 * ask_with_retries, then send_in_turn, then send. send_in_turn waits for its turn and gap, and
 * send carries the jar's cookies and keeps those the reply sets. ask_with_retries retries failed
 * exchanges, and ask meets a refusal by refreshing visitor cookies once or by waiting out the
 * risk-control block once.
 */
#include "mannerly_requests.h"

#include <algorithm>

#include "browser_agent.h"
#include "http/web_fetch.h"
#include "picture_posts_service.h"
#include "picture_posts_session.h"
#include "platform/stop.h"
#include "retry_rules.h"

namespace fernwick {

namespace service = picture_posts_service;
using picture_posts_replies::Reply;

// The headers stay fixed for the object's life; the random engine is seeded once per object and
// only spreads the gaps.
MannerlyRequests::MannerlyRequests(const Text& uploader_id, const PicturePostsManners& manners, const std::stop_token& stop,
                                   PicturePostsFindings& findings)
    : header_lines_(Text("User-Agent: ") + browser_user_agent() + "\r\nReferer: " + service::referer(uploader_id)),
      manners_(manners), stop_(stop), findings_(findings), random_(std::random_device{}())
{
}

MannerlyRequests::Outcome MannerlyRequests::ask(const Text& address, RefusalTest is_refused, Reply& reply)
{
    return ask(address, is_refused, VisitorCookiesRefresh::no, reply);
}

MannerlyRequests::Outcome MannerlyRequests::ask_page(const Text& address, Reply& reply)
{
    PicturePostsSession& session = PicturePostsSession::process();
    const bool have_cookies = session.cookies.has(service::kVisitorCookie3, address);
    // visitor_cookies_asked is exchanged to true before asking, so only the first page in the
    // process that lacks the cookie fetches visitor cookies; later pages go ahead without them.
    if (!have_cookies && !session.visitor_cookies_asked.exchange(true) && !get_visitor_cookies())
        return Outcome::stopped;
    return ask(address, picture_posts_replies::is_refused_page, VisitorCookiesRefresh::once_on_412, reply);
}

MannerlyRequests::Outcome MannerlyRequests::ask(const Text& address, RefusalTest is_refused,
                                                VisitorCookiesRefresh refresh, Reply& reply)
{
    bool refreshed = false;
    bool waited = false;
    for (;;) {
        const Outcome outcome = ask_with_retries(address, is_refused, reply);
        if (outcome != Outcome::refused)
            return outcome;
        // Only on a page ask, a refusal with the risk-control status first drops the visitor
        // cookies, fetches fresh ones and tries again, at most once per call.
        if (refresh == VisitorCookiesRefresh::once_on_412 && !refreshed
            && reply.outcome.status == service::kRiskControlStatus) {
            // Stale or missing visitor cookies are the usual reason for a 412.
            refreshed = true;
            PicturePostsSession::process().cookies.remove_named(
                {service::kVisitorCookie3, service::kVisitorCookie4, service::kVisitorSince});
            if (!get_visitor_cookies())
                return Outcome::stopped;
            continue;
        }
        // The risk control lifts its block after a while: one more try after the wait.
        if (waited)
            return Outcome::refused;
        // Set before the wait, so the next refusal ends the call: refused, refreshed, refused,
        // waited, refused gives Outcome::refused after three rounds of retries.
        waited = true;
        if (!wait_out_risk_control())
            return Outcome::stopped;
    }
}

MannerlyRequests::Outcome MannerlyRequests::ask_with_retries(const Text& address, RefusalTest is_refused,
                                                             Reply& reply)
{
    std::chrono::milliseconds least_gap{0};
    for (int retry = 0;; ++retry) {
        if (!send_in_turn(address, reply, least_gap))
            return Outcome::stopped;
        if (is_refused(reply))
            return Outcome::refused;
        const ExchangeVerdict verdict = exchange_verdict(reply.outcome);
        if (verdict == ExchangeVerdict::received)
            return Outcome::answered;
        if (verdict == ExchangeVerdict::final_failure || retry >= manners_.retries)
            return Outcome::failed;
        // least_gap starts at zero, so the first send keeps the usual pace. A call makes at most
        // manners_.retries + 1 sends before Outcome::failed.
        least_gap = retry_wait(retry + 1, reply.outcome, std::chrono::milliseconds(manners_.retry_second_milliseconds));
    }
}

bool MannerlyRequests::get_visitor_cookies()
{
    Reply reply;
    if (!send_in_turn(service::kHomePage, reply))
        return false;
    CookieJar& cookies = PicturePostsSession::process().cookies;
    if (cookies.has(service::kVisitorCookie3, service::kHomePage))
        return true;
    // No cookie from the home page: the finger endpoint gives the values to set by hand.
    if (!send_in_turn(service::kVisitorIdAddress, reply))
        return false;
    // Only non-empty ids are added, so a reply lacking one leaves that cookie unset. True comes
    // back either way; only a stop counts as failure here.
    const picture_posts_replies::VisitorIds ids = picture_posts_replies::read_visitor_ids(reply.body);
    for (const auto& [name, value] : {std::pair{service::kVisitorCookie3, ids.buvid3},
                                      std::pair{service::kVisitorCookie4, ids.buvid4}}) {
        if (!value.empty())
            cookies.add({.name = name, .value = value, .domain = service::kCookieDomain});
    }
    return true;
}

bool MannerlyRequests::wait_out_risk_control()
{
    using std::chrono::seconds;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(manners_.risk_wait_milliseconds);
    for (;;) {
        // Rounded up: with 2.3 s left it shows 3 and sleeps until 2 s remain, so the shown count
        // falls by one at each wake.
        const seconds left = std::chrono::ceil<seconds>(end - std::chrono::steady_clock::now());
        if (left <= seconds::zero())
            break;
        findings_.risk_wait(static_cast<int>(left.count()));
        // Wakes when the count of whole seconds left goes down by one.
        if (!platform::wait_unless_stopped(stop_, end - (left - seconds(1))))
            return false;
    }
    // The closing zero clears the countdown only when there was a wait to show.
    if (manners_.risk_wait_milliseconds > 0)
        findings_.risk_wait(0);
    return !stop_.stop_requested();
}

// The interval runs from the end of one request to the start of the next,
// so a slow answer never shortens the pause the service sees.
bool MannerlyRequests::send_in_turn(const Text& address, Reply& reply, std::chrono::milliseconds least_gap)
{
    const int interval = manners_.interval_milliseconds;
    std::uniform_int_distribution<int> extra(0, interval / 2);
    // With an interval of 1000 ms the gap is drawn from 1000 to 1500 ms, and a larger retry gap
    // takes its place.
    const std::chrono::milliseconds gap = std::max(std::chrono::milliseconds(interval + extra(random_)), least_gap);
    RequestPace& pace = PicturePostsSession::process().pace;
    if (!pace.take_turn(stop_, gap))
        return false;
    reply = send(address);
    pace.end_turn();
    return !stop_.stop_requested();
}

Reply MannerlyRequests::send(const Text& address) const
{
    CookieJar& cookies = PicturePostsSession::process().cookies;
    Text request_address = address;
    // Local copies go by pointer to web_fetch_text, leaving header_lines_ and the caller's address
    // as they were.
    Text header_lines = header_lines_;
    Text cookie_text = cookies.header_for(address);
    Reply reply;
    reply.body = web_fetch_text(request_address, {.cookies = &cookie_text,
                                                  .extra_headers = &header_lines,
                                                  .headers_out = &reply.headers,
                                                  .outcome = &reply.outcome});
    // Cookies the reply sets are stored under the asked address, so later requests can carry them.
    cookies.take_from_response(address, reply.headers);
    return reply;
}

} // namespace fernwick
