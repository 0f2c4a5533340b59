#include "picture_fetch.h"

#include <algorithm>

#include "http/web_fetch.h"
#include "retry_rules.h"

namespace fernwick {
namespace {

// How often a wait between tries looks at the stop switch.
constexpr std::chrono::milliseconds kStopCheck{50};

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

bool fetch_picture(Text& address, const DownloadSettings& settings, const std::atomic<bool>& stopping,
                   BodySink& sink)
{
    for (int retry = 0;; ++retry) {
        FetchOutcome outcome;
        static_cast<void>(web_fetch(address, {.outcome = &outcome, .body_sink = &sink}));
        const ExchangeVerdict result = exchange_verdict(outcome);
        if (result == ExchangeVerdict::received)
            return true;
        if (result == ExchangeVerdict::final_failure || retry >= settings.retries
            || !wait_unless_stopped(retry_wait(retry + 1, outcome, settings.wait_second), stopping))
            return false;
    }
}

} // namespace fernwick
