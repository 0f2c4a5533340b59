/*
 * Turns a failed exchange with a service into a ServiceTrouble that names the host of the address
 * and a reason, and describe() renders one as "host: reason". exchange_trouble() decides from the
 * fetch outcome alone; the two reply helpers cover replies that arrived but could not be read or
 * carried an error code of their own.
 */
#include "app/service_trouble.h"

#include "http/text_helpers.h"
#include "platform/text_rules.h"

namespace fernwick {
namespace {

using Reason = ServiceTrouble::Reason;

// Transfer failures with no reason of their own, cancellation among them, fall through to
// no_response.
Reason reason_of(TransferFailure failure)
{
    switch (failure) {
    case TransferFailure::refused:
        return Reason::refused;
    case TransferFailure::host_not_found:
        return Reason::host_not_found;
    case TransferFailure::certificate:
        return Reason::certificate;
    case TransferFailure::timed_out:
        return Reason::timed_out;
    case TransferFailure::none:
    case TransferFailure::cancelled:
    case TransferFailure::other:
    case TransferFailure::undecodable:
    case TransferFailure::refused_by_sink:
        break;
    }
    return Reason::no_response;
}

} // namespace

std::optional<ServiceTrouble> exchange_trouble(const Text& address, const FetchOutcome& outcome)
{
    // Checked before the status, so a 2xx reply whose body was cut short still counts as trouble,
    // with the transfer failure's reason.
    if (outcome.status == 0 || !outcome.body_whole)
        return ServiceTrouble{url_host(address), reason_of(outcome.failure)};
    if (outcome.status < 200 || outcome.status > 299)
        return ServiceTrouble{url_host(address), Reason::http_status, outcome.status};
    // Nothing to report: a 2xx reply read to its end.
    return std::nullopt;
}

ServiceTrouble unreadable_reply(const Text& address)
{
    return {url_host(address), Reason::unreadable};
}

ServiceTrouble error_code_reply(const Text& address, int code)
{
    return {url_host(address), Reason::error_code, code};
}

Text describe(const ServiceTrouble& trouble)
{
    Text reason;
    switch (trouble.reason) {
    case Reason::refused:
        reason = "connection refused";
        break;
    case Reason::host_not_found:
        reason = "host not found";
        break;
    case Reason::certificate:
        reason = "certificate not trusted or TLS refused";
        break;
    case Reason::timed_out:
        reason = "timed out";
        break;
    case Reason::no_response:
        reason = "no response";
        break;
    case Reason::http_status:
        // The status field holds the HTTP status here and the service's own code for error_code; a
        // 503, for example, reads "HTTP status 503".
        reason = Text("HTTP status ") + text::decimal(trouble.status);
        break;
    case Reason::error_code:
        reason = Text("answered with code ") + text::decimal(trouble.status);
        break;
    case Reason::unreadable:
        reason = "a reply that could not be read";
        break;
    }
    return trouble.host + ": " + reason;
}

} // namespace fernwick
