// The scripted servers seen from a raw socket client: what they record and what they send.

#include "test_support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "test_support/forward_proxy.h"

namespace fernwick::testing_support {
namespace {

// A socket connected to the port on 127.0.0.1; -1 when the connection fails.
int connected_socket(int port)
{
    // Makes a blocking client socket. If socket() itself fails, its -1 is returned as it is.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends `request` on a fresh connection and returns everything received until the server closes.
std::string converse(int port, const std::string& request)
{
    const int fd = connected_socket(port);
    std::string reply;
    // MSG_NOSIGNAL turns a write to a socket the server already closed into a failed send instead
    // of SIGPIPE.
    if (fd >= 0 && send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        ssize_t count;
        // Reading stops only when recv returns 0 or an error, so this suits only responses whose
        // ending closes the connection.
        while ((count = recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, static_cast<std::size_t>(count));
    }
    close(fd);
    return reply;
}

TEST(TestHttpServer, RecordsRequestsExactlyAsTheyArrived)
{
    TestHttpServer server;
    server.respond("/a", {http_response("HTTP/1.1 200 OK", {"set-cookie:x=1"}, "hi")});
    const std::string reply = converse(
        server.port(), "POST /a?q=1 HTTP/1.1\r\nhost:h\r\nX-Space:  two \r\ncontent-length: 4\r\n\r\nbody");
    // http_response put Content-Length after the given header, which passes through byte for byte.
    EXPECT_EQ(reply, "HTTP/1.1 200 OK\r\nset-cookie:x=1\r\nContent-Length: 2\r\n\r\nhi");
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request_line, "POST /a?q=1 HTTP/1.1");
    // Header lines are recorded exactly as sent, with their spacing and letter case.
    EXPECT_EQ(requests[0].header_lines, (std::vector<std::string>{"host:h", "X-Space:  two ", "content-length: 4"}));
    EXPECT_EQ(requests[0].body, "body");
    EXPECT_EQ(requests[0].method(), "POST");
    EXPECT_EQ(requests[0].target(), "/a?q=1");
    EXPECT_EQ(requests[0].path(), "/a");
    // The lookup ignores the header name's case and drops the leading spaces of the value, but
    // keeps the trailing space.
    EXPECT_EQ(requests[0].header("X-SPACE"), "two ");
    EXPECT_FALSE(requests[0].header("Cookie"));
}

TEST(TestHttpServer, AnswersUnknownPathsWith404)
{
    TestHttpServer server;
    // This is the kNotFound response.
    EXPECT_EQ(converse(server.port(), "GET /nowhere HTTP/1.1\r\n\r\n"),
              "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
}

TEST(TestHttpServer, KeepsAConnectionForTheNextRequestWhenTold)
{
    TestHttpServer server;
    server.respond("/first", {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1", Ending::keep_alive});
    server.respond("/second", {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n2"});
    // Both requests go out in a single send. The server finds the second one among the bytes left
    // over after the first.
    const std::string reply = converse(server.port(), "GET /first HTTP/1.1\r\n\r\nGET /second HTTP/1.1\r\n\r\n");
    EXPECT_EQ(reply, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n2");
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].connection, 1);
    EXPECT_EQ(requests[1].connection, 1);
    // The first response keeps the connection open and the second closes it, so both requests are
    // counted on connection 1.
    EXPECT_EQ(server.connection_count(), 1);
}

TEST(TestHttpServer, AnswersAWholeTargetBeforeItsPathAndResponsesInTurn)
{
    TestHttpServer server;
    const auto ok = [](const std::string& body) {
        return ScriptedResponse{"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n" + body};
    };
    server.respond_in_turn("/list", {ok("a"), ok("b")});
    server.respond("/list?page=2", ok("2"));
    std::string bodies;
    // Traced: "/list?page=1" has no exact script, so its path answers "a". "/list?page=2" matches
    // exactly and answers "2". "/list" answers "b". "/list?page=3" falls back to the path again
    // and gets "b" a second time, because the last response stays. back() takes the one-byte body.
    for (const char* target : {"/list?page=1", "/list?page=2", "/list", "/list?page=3"})
        bodies += converse(server.port(), "GET " + std::string(target) + " HTTP/1.1\r\n\r\n").back();
    EXPECT_EQ(bodies, "a2bb");
}

TEST(TestHttpServer, StopsWhileAConnectionIsHeldOpen)
{
    auto server = std::make_unique<TestHttpServer>();
    // After sending, the server drains the connection and waits for the client to close or for the
    // server to stop.
    server->respond("/hold", {"HTTP/1.1 200 OK\r\n", Ending::hold_open});
    const int fd = connected_socket(server->port());
    ASSERT_GE(fd, 0);
    const std::string request = "GET /hold HTTP/1.1\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[64];
    EXPECT_GT(recv(fd, buffer, sizeof buffer, 0), 0);
    server.reset(); // must return although the client never leaves
    // A return of 0 shows the server closed the connection in an orderly way once it was stopped.
    EXPECT_EQ(recv(fd, buffer, sizeof buffer, 0), 0);
    close(fd);
}

TEST(TestHttpServer, SendsDelayedPiecesInTurnBeforeTheEnding)
{
    TestHttpServer server;
    // Each piece follows a 20 ms pause, and the pieces join into a complete response.
    server.respond("/slow", {"HTTP/1.1 200 OK\r\n", Ending::close, {{20, "Content-Length: 2\r\n"}, {20, "\r\nok"}}});
    EXPECT_EQ(converse(server.port(), "GET /slow HTTP/1.1\r\n\r\n"), "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
}

TEST(TestHttpServer, StopsDuringADelayWithoutSendingTheRest)
{
    auto server = std::make_unique<TestHttpServer>();
    // The delay is an hour, so the test only returns in time if pause() ends on stop.
    server->respond("/stall", {"HTTP/1.1 200 OK\r\n", Ending::close, {{60 * 60 * 1000, "never sent"}}});
    const int fd = connected_socket(server->port());
    ASSERT_GE(fd, 0);
    const std::string request = "GET /stall HTTP/1.1\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[64];
    EXPECT_GT(recv(fd, buffer, sizeof buffer, 0), 0);
    server.reset(); // must return long before the delay is over
    EXPECT_EQ(recv(fd, buffer, sizeof buffer, 0), 0);
    close(fd);
}

// Sends a request for `path` on a fresh connection and gives the socket.
int sent_request(int port, const std::string& path)
{
    const int fd = connected_socket(port);
    const std::string request = "GET " + path + " HTTP/1.1\r\n\r\n";
    // The result of the send is not checked; the caller gets the socket in any case.
    if (fd >= 0)
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    return fd;
}

TEST(TestHttpServer, LetsAHeldResponseOutOnlyAfterItsReleases)
{
    TestHttpServer server;
    server.respond("/first", {.bytes = "first", .after_releases = 1});
    server.respond("/second", {.bytes = "second", .after_releases = 2});
    const int first = sent_request(server.port(), "/first");
    const int second = sent_request(server.port(), "/second");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // Waits until both requests are recorded, so both responses are held in begin_answer() when
    // the first release comes.
    while (server.requests().size() < 2)
        std::this_thread::yield();

    server.release();
    char buffer[64];
    // The 5 bytes are "first". With one release in total, only after_releases = 1 is met.
    EXPECT_EQ(recv(first, buffer, sizeof buffer, 0), 5);
    // MSG_DONTWAIT makes recv return -1 at once when nothing has arrived, instead of blocking.
    EXPECT_EQ(recv(second, buffer, sizeof buffer, MSG_DONTWAIT), -1) << "one release lets out only the first";
    server.release();
    // The 6 bytes are "second", now that two releases have been counted.
    EXPECT_EQ(recv(second, buffer, sizeof buffer, 0), 6);
    close(first);
    close(second);
}

TEST(TestHttpServer, StopsWhileAResponseAwaitsItsRelease)
{
    auto server = std::make_unique<TestHttpServer>();
    server->respond("/held", {.bytes = "HTTP/1.1 200 OK\r\n", .after_releases = 1});
    const int fd = sent_request(server->port(), "/held");
    ASSERT_GE(fd, 0);
    while (server->requests().empty())
        std::this_thread::yield();
    // The destructor sets stopping, which ends the unbounded wait for releases.
    server.reset(); // must return although the response was never released
    close(fd);
}

TEST(TestForwardProxy, PassesTheRequestOnInOriginForm)
{
    TestHttpServer origin;
    origin.respond("/page", {http_response("HTTP/1.1 200 OK", {}, "page")});
    TestForwardProxy proxy;
    // The request target is the origin's absolute loopback URL, which is the form a forward proxy
    // receives.
    const std::string reply = converse(proxy.port(), "GET " + origin.url("/page?x") +
                                                         " HTTP/1.1\r\nHost: o\r\nProxy-Connection: Keep-Alive\r\n\r\n");
    EXPECT_EQ(reply, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\npage");
    ASSERT_EQ(proxy.requests().size(), 1u);
    // The proxy records the request as it arrived, including its own proxy headers.
    EXPECT_EQ(proxy.requests()[0].header("Proxy-Connection"), "Keep-Alive");
    ASSERT_EQ(origin.requests().size(), 1u);
    // The origin gets the path with its query as target, and Proxy-Connection has been removed.
    EXPECT_EQ(origin.requests()[0].request_line, "GET /page?x HTTP/1.1");
    EXPECT_EQ(origin.requests()[0].header_lines, std::vector<std::string>{"Host: o"});
}

TEST(TestForwardProxy, RefusesOriginsOffThisMachine)
{
    TestForwardProxy proxy;
    EXPECT_EQ(converse(proxy.port(), "GET http://example.test/ HTTP/1.1\r\n\r\n"),
              "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
}

} // namespace
} // namespace fernwick::testing_support
