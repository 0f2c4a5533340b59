/*
 * Fetches one picture by repeating the exchange while its verdict allows another try, waiting
 * between tries in a way that ends early once the stop is requested.
 */
#include "picture_fetch.h"

#include "http/web_fetch.h"
#include "platform/inet.h"
#include "platform/stop.h"
#include "retry_rules.h"

namespace fernwick {

bool fetch_picture(Text& address, const DownloadSettings& settings, const std::stop_token& stop, BodySink& sink)
{
    const platform::WatchStop watch(stop);
    for (int retry = 0;; ++retry) {
        FetchOutcome outcome;
        static_cast<void>(web_fetch(address, {.outcome = &outcome, .body_sink = &sink}));
        const ExchangeVerdict result = exchange_verdict(outcome);
        if (result == ExchangeVerdict::received)
            return true;
        // With retries at 2 there are at most three tries, with waits of retry_wait(1, ...) and
        // then retry_wait(2, ...) between them.
        if (result == ExchangeVerdict::final_failure || retry >= settings.retries
            || !platform::wait_unless_stopped(stop, retry_wait(retry + 1, outcome, settings.wait_second)))
            return false;
    }
}

} // namespace fernwick
