#include "retry_rules.h"

namespace fernwick {
namespace {

// The longest Retry-After honoured, in seconds; a longer one gets the usual wait.
constexpr int kLongestRetryAfter = 30;

} // namespace

ExchangeVerdict exchange_verdict(const FetchOutcome& outcome)
{
    // An address that makes no request makes none on the next try either.
    if (!outcome.sent)
        return ExchangeVerdict::final_failure;
    // A name that does not resolve, or a certificate not trusted, stays so on the next try.
    if (outcome.failure == TransferFailure::host_not_found || outcome.failure == TransferFailure::certificate)
        return ExchangeVerdict::final_failure;
    // The same body decodes no better next time; a sink that refused it (a
    // full disk) would refuse it again.
    if (outcome.failure == TransferFailure::undecodable || outcome.failure == TransferFailure::refused_by_sink)
        return ExchangeVerdict::final_failure;
    // No response, or a body cut short: the connection failed, was reset or stalled.
    if (outcome.status == 0 || !outcome.body_whole)
        return ExchangeVerdict::transient_failure;
    if (outcome.status >= 200 && outcome.status <= 299)
        return ExchangeVerdict::received;
    if (outcome.status == 408 || outcome.status == 429 || (outcome.status >= 500 && outcome.status <= 599))
        return ExchangeVerdict::transient_failure;
    return ExchangeVerdict::final_failure;
}

std::chrono::milliseconds retry_wait(int retry, const FetchOutcome& outcome, std::chrono::milliseconds second)
{
    const bool asked = outcome.retry_after_seconds >= 0 && outcome.retry_after_seconds <= kLongestRetryAfter;
    return second * (asked ? outcome.retry_after_seconds : retry);
}

} // namespace fernwick
