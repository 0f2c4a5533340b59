#pragma once

// One complete HTTP or HTTPS exchange with the program's request policy: a
// bare address is completed, default headers and a user agent are added,
// the cookies a response sets are collected (and merged with the cookies
// sent), and gzip and deflate bodies are decoded.

#include <cstdint>
#include <span>

#include "platform/text.h"

namespace fernwick {

class Inflater;

// Why an exchange that was sent got no response, or lost its body.
enum class TransferFailure {
    none,
    refused,         // nothing listens at the host's port, or it cannot be reached
    host_not_found,  // the host's name does not resolve
    certificate,     // the TLS handshake failed: the certificate is not trusted, or the channel refused
    timed_out,       // the server kept silent too long
    cancelled,       // the program ended the transfer
    other,           // the connection failed or was reset otherwise
    undecodable,     // the body is not the encoding it announced, or decodes beyond the decoder's bound
    refused_by_sink, // the body sink refused a piece of the body
};

// Where the body goes, piece by piece as it arrives, instead of into the
// buffer web_fetch returns: a body of any length passes through bounded pieces.
class BodySink {
public:
    virtual ~BodySink() = default;
    // The final response's status (0 when none arrived), before any piece.
    // False declines the body: it is read to its end all the same, so that
    // the outcome tells as much as without a sink, but none of it is handed on.
    virtual bool begin(int status) = 0;
    // The next piece of the body, decoded when it was announced as gzip or
    // deflate. False ends the exchange; its body does not count as whole.
    virtual bool take(std::span<const std::uint8_t> piece) = 0;
};

// What became of an exchange, as the internet layer saw it.
struct FetchOutcome {
    bool sent = false;            // the sending was tried: the address made a request at all
    int status = 0;               // the final response's status; 0 when no response arrived
    bool body_whole = false;      // the body arrived to its end, not cut by a reset, a stall or a stop
    int retry_after_seconds = -1; // the wait the response's Retry-After asks for, as seconds or until
                                  // its HTTP date (0 for a date past); -1 when none
    TransferFailure failure = TransferFailure::none;
};

// The nine optional arguments, in order; a null pointer means "not supplied".
// `outcome` comes after them: it is no argument of the exchange, only a
// report of it.
struct FetchOptions {
    int method = 0;                       // 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 DELETE, 5 OPTIONS, 6 TRACE, 7 CONNECT
    const Text* body_text = nullptr;      // the request body as text
    Text* cookies = nullptr;              // in/out; supplying it (even empty) matters
    Text* cookies_out = nullptr;          // out: the cookies the response set
    Text* extra_headers = nullptr;        // in/out: extra header lines; on return the block as sent
    Text* headers_out = nullptr;          // out: the raw response header block
    bool no_redirect = false;
    ByteBuffer* body_bytes = nullptr;     // in/out: the request body as bytes, preferred over body_text
    const Text* proxy = nullptr;          // "HOST:PORT"; empty means a direct connection
    FetchOutcome* outcome = nullptr;      // out: what became of the exchange
    BodySink* body_sink = nullptr;        // out: takes the body; web_fetch then returns the empty buffer
};

// Performs the exchange and returns the response body, decoded when it was
// announced as gzip or deflate (as read when it does not decode); the empty
// buffer when no connection could be set up. With a body sink the sink takes
// the body instead, and a body that does not decode fails the exchange. `address` is rewritten with the completed address.
ByteBuffer web_fetch(Text& address, const FetchOptions& options = {});

// The same exchange with every argument supplied (so the cookies are always
// merged), the UTF-8 body converted into a code-page-936 text.
Text web_fetch_text(Text& address, const FetchOptions& options = {});

// The program-wide decoder that web_fetch uses; set once at start-up by its
// owner (null: no decoding).
void use_inflater(const Inflater* inflater);

} // namespace fernwick
