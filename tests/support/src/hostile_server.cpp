/*
 * Scripts three test servers (plain_, tls_ and self_signed_) so that each Hostility misbehaves in
 * one particular way at the path "/" plus its name. url() gives the address a client should use
 * for each case. body_sent() gives the body bytes that the server really delivers, so tests can
 * compare them with what the client got. connect_to_rules() sends the name the certificate does
 * not cover to the TLS server. The gzip bomb is compressed once in the constructor and kept, so
 * the response and body_sent() hand out the same bytes.
 */
#include "test_support/hostile_server.h"

#include "test_support/compression.h"

namespace fernwick::testing_support {

namespace {

// A name the test server certificate does not carry, sent to 127.0.0.1 by a connect-to rule.
constexpr char kOtherName[] = "other.test";
// This delay holds the second half of the stall_mid_body body back for a minute.
constexpr int kMinuteMilliseconds = 60 * 1000;

const std::string kHalfOfTheBody = "first half";
const std::string kRedirectBody = "redirect body";

std::string path_of(Hostility hostility)
{
    return std::string("/") + hostility_name(hostility);
}

// Builds 10000 lines of the form "X-Filler-N: N", then a Content-Length of 4 and the body "body",
// which matches body_sent().
std::string ten_thousand_headers_reply()
{
    std::string reply = "HTTP/1.1 200 OK\r\n";
    for (int line = 0; line < 10000; ++line)
        reply += "X-Filler-" + std::to_string(line) + ": " + std::to_string(line) + "\r\n";
    return reply + "Content-Length: 4\r\n\r\nbody";
}

// Each redirect carries a body, so body_sent() has bytes to report for both redirect cases.
std::string redirect_to(const std::string& location)
{
    return http_response("HTTP/1.1 302 Found", {"Location: " + location}, kRedirectBody);
}

} // namespace

// These names also become the request paths through path_of().
const char* hostility_name(Hostility hostility)
{
    switch (hostility) {
    case Hostility::reset_mid_body:
        return "reset_mid_body";
    case Hostility::chunks_cut_short:
        return "chunks_cut_short";
    case Hostility::stall_mid_body:
        return "stall_mid_body";
    case Hostility::silent_tls_handshake:
        return "silent_tls_handshake";
    case Hostility::length_beyond_body:
        return "length_beyond_body";
    case Hostility::ten_thousand_headers:
        return "ten_thousand_headers";
    case Hostility::gzip_bomb:
        return "gzip_bomb";
    case Hostility::redirect_loop:
        return "redirect_loop";
    case Hostility::certificate_for_another_name:
        return "certificate_for_another_name";
    case Hostility::self_signed_certificate:
        return "self_signed_certificate";
    case Hostility::https_redirect_to_http:
        return "https_redirect_to_http";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown";
}

HostileServer::HostileServer()
{
    // The input is 4 << 30 = 4294967296 zero bytes. Only the compressed bytes are stored and sent.
    const ByteBuffer bomb = gzip_of_zeros(std::size_t{4} << 30);
    gzip_bomb_.assign(bomb.begin(), bomb.end());

    // The response declares 1000 bytes but sends 500 'b's, then ends with a reset instead of an
    // orderly close.
    plain_.respond(path_of(Hostility::reset_mid_body),
                   {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + body_sent(Hostility::reset_mid_body),
                    Ending::reset});
    // The first chunk, "abcde", is complete. The second declares 9 bytes but delivers only "fg",
    // so the client receives "abcdefg".
    plain_.respond(path_of(Hostility::chunks_cut_short),
                   {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n9\r\nfg"});
    // Content-Length 20 covers "first half" (10 bytes) plus "secondhalf" (10 bytes). The second
    // piece waits a minute, and stopping the server ends that wait.
    plain_.respond(path_of(Hostility::stall_mid_body),
                   {"HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n" + kHalfOfTheBody, Ending::close,
                    {{kMinuteMilliseconds, "secondhalf"}}});
    // Nothing is scripted for the silent handshake: a TLS client's greeting
    // never ends a request head, so the plain server waits for more.
    plain_.respond(path_of(Hostility::length_beyond_body),
                   {"HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n" +
                    body_sent(Hostility::length_beyond_body)});
    // The reply is built once here and kept in the script, not built again for each request.
    plain_.respond(path_of(Hostility::ten_thousand_headers), {ten_thousand_headers_reply()});
    // http_response adds a Content-Length equal to the compressed size. The image/jpeg type sits
    // beside a gzip encoding.
    plain_.respond(path_of(Hostility::gzip_bomb),
                   {http_response("HTTP/1.1 200 OK", {"Content-Type: image/jpeg", "Content-Encoding: gzip"},
                                  gzip_bomb_)});
    // The Location points at the same path, so every hop returns the same redirect.
    plain_.respond(path_of(Hostility::redirect_loop), {redirect_to(path_of(Hostility::redirect_loop))});
    // Served by tls_, whose certificate does not name other.test, although url() reaches it by
    // that name.
    tls_.respond(path_of(Hostility::certificate_for_another_name),
                 {http_response("HTTP/1.1 200 OK", {}, body_sent(Hostility::certificate_for_another_name))});
    self_signed_.respond(path_of(Hostility::self_signed_certificate),
                         {http_response("HTTP/1.1 200 OK", {}, body_sent(Hostility::self_signed_certificate))});
    // An https page on tls_ redirects to a plain-HTTP URL on plain_, and the page there answers
    // normally.
    tls_.respond(path_of(Hostility::https_redirect_to_http), {redirect_to(plain_.url("/after-the-redirect"))});
    plain_.respond("/after-the-redirect", {http_response("HTTP/1.1 200 OK", {}, "reached over plain HTTP")});
}

std::string HostileServer::url(Hostility hostility) const
{
    const std::string path = path_of(hostility);
    switch (hostility) {
    // The client speaks TLS to the plain server. Because no response is scripted, the server never
    // answers.
    case Hostility::silent_tls_handshake:
        return "https://127.0.0.1:" + std::to_string(plain_.port()) + path;
    case Hostility::certificate_for_another_name:
        // This name only resolves to the server through connect_to_rules().
        return "https://" + std::string(kOtherName) + ":" + std::to_string(tls_.port()) + path;
    case Hostility::self_signed_certificate:
        return self_signed_.url(path);
    case Hostility::https_redirect_to_http:
        return tls_.url(path);
    default:
        return plain_.url(path);
    }
}

std::string HostileServer::body_sent(Hostility hostility) const
{
    switch (hostility) {
    case Hostility::reset_mid_body:
        // Half of the 1000 bytes that the response declares.
        return std::string(500, 'b');
    case Hostility::chunks_cut_short:
        return "abcdefg";
    case Hostility::stall_mid_body:
        return kHalfOfTheBody;
    case Hostility::length_beyond_body:
        return "only these bytes";
    case Hostility::ten_thousand_headers:
        return "body";
    case Hostility::gzip_bomb:
        return gzip_bomb_;
    case Hostility::redirect_loop:
    case Hostility::https_redirect_to_http:
        return kRedirectBody;
    case Hostility::certificate_for_another_name:
    case Hostility::self_signed_certificate:
        return "never to be accepted";
    // Nothing is ever sent in this case, so the result is an empty string.
    case Hostility::silent_tls_handshake:
        break;
    }
    return {};
}

std::vector<std::string> HostileServer::connect_to_rules() const
{
    const std::string port = std::to_string(tls_.port());
    return {std::string(kOtherName) + ":" + port + ":127.0.0.1:" + port};
}

} // namespace fernwick::testing_support
