#pragma once

// Why the service could not be asked: the host a request went to and what
// stood in its way, so that an outage is told apart from an uploader who
// has nothing.

#include <optional>

#include "http/web_fetch.h"
#include "platform/text.h"

namespace fernwick {

struct ServiceTrouble {
    enum class Reason {
        refused,         // nothing answered at the host's port
        host_not_found,  // the name does not resolve
        certificate,     // the TLS handshake failed, most often on an untrusted certificate
        timed_out,       // the server kept silent too long
        no_response,     // the connection failed otherwise
        http_status,     // a status other than 2xx
        error_code,      // a JSON reply whose code says it failed
        unreadable,      // a reply that is not what the endpoint answers
    };
    Text host;
    Reason reason = Reason::no_response;
    int status = 0;  // the status, with http_status; the code, with error_code
};

// The trouble of an exchange with `address`, judged by its outcome: no
// response and why, or a status other than 2xx. Nothing when a 2xx reply
// came whole.
[[nodiscard]] std::optional<ServiceTrouble> exchange_trouble(const Text& address, const FetchOutcome& outcome);
// A 2xx reply from `address` that the reader could not read.
[[nodiscard]] ServiceTrouble unreadable_reply(const Text& address);
// A JSON reply from `address` whose code is the failure `code`.
[[nodiscard]] ServiceTrouble error_code_reply(const Text& address, int code);

// "HOST: REASON", as "api.bilibili.com: connection refused" or "api.bilibili.com: HTTP status 500".
[[nodiscard]] Text describe(const ServiceTrouble& trouble);

} // namespace fernwick
