#pragma once

// Loopback servers that misbehave on purpose, one way per address: they break
// off, stall, lie about lengths, flood the client with headers or bytes, lead
// it in circles or present certificates it must not accept, as a broken or
// hostile server on the network could.

#include <string>
#include <vector>

#include "test_support/http_server.h"

namespace fernwick::testing_support {

enum class Hostility {
    reset_mid_body,               // announces 1000 bytes, sends 500, then resets the connection
    chunks_cut_short,             // a chunked body that ends inside its second chunk
    stall_mid_body,               // half the body, then silence for a minute, then the rest
    silent_tls_handshake,         // an HTTPS address whose server never answers the handshake
    length_beyond_body,           // announces a terabyte, sends a few bytes and closes
    ten_thousand_headers,         // a well-formed reply under ten thousand header lines
    gzip_bomb,                    // 4 MiB of gzip that inflate to 4 GiB of zeros
    redirect_loop,                // a redirect to itself, for ever
    certificate_for_another_name, // an HTTPS server whose certificate does not carry the address's name
    self_signed_certificate,      // an HTTPS server whose certificate is its own issuer
    https_redirect_to_http,       // an HTTPS address redirected to a plain-HTTP one
};

const char* hostility_name(Hostility hostility);

class HostileServer {
public:
    HostileServer();

    // The address that misbehaves that way.
    std::string url(Hostility hostility) const;
    // The body bytes a client can receive before the server misbehaves: all
    // of them for the replies that are complete, the received part for the
    // ones that break off, the redirect's own body for the redirects.
    std::string body_sent(Hostility hostility) const;
    // The connect-to rules the addresses need (the name no certificate carries).
    std::vector<std::string> connect_to_rules() const;

private:
    TestHttpServer plain_;
    TestHttpServer tls_{TestHttpServer::Security::tls};
    TestHttpServer self_signed_{TestHttpServer::Security::tls_self_signed};
    std::string gzip_bomb_;
};

} // namespace fernwick::testing_support
