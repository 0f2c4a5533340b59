#pragma once

// Scripted HTTP and HTTPS servers for tests, on 127.0.0.1 with a port of the
// system's choosing. Each records every request byte-exact and answers from a
// table of raw responses chosen by the request's path, so a test can serve
// anything from a well-formed reply to garbage.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread> // the clock types; <chrono> itself holds literals code page 936 cannot hold
#include <vector>

namespace fernwick::testing_support {

// One request exactly as it arrived (request bodies are read by Content-Length).
struct RecordedRequest {
    std::string request_line;              // without its CR LF
    std::vector<std::string> header_lines; // in arrival order, each without its CR LF
    std::string body;
    int connection = 0; // which accepted connection carried it, counted from 1
    std::chrono::steady_clock::time_point arrived; // when the server had read it whole

    std::string method() const;
    std::string target() const; // as in the request line: a path, or an absolute address through a proxy
    std::string path() const;   // the target's path, without query or scheme and host
    // The value of the first header with this name (ASCII case ignored), without the spaces after the colon.
    std::optional<std::string> header(std::string_view name) const;
};

// How the server goes on after sending a response's bytes.
enum class Ending {
    close,      // closes the connection
    keep_alive, // reads the next request on the same connection
    hold_open,  // sends nothing more and keeps the connection until the client leaves or the server stops
    reset,      // closes abortively, so the client sees a reset connection
};

// Bytes sent after the server has kept silent for a while.
struct DelayedPiece {
    int delay_milliseconds = 0;
    std::string bytes;
};

struct ScriptedResponse {
    std::string bytes; // sent as written: status line, header lines, blank line, body
    Ending ending = Ending::close;
    std::vector<DelayedPiece> later = {}; // sent in turn after `bytes`, before the ending
    // Held back until the server has received this many requests in all, so
    // that requests a client makes side by side are certainly in flight
    // together; after ten seconds without them it goes out all the same.
    int after_requests = 0;
    // Held back, too, until the test has called release() this many times,
    // or the server stops: the test lets it out when it is ready.
    int after_releases = 0;
};

// A response with the given status line and header lines, a Content-Length
// for `body` and the body, each line ended by CR LF.
std::string http_response(std::string_view status_line, const std::vector<std::string>& header_lines,
                          std::string_view body);

class Listener;

class TestHttpServer {
public:
    enum class Security { plain, tls, tls_self_signed };
    // Listens at once; stops when destroyed. TLS uses the test server certificate (test_ca_file()),
    // or with tls_self_signed a certificate that is its own issuer and that no test trusts.
    explicit TestHttpServer(Security security = Security::plain);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const;
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT" followed by `path`.
    std::string url(std::string_view path) const;

    // Answers requests for `path` (the target without its query) with `response`
    // from now on. `path` may also be a whole target with its query, whose
    // answer goes before the answer for its path alone. Paths without a
    // response get a bodiless 404.
    void respond(const std::string& path, ScriptedResponse response);
    // Answers the requests for `path` (as above) with the responses in turn;
    // the last one answers every request after it.
    void respond_in_turn(const std::string& path, std::vector<ScriptedResponse> responses);
    // Answers every request whose path begins with `path_prefix` and whose
    // Cookie header carries no cookie named `cookie_name` with `refusal`
    // instead, as a service that turns away visitors without its cookie.
    void refuse_without_cookie(const std::string& path_prefix, const std::string& cookie_name,
                               ScriptedResponse refusal);
    // Lets out the responses held for one more release (after_releases).
    void release();
    std::vector<RecordedRequest> requests() const;
    // The most requests that were in flight at one moment: received, and
    // their responses not yet begun.
    int most_in_flight() const;
    int connection_count() const;

private:
    struct Script;
    std::shared_ptr<Script> script_;
    std::unique_ptr<Listener> listener_;
    Security security_;
};

} // namespace fernwick::testing_support
