#include "picture_fetch.h"

#include <algorithm>

#include "http/web_fetch.h"

namespace fernwick {
namespace {

// The longest Retry-After honoured, in seconds; a longer one gets the usual wait.
constexpr int kLongestRetryAfter = 30;
// How often a wait between tries looks at the stop switch.
constexpr std::chrono::milliseconds kStopCheck{50};

enum class Verdict { received, final_failure, transient_failure };

Verdict verdict(const FetchOutcome& outcome)
{
    // An address that makes no request makes none on the next try either.
    if (!outcome.sent)
        return Verdict::final_failure;
    // No response, or a body cut short: the connection failed, was reset or stalled.
    if (outcome.status == 0 || !outcome.body_whole)
        return Verdict::transient_failure;
    if (outcome.status >= 200 && outcome.status <= 299)
        return Verdict::received;
    if (outcome.status == 408 || outcome.status == 429 || (outcome.status >= 500 && outcome.status <= 599))
        return Verdict::transient_failure;
    return Verdict::final_failure;
}

// The wait before try number `retry` (1 for the first retry): 1 second, then
// 2, ... unless the response asked for a wait of its own.
std::chrono::milliseconds wait_before(int retry, const FetchOutcome& outcome, const DownloadSettings& settings)
{
    const bool asked = outcome.retry_after_seconds >= 0 && outcome.retry_after_seconds <= kLongestRetryAfter;
    return settings.wait_second * (asked ? outcome.retry_after_seconds : retry);
}

// False when the stop switch was set before the time was up.
bool wait_unless_stopped(std::chrono::milliseconds duration, const std::atomic<bool>& stopping)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (!stopping) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= left.zero())
            return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kStopCheck));
    }
    return false;
}

} // namespace

std::optional<ByteBuffer> fetch_picture(Text& address, const DownloadSettings& settings, const std::atomic<bool>& stopping)
{
    for (int retry = 0;; ++retry) {
        FetchOutcome outcome;
        ByteBuffer body = web_fetch(address, {.outcome = &outcome});
        const Verdict result = verdict(outcome);
        if (result == Verdict::received)
            return body;
        if (result == Verdict::final_failure || retry >= settings.retries
            || !wait_unless_stopped(wait_before(retry + 1, outcome, settings), stopping))
            return std::nullopt;
    }
}

} // namespace fernwick
