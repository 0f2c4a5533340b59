/*
 * A scripted HTTP/1.1 test server. Each accepted connection runs on its own thread, reads requests
 * in turn, records each one in a shared Script, and writes the response scripted for its target or
 * path. A response can be held until enough requests have arrived or enough release() calls were
 * made. It can send delayed pieces, and it then keeps the connection, closes it, drains it or
 * resets it as its ending says. Script's mutex guards all of its fields, and its condition
 * variable wakes held responses on every arrival, release and stop.
 */
#include "test_support/http_server.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

#include "listener.h"
#include "request_reader.h"
#include "test_support/tls_fixtures.h"

namespace fernwick::testing_support {

namespace {

// Answers any request whose target and path both have no script.
const ScriptedResponse kNotFound{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", Ending::close};

// Maps a security mode to the fixture certificate and key; plain gets no identity, so the listener
// does no TLS.
std::optional<TlsIdentity> tls_identity(TestHttpServer::Security security)
{
    switch (security) {
    case TestHttpServer::Security::plain:
        break;
    case TestHttpServer::Security::tls:
        return TlsIdentity{test_server_certificate_file(), test_server_key_file()};
    case TestHttpServer::Security::tls_self_signed:
        return TlsIdentity{self_signed_certificate_file(), self_signed_key_file()};
    }
    return std::nullopt;
}

} // namespace

// How long a held response waits for the requests it is held for.
constexpr auto kLongestHold = std::chrono::seconds(10);

// The responses by target or path, and the requests seen, shared with the
// connection threads.
struct TestHttpServer::Script {
    mutable std::mutex mutex;
    std::condition_variable request_arrived;
    // respond_in_turn() ignores empty lists, so front() in answer() always has an element.
    std::map<std::string, std::vector<ScriptedResponse>> responses; // never an empty list
    struct CookieGate {
        std::string path_prefix;
        std::string cookie_name;
        ScriptedResponse refusal;
    };
    std::vector<CookieGate> cookie_gates;
    std::vector<RecordedRequest> requests;
    // Goes up when a request is recorded and down in begin_answer() once its response may start.
    // most_in_flight keeps the peak.
    int in_flight = 0;
    int most_in_flight = 0;
    // Counts release() calls in total and is never reset, so one release lets out every held
    // response that needs at most 1.
    int releases = 0;
    bool stopping = false; // ends the waits for releases

    // The refusal of the first gate the request does not pass.
    const ScriptedResponse* refusal_for(const RecordedRequest& request) const
    {
        for (const CookieGate& gate : cookie_gates) {
            if (request.path().rfind(gate.path_prefix, 0) == 0 && !carries_cookie(request, gate.cookie_name))
                return &gate.refusal;
        }
        return nullptr;
    }

    static bool carries_cookie(const RecordedRequest& request, const std::string& name)
    {
        // The leading "; " anchors each name at a cookie boundary. "Cookie: a=1; sid=2" becomes ";
        // a=1; sid=2", which holds "; sid=", while a cookie named "xsid" would not match "sid". A
        // missing header gives just "; ", which matches nothing.
        const std::string cookies = "; " + request.header("Cookie").value_or("");
        return cookies.find("; " + name + "=") != std::string::npos;
    }

    ScriptedResponse record(RecordedRequest request)
    {
        const std::lock_guard lock(mutex);
        // The request is stamped, answered and counted in one locked step, so request order,
        // response order and the in-flight count agree.
        request.arrived = std::chrono::steady_clock::now();
        ScriptedResponse response = answer(request);
        requests.push_back(std::move(request));
        most_in_flight = std::max(most_in_flight, ++in_flight);
        // Wakes responses held in begin_answer() that are waiting for enough requests to arrive.
        request_arrived.notify_all();
        return response;
    }

    // The answer to a request: a gate's refusal, else the next response
    // for its target or its path. The caller holds the mutex.
    ScriptedResponse answer(const RecordedRequest& request)
    {
        if (const ScriptedResponse* refusal = refusal_for(request))
            return *refusal;
        // An exact target such as "/list?page=2" wins over its path "/list".
        auto found = responses.find(request.target());
        if (found == responses.end())
            found = responses.find(request.path());
        if (found == responses.end())
            return kNotFound;
        ScriptedResponse response = found->second.front();
        // The last response of a list is never removed, so it answers every later request.
        // Scripting a, b gives a, b, b, b.
        if (found->second.size() > 1)
            found->second.erase(found->second.begin());
        return response;
    }

    // Called as a response begins to go out, once the requests it waits for have come.
    void begin_answer(const ScriptedResponse& response)
    {
        std::unique_lock lock(mutex);
        // The wait for requests lasts at most kLongestHold. After that the response goes out
        // anyway. The count includes the caller's own request, which is already recorded.
        request_arrived.wait_for(lock, kLongestHold,
                                 [&] { return static_cast<int>(requests.size()) >= response.after_requests; });
        // The wait for releases has no time limit; only release() or the destructor's stopping
        // flag ends it.
        request_arrived.wait(lock, [&] { return releases >= response.after_releases || stopping; });
        --in_flight;
    }
};

// Content-Length is always appended after the given header lines, from the body size: the body
// "hi" gives "Content-Length: 2". So callers should not pass a Content-Length of their own.
std::string http_response(std::string_view status_line, const std::vector<std::string>& header_lines,
                          std::string_view body)
{
    std::string bytes(status_line);
    bytes += "\r\n";
    for (const std::string& line : header_lines)
        bytes += line + "\r\n";
    bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    bytes += body;
    return bytes;
}

TestHttpServer::TestHttpServer(Security security) : script_(std::make_shared<Script>()), security_(security)
{
    listener_ = std::make_unique<Listener>(
        tls_identity(security), [script = script_](Connection& connection, int number, const StopSignal&) {
            std::string pending;
            // Bytes read past the end of one request stay in pending, so pipelined requests on a
            // connection are answered in turn.
            while (std::optional<RecordedRequest> request = read_request(connection, pending)) {
                request->connection = number;
                const ScriptedResponse response = script->record(std::move(*request));
                // The response waits here before any byte is written, so a held response sends
                // nothing early.
                script->begin_answer(response);
                if (!connection.write_all(response.bytes))
                    return;
                for (const DelayedPiece& piece : response.later) {
                    // pause() returns false when the server stops, and the remaining pieces are
                    // then dropped.
                    if (!connection.pause(piece.delay_milliseconds) || !connection.write_all(piece.bytes))
                        return;
                }
                switch (response.ending) {
                case Ending::keep_alive:
                    continue;
                case Ending::close:
                    return;
                case Ending::hold_open:
                    // Keeps reading and discarding until the client closes or the server stops.
                    connection.drain();
                    return;
                case Ending::reset:
                    // The abortive close takes effect when the connection is destroyed after the
                    // return.
                    connection.reset_on_close();
                    return;
                }
            }
        });
}

// The destructor body runs before the listener member is destroyed, so held threads stop waiting
// before the listener joins them.
TestHttpServer::~TestHttpServer()
{
    {
        const std::lock_guard lock(script_->mutex);
        script_->stopping = true;
    }
    script_->request_arrived.notify_all();
}

void TestHttpServer::release()
{
    {
        const std::lock_guard lock(script_->mutex);
        // The increment is made under the lock, so a waiter cannot miss it between its check and
        // its wait.
        ++script_->releases;
    }
    script_->request_arrived.notify_all();
}

int TestHttpServer::port() const
{
    return listener_->port();
}

std::string TestHttpServer::url(std::string_view path) const
{
    return (security_ == Security::plain ? "http://127.0.0.1:" : "https://127.0.0.1:") + std::to_string(port()) +
           std::string(path);
}

void TestHttpServer::respond(const std::string& path, ScriptedResponse response)
{
    respond_in_turn(path, {std::move(response)});
}

void TestHttpServer::respond_in_turn(const std::string& path, std::vector<ScriptedResponse> responses)
{
    // Ignoring an empty list keeps every scripted list non-empty. A non-empty list replaces any
    // earlier one for the same path.
    if (responses.empty())
        return;
    const std::lock_guard lock(script_->mutex);
    script_->responses[path] = std::move(responses);
}

void TestHttpServer::refuse_without_cookie(const std::string& path_prefix, const std::string& cookie_name,
                                           ScriptedResponse refusal)
{
    const std::lock_guard lock(script_->mutex);
    script_->cookie_gates.push_back({path_prefix, cookie_name, std::move(refusal)});
}

std::vector<RecordedRequest> TestHttpServer::requests() const
{
    const std::lock_guard lock(script_->mutex);
    return script_->requests;
}

int TestHttpServer::most_in_flight() const
{
    const std::lock_guard lock(script_->mutex);
    return script_->most_in_flight;
}

int TestHttpServer::connection_count() const
{
    // Counts accepted connections, whether or not they ever carried a request.
    return listener_->connection_count();
}

} // namespace fernwick::testing_support
