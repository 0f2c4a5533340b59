// Handles as owned objects, the abort switch, and requests from several threads at once.

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "exchange.h"
#include "test_support/http_server.h"

namespace fernwick::platform {
namespace {

using testing::Exchange;
using testing::Handle;
using testing_support::Ending;
using testing_support::http_response;
using testing_support::TestHttpServer;

// Each test gets a plain server whose "/" answers "body"; the helpers pass empty user, password
// and flags, so each test changes only the argument it examines.
class Handles : public ::testing::Test {
protected:
    Handles() { server.respond("/", {http_response("HTTP/1.1 200 OK", {}, "body")}); }

    InternetHandle open_session() { return InternetOpenA("FernwickTest/1.0", INTERNET_OPEN_TYPE_DIRECT, "", "", 0); }
    InternetHandle connect(InternetHandle session)
    {
        return InternetConnectA(session, "127.0.0.1", server.port(), "", "", INTERNET_SERVICE_HTTP, 0, 0);
    }
    // Method and version default to GET and HTTP/1.1; tests pass other strings to see which ones
    // the layer refuses.
    InternetHandle open_request(InternetHandle connection, const Text& method = "GET", const Text& version = "HTTP/1.1")
    {
        return HttpOpenRequestA(connection, method, "/", version, "", nullptr, INTERNET_FLAG_RELOAD, 0);
    }

    TestHttpServer server;
};

TEST_F(Handles, ARequestOutlivesItsParents)
{
    InternetHandle session = open_session();
    InternetHandle connection = connect(session);
    // Only the request is wrapped in a Handle; the parents stay raw because the test closes them
    // by hand before the send.
    const Handle request(open_request(connection));
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(InternetCloseHandle(session));
    EXPECT_TRUE(InternetCloseHandle(connection));
    // The send and the read still succeed with both parents closed, so closing a parent does not
    // end a child that is still open.
    ASSERT_TRUE(HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0));
    // Sixteen bytes hold the four-byte body in a single read.
    char buffer[16];
    std::uint32_t count = 0;
    ASSERT_TRUE(InternetReadFile(request.get(), buffer, sizeof buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "body");
}

TEST_F(Handles, ClosingNothingOrTwiceDoesNothing)
{
    // Closing null fails, and so does closing a handle a second time; the closed session is then
    // refused as a parent and null comes back.
    EXPECT_FALSE(InternetCloseHandle(nullptr));
    InternetHandle session = open_session();
    EXPECT_TRUE(InternetCloseHandle(session));
    EXPECT_FALSE(InternetCloseHandle(session));
    EXPECT_EQ(connect(session), nullptr);
}

TEST_F(Handles, OfTheWrongKindAreRefused)
{
    const Handle session(open_session());
    const Handle connection(connect(session.get()));
    const Handle request(open_request(connection.get()));
    // Every call here gets a live handle of the wrong kind: a connection needs a session parent, a
    // request needs a connection parent, and send, read and query need a request.
    EXPECT_EQ(connect(connection.get()), nullptr);
    EXPECT_EQ(connect(request.get()), nullptr);
    EXPECT_EQ(open_request(session.get()), nullptr);
    EXPECT_EQ(open_request(request.get()), nullptr);
    EXPECT_FALSE(HttpSendRequestA(connection.get(), nullptr, 0, nullptr, 0));
    char buffer[16];
    // count starts at 7 so the check below shows that a failed read still writes 0 into it.
    std::uint32_t count = 7;
    EXPECT_FALSE(InternetReadFile(session.get(), buffer, sizeof buffer, &count));
    EXPECT_EQ(count, 0u);
    std::uint32_t length = sizeof buffer;
    EXPECT_FALSE(HttpQueryInfoA(connection.get(), HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &length, nullptr));
}

TEST_F(Handles, AreNotMadeForWhatTheLayerCannotDo)
{
    const Handle session(open_session());
    // A user name, a password, or a service other than INTERNET_SERVICE_HTTP each make the
    // connection fail at once, returning null.
    EXPECT_EQ(InternetConnectA(session.get(), "127.0.0.1", 80, "user", "", INTERNET_SERVICE_HTTP, 0, 0), nullptr);
    EXPECT_EQ(InternetConnectA(session.get(), "127.0.0.1", 80, "", "secret", INTERNET_SERVICE_HTTP, 0, 0), nullptr);
    EXPECT_EQ(InternetConnectA(session.get(), "127.0.0.1", 21, "", "", 1, 0, 0), nullptr);
    const Handle connection(connect(session.get()));
    // A method containing a space or CR LF would break the request line, so it is refused; HTTP/2
    // and a non-null accept-types list are refused too.
    EXPECT_EQ(open_request(connection.get(), "GE T"), nullptr);
    EXPECT_EQ(open_request(connection.get(), "GET\r\nX: 1"), nullptr);
    EXPECT_EQ(open_request(connection.get(), "GET", "HTTP/2"), nullptr);
    const char* const accept_types[] = {"text/html", nullptr};
    EXPECT_EQ(HttpOpenRequestA(connection.get(), "GET", "/", "HTTP/1.1", "", accept_types, 0, 0), nullptr);
}

TEST_F(Handles, AnEmptyMethodAndVersionMeanGetOverHttp11)
{
    const Handle session(open_session());
    const Handle connection(connect(session.get()));
    // Empty method and version strings are filled in, as the request line the server records
    // shows.
    const Handle request(open_request(connection.get(), "", ""));
    ASSERT_TRUE(HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0));
    EXPECT_EQ(server.requests().at(0).request_line, "GET / HTTP/1.1");
}

TEST_F(Handles, ReadsBeforeASendOrWithoutACountFail)
{
    const Handle session(open_session());
    const Handle connection(connect(session.get()));
    const Handle request(open_request(connection.get()));
    char buffer[16];
    std::uint32_t count = 7;
    // Reading before any send fails and zeroes count; after the send, a null count or a null
    // buffer still fails, and so does a send with a nonzero last argument.
    EXPECT_FALSE(InternetReadFile(request.get(), buffer, sizeof buffer, &count));
    EXPECT_EQ(count, 0u);
    ASSERT_TRUE(HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0));
    EXPECT_FALSE(InternetReadFile(request.get(), buffer, sizeof buffer, nullptr));
    EXPECT_FALSE(InternetReadFile(request.get(), nullptr, sizeof buffer, &count));
    EXPECT_FALSE(HttpSendRequestA(request.get(), nullptr, 0, nullptr, 5));
}

TEST_F(Handles, ARequestCanBeSentAgain)
{
    const Handle session(open_session());
    const Handle connection(connect(session.get()));
    const Handle request(open_request(connection.get()));
    ASSERT_TRUE(HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0));
    // The second send on the same handle carries an extra header of 11 bytes, the exact length of
    // "X-Second: 1"; the server must then hold two requests, the second with that header.
    ASSERT_TRUE(HttpSendRequestA(request.get(), "X-Second: 1", 11, nullptr, 0));
    char buffer[16];
    std::uint32_t count = 0;
    ASSERT_TRUE(InternetReadFile(request.get(), buffer, sizeof buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "body");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].header("X-Second"), "1");
}

// A server whose "/endless" announces more than it sends and then holds the
// connection, and whose "/" answers "body". Without a switch nothing would
// end a transfer of "/endless" for an hour.
class EndlessTransfer : public ::testing::Test {
protected:
    EndlessTransfer()
    {
        // Content-Length announces 100000 bytes but only "first" is sent, and hold_open keeps the
        // connection up, so the read waits for bytes that never arrive.
        server.respond("/endless", {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nfirst", Ending::hold_open});
        server.respond("/", {http_response("HTTP/1.1 200 OK", {}, "body")});
    }

    static InternetDiagnostics patient()
    {
        InternetDiagnostics diagnostics;
        // An hour-long stall timeout means that, during a test run, only a stop can end the
        // endless read.
        diagnostics.stall_timeout_seconds = 3600;
        return diagnostics;
    }

    // Reads "/endless" on the calling thread until its reads end, fulfilling
    // `first_bytes_read` once the first bytes are in; true when the last read failed.
    bool read_endless(std::promise<void>& first_bytes_read)
    {
        Exchange endless;
        endless.port = server.port();
        endless.path = "/endless";
        const testing::OpenedRequest opened = testing::open_request(endless);
        // The send and the first read go unchecked; the promise is fulfilled after the first read
        // whatever it returned, so the other thread requests the stop only once the transfer is
        // under way.
        HttpSendRequestA(opened.request.get(), nullptr, 0, nullptr, 0);
        char buffer[1024];
        std::uint32_t count = 0;
        InternetReadFile(opened.request.get(), buffer, sizeof buffer, &count);
        first_bytes_read.set_value();
        bool ok = true;
        // Reads go on until one fails or returns zero bytes; ok records which, so a true result
        // means the loop ended on a failure, as a stop should cause.
        while ((ok = InternetReadFile(opened.request.get(), buffer, sizeof buffer, &count)) && count > 0) {
        }
        return !ok;
    }

    Exchange plain_request() const
    {
        Exchange request;
        request.port = server.port();
        return request;
    }

    // The settings are process-wide, so this scope applies to every thread in the test; only the
    // watched stop is per thread.
    const testing::ScopedDiagnostics scoped{patient()};
    TestHttpServer server;
};

using WatchedStop = EndlessTransfer;

// A stop ends the transfers of the threads that watch it, and only theirs:
// the read held by a silent server ends, a later send on that thread fails
// with the cancelled reason, a thread that does not watch it goes on, and
// once the watch ends its own thread sends again.
TEST_F(WatchedStop, EndsOnlyTheWatchingThreadsTransfers)
{
    std::stop_source stop;
    std::promise<void> first_bytes_read;
    // The worker holds WatchStop only inside the inner block; its exchange after the block must
    // succeed, which shows that the destructor restored the earlier token that never stops.
    std::future<std::pair<bool, std::string>> watching = std::async(std::launch::async, [&] {
        bool ended = false;
        {
            const WatchStop watch(stop.get_token());
            ended = read_endless(first_bytes_read);
            // Each check counts only if the previous one held: the read ended on a failure, the
            // reason is ERROR_INTERNET_OPERATION_CANCELLED, and a new exchange under the stop
            // sends nothing.
            ended = ended && GetLastError() == ERROR_INTERNET_OPERATION_CANCELLED;
            ended = ended && !testing::exchange(plain_request()).sent;
        }
        return std::pair{ended, testing::exchange(plain_request()).body};
    });
    // Waiting for the first bytes makes the stop hit a transfer in progress rather than one not
    // yet started.
    first_bytes_read.get_future().wait();
    stop.request_stop();
    // This exchange runs on the main thread while the stop is requested, and it succeeds because
    // this thread watches no stop.
    EXPECT_EQ(testing::exchange(plain_request()).body, "body");
    const auto [ended, body_after_watch] = watching.get();
    EXPECT_TRUE(ended);
    EXPECT_EQ(body_after_watch, "body");
}

// Scopes nest: the inner stop ends the inner scope's transfers, and the
// outer scope's stop is watched again once the inner scope ends.
TEST_F(WatchedStop, NestedScopesWatchTheInnermostStop)
{
    std::stop_source outer;
    std::stop_source inner;
    // The inner stop is requested before either scope opens, so its watch is stopped from the
    // start.
    inner.request_stop();
    const WatchStop watch_outer(outer.get_token());
    {
        const WatchStop watch_inner(inner.get_token());
        EXPECT_TRUE(transfers_stopped());
        EXPECT_FALSE(testing::exchange(plain_request()).sent);
    }
    // Once the inner scope ends, the outer token, which was never stopped, is watched again.
    EXPECT_FALSE(transfers_stopped());
    EXPECT_EQ(testing::exchange(plain_request()).body, "body");
}

TEST(Threads, EachWithItsOwnHandlesGetTheirOwnBodies)
{
    TestHttpServer server;
    // Four threads times five requests give 20 paths, /0 to /19; path i answers 3000 + i copies of
    // 'a' + i % 26, e.g. /7 gives 3007 'h's, so a body delivered to the wrong request differs in
    // both length and letter.
    constexpr int kThreads = 4;
    constexpr int kRequestsEach = 5;
    for (int i = 0; i < kThreads * kRequestsEach; ++i)
        server.respond("/" + std::to_string(i), {http_response("HTTP/1.1 200 OK", {}, std::string(3000 + i, 'a' + i % 26))});
    std::vector<std::future<int>> mismatches;
    for (int t = 0; t < kThreads; ++t) {
        // The server is captured by reference; it outlives the threads because every future is
        // waited on below before the test returns.
        mismatches.push_back(std::async(std::launch::async, [&server, t] {
            int wrong = 0;
            for (int r = 0; r < kRequestsEach; ++r) {
                const int i = t * kRequestsEach + r;
                Exchange request;
                request.port = server.port();
                request.path = "/" + std::to_string(i);
                wrong += testing::exchange(request).body != std::string(3000 + i, 'a' + i % 26);
            }
            return wrong;
        }));
    }
    for (std::future<int>& wrong : mismatches)
        EXPECT_EQ(wrong.get(), 0);
}

// Requests open at once on one thread share the thread's driving of the
// sockets: reading one moves the others along, and each body, and each end,
// reaches the request it belongs to. The second exchange ends while the
// first is being read, which waits for the first body's delayed half.
TEST(Threads, RequestsOpenAtOnceOnOneThreadEachGetTheirOwnBody)
{
    TestHttpServer server;
    const std::string first_half(100000, 'a');
    const std::string second_half(100000, 'b');
    server.respond("/0", {"HTTP/1.1 200 OK\r\nContent-Length: 200000\r\n\r\n" + first_half, Ending::close,
                          {{300, second_half}}});
    // "/1" announces 10 bytes and sends "short" first, then "-tail" after a delay; 5 + 5 makes up
    // the announced 10.
    server.respond("/1", {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", Ending::close, {{100, "-tail"}}});
    server.respond("/2", {http_response("HTTP/1.1 200 OK", {}, std::string(150000, 'c'))});
    const std::vector<std::string> bodies{first_half + second_half, "short-tail", std::string(150000, 'c')};
    std::vector<testing::OpenedRequest> opened;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        Exchange request;
        request.port = server.port();
        request.path = "/" + std::to_string(i);
        opened.push_back(testing::open_request(request));
        // All three requests are sent before any body is read, so their responses are pending on
        // one thread at the same time.
        ASSERT_TRUE(HttpSendRequestA(opened.back().request.get(), nullptr, 0, nullptr, 0));
    }
    // Reading in the order 0, 2, 1 means request 2's large body and request 1's delayed tail
    // arrive while request 0 is being read, and they must be kept for their own requests.
    for (std::size_t i : {0, 2, 1}) {
        std::string received;
        char buffer[1024];
        std::uint32_t count = 0;
        bool ok = true;
        while ((ok = InternetReadFile(opened[i].request.get(), buffer, sizeof buffer, &count)) && count > 0)
            received.append(buffer, count);
        EXPECT_TRUE(ok) << "request " << i;
        EXPECT_EQ(received, bodies[i]) << "request " << i;
    }
}

} // namespace
} // namespace fernwick::platform
