#pragma once

// When a request is worth another try, and how long to wait before it: the
// rules that the pictures' requests and the current source's share.

#include <thread> // the duration types; <chrono> itself holds literals code page 936 cannot hold

#include "http/web_fetch.h"

namespace fernwick {

enum class ExchangeVerdict {
    received,           // a 2xx reply, read to its end
    final_failure,      // another status, an address that made no request, a name that does not resolve,
                        // a certificate not trusted, a body that does not decode or that its sink refused:
                        // trying again changes nothing
    transient_failure,  // no response, a body cut short, or 408, 429 or 5xx: the next try may pass
};

[[nodiscard]] ExchangeVerdict exchange_verdict(const FetchOutcome& outcome);

// The wait before try number `retry` (1 for the first retry): 1 second, then
// 2, ... unless the response asked for a wait of its own of at most 30
// seconds. `second` is how long one second lasts (tests shorten it).
[[nodiscard]] std::chrono::milliseconds retry_wait(int retry, const FetchOutcome& outcome,
                                                   std::chrono::milliseconds second);

} // namespace fernwick
