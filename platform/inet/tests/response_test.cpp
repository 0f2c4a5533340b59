// What the caller gets back: the body in reads of at most 1024 bytes, the raw
// header block of the final response, and clean failures from broken servers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <ostream>
#include <string>

#include "exchange.h"
#include "test_support/http_server.h"
#include "test_support/printing.h"

namespace fernwick::platform {
namespace {

using testing::Exchange;
using testing::Outcome;
using testing_support::Ending;
using testing_support::http_response;
using testing_support::ScriptedResponse;
using testing_support::TestHttpServer;

// Builds a letter pattern that shifts every 13 bytes, e.g. index 1 gives 'h' and index 13 gives
// (91 + 1) % 26 = 14, an 'o'; a piece of the body that is misplaced or repeated therefore shows as
// a mismatch.
std::string sample_body(std::size_t size)
{
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
    return body;
}

Outcome fetch(const TestHttpServer& server, const std::string& path, std::uint32_t read_size = 1024)
{
    Exchange request;
    request.port = server.port();
    request.path = path;
    // read_size is the buffer length passed to each read; the layer returns at most 1024 bytes per
    // read even when more is asked for.
    request.read_size = read_size;
    return testing::exchange(request);
}

struct HeadCase {
    std::string name;
    std::string response;
    std::string expected_head;
    std::string expected_body;
};

void PrintTo(const HeadCase& c, std::ostream* os)
{
    *os << c.name << ": " << testing_support::escaped(c.response);
}

class RawHeaderBlock : public ::testing::TestWithParam<HeadCase> {
protected:
    TestHttpServer server;
};

// The head must come back exactly as received, in the server's spelling and order, except that
// line endings become CR LF and any interim 1xx head is dropped.
TEST_P(RawHeaderBlock, IsTheFinalResponseHeadAsReceived)
{
    server.respond("/reply", {GetParam().response});
    const Outcome outcome = fetch(server, "/reply");
    EXPECT_TRUE(outcome.sent);
    EXPECT_FALSE(outcome.last_read_failed);
    ASSERT_TRUE(outcome.head_queried);
    EXPECT_EQ(outcome.head, GetParam().expected_head);
    EXPECT_EQ(outcome.body, GetParam().expected_body);
}

INSTANTIATE_TEST_SUITE_P(Responses, RawHeaderBlock, ::testing::Values(
    HeadCase{"cookies_in_any_spelling",
             "HTTP/1.1 200 OK\r\nSet-Cookie:a=1\r\nset-cookie: b=2; Path=/\r\nContent-Length: 5\r\n\r\nhello",
             "HTTP/1.1 200 OK\r\nSet-Cookie:a=1\r\nset-cookie: b=2; Path=/\r\nContent-Length: 5\r\n\r\n", "hello"},
    HeadCase{"bare_line_feeds_become_crlf", "HTTP/1.1 200 OK\nX-A: 1\nContent-Length: 2\n\nok",
             "HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Length: 2\r\n\r\n", "ok"},
    HeadCase{"informational_response_is_skipped",
             "HTTP/1.1 100 Continue\r\nX-Early: 1\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
             "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n", "ok"},
    HeadCase{"error_status_keeps_its_body", "HTTP/1.1 404 Not Found\r\nContent-Length: 7\r\n\r\nmissing",
             "HTTP/1.1 404 Not Found\r\nContent-Length: 7\r\n\r\n", "missing"},
    HeadCase{"server_error_keeps_its_body", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops",
             "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\n", "oops"},
    HeadCase{"encoded_body_is_not_decoded",
             "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\n\x1f\x8b\x08\x08",
             "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\n", "\x1f\x8b\x08\x08"},
    HeadCase{"chunked_body_is_joined",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "abcde"},
    HeadCase{"body_until_close", "HTTP/1.0 200 OK\r\nX-B: 2\r\n\r\nto the end",
             "HTTP/1.0 200 OK\r\nX-B: 2\r\n\r\n", "to the end"},
    HeadCase{"no_content", "HTTP/1.1 204 No Content\r\n\r\n", "HTTP/1.1 204 No Content\r\n\r\n", ""}),
    testing::case_name<HeadCase>);

struct ReadCase {
    std::size_t body_size;
    std::uint32_t read_size;
    // largest_read is the biggest count any single read returns: the least of read_size, 1024 and
    // the body size, e.g. a 1000-byte body read 1024 at a time gives 1000.
    std::uint32_t largest_read;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.body_size << " bytes read " << c.read_size << " at a time";
}

class BodyReads : public ::testing::TestWithParam<ReadCase> {
protected:
    TestHttpServer server;
};

TEST_P(BodyReads, GiveEveryByteInPiecesOfAtMost1024)
{
    const std::string body = sample_body(GetParam().body_size);
    server.respond("/body", {http_response("HTTP/1.1 200 OK", {}, body)});
    const Outcome outcome = fetch(server, "/body", GetParam().read_size);
    EXPECT_FALSE(outcome.last_read_failed);
    EXPECT_TRUE(outcome.body == body);
    ASSERT_FALSE(outcome.read_sizes.empty());
    // Only the largest read is checked, so reads shorter than the maximum along the way are
    // allowed.
    EXPECT_EQ(*std::max_element(outcome.read_sizes.begin(), outcome.read_sizes.end()), GetParam().largest_read);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BodyReads, ::testing::Values(
    ReadCase{5000, 1024, 1024},
    ReadCase{5000, 4096, 1024},
    ReadCase{5000, 10, 10},
    ReadCase{1000, 1024, 1000},
    // Far more than the layer's buffer, so the transfer pauses and resumes many times.
    ReadCase{3u << 20, 1024, 1024}));

TEST(EmptyBody, EndsAtTheFirstRead)
{
    TestHttpServer server;
    server.respond("/empty", {http_response("HTTP/1.1 200 OK", {}, "")});
    const Outcome outcome = fetch(server, "/empty");
    EXPECT_TRUE(outcome.sent);
    // read_sizes stays empty, so the very first read already reports the end, and that end is not
    // a failure.
    EXPECT_TRUE(outcome.read_sizes.empty());
    EXPECT_FALSE(outcome.last_read_failed);
}

TEST(HeadRequest, ReadsNoBodyThoughALengthIsAnnounced)
{
    TestHttpServer server;
    server.respond("/", {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"});
    Exchange request;
    request.port = server.port();
    request.method = "HEAD";
    // A HEAD response carries no body whatever its Content-Length says, so the exchange must not
    // wait for the 1000 announced bytes.
    const Outcome outcome = testing::exchange(request);
    EXPECT_TRUE(outcome.sent);
    EXPECT_TRUE(outcome.body.empty());
    EXPECT_FALSE(outcome.last_read_failed);
    EXPECT_EQ(outcome.head, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
}

// The query with a buffer of a given length, on a request whose response head is known.
class HeaderQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.respond("/", {kResponse});
        Exchange exchange;
        exchange.port = server.port();
        opened = testing::open_request(exchange);
        request = opened.request.get();
    }

    static constexpr char kHead[] = "HTTP/1.1 200 OK\r\nX-Size: exact\r\nContent-Length: 2\r\n\r\n";
    // kHeadLength leaves out the array's trailing null; the query needs one byte more for the
    // terminator it writes.
    static constexpr std::uint32_t kHeadLength = sizeof kHead - 1;
    const std::string kResponse = std::string(kHead) + "ok";

    TestHttpServer server;
    testing::OpenedRequest opened;
    InternetHandle request = nullptr;
};

TEST_F(HeaderQuery, FitsExactlyWithItsTerminator)
{
    ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    // A buffer of kHeadLength + 1 holds the head plus its null, and length comes back as the
    // head's length without the null.
    char buffer[kHeadLength + 1];
    std::uint32_t length = sizeof buffer;
    ASSERT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &length, nullptr));
    EXPECT_EQ(length, kHeadLength);
    EXPECT_STREQ(buffer, kHead);
}

TEST_F(HeaderQuery, OneByteShortFailsAndLeavesTheBufferUntouched)
{
    ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    char buffer[kHeadLength];
    std::memset(buffer, ' ', sizeof buffer);
    std::uint32_t length = sizeof buffer;
    EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &length, nullptr));
    // On failure, length reports the size needed with the terminator included, and nothing is
    // written into the buffer.
    EXPECT_EQ(length, kHeadLength + 1);
    EXPECT_TRUE(std::all_of(buffer, buffer + sizeof buffer, [](char c) { return c == ' '; }));
}

TEST_F(HeaderQuery, OtherLevelsIndexesAndUnsentRequestsFail)
{
    char buffer[256];
    std::uint32_t length = sizeof buffer;
    // This first query fails because nothing has been sent; after the send, another info level, a
    // non-null index and a null length each fail, while the plain query then succeeds.
    EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &length, nullptr));
    ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    EXPECT_FALSE(HttpQueryInfoA(request, 21, buffer, &length, nullptr));
    std::uint32_t index = 0;
    EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &length, &index));
    EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer, nullptr, nullptr));
    EXPECT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &length, nullptr));
}

struct NumberCase {
    std::string name;
    std::vector<std::string> header_lines;
    std::optional<std::uint32_t> retry_after; // nothing: the query fails
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.name;
}

class NumberQuery : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberQuery, GivesTheStatusAndTheSecondsOfRetryAfter)
{
    TestHttpServer server;
    server.respond("/busy", {http_response("HTTP/1.1 503 Service Unavailable", GetParam().header_lines, "later")});
    Exchange exchange;
    exchange.port = server.port();
    exchange.path = "/busy";
    const testing::OpenedRequest opened = testing::open_request(exchange);
    InternetHandle request = opened.request.get();
    std::uint32_t number = 0;
    // HTTP_QUERY_FLAG_NUMBER makes the query write a 32-bit number, so the buffer is number itself
    // and length is its four bytes.
    std::uint32_t length = sizeof number;
    const std::uint32_t status_query = HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER;
    const std::uint32_t retry_query = HTTP_QUERY_RETRY_AFTER | HTTP_QUERY_FLAG_NUMBER;
    EXPECT_FALSE(HttpQueryInfoA(request, status_query, reinterpret_cast<char*>(&number), &length, nullptr)) << "unsent";
    ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));

    ASSERT_TRUE(HttpQueryInfoA(request, status_query, reinterpret_cast<char*>(&number), &length, nullptr));
    EXPECT_EQ(number, 503u);
    EXPECT_EQ(length, 4u);
    number = 0;
    // The same length is used for Retry-After, which must be parsed despite header-name case and
    // surrounding spaces, and must fail for a date or a missing header.
    EXPECT_EQ(HttpQueryInfoA(request, retry_query, reinterpret_cast<char*>(&number), &length, nullptr),
              GetParam().retry_after.has_value());
    EXPECT_EQ(number, GetParam().retry_after.value_or(0));
    // A three-byte buffer is too small for the number; the query fails and reports 4 as the size
    // needed.
    std::uint32_t too_short = 3;
    EXPECT_FALSE(HttpQueryInfoA(request, status_query, reinterpret_cast<char*>(&number), &too_short, nullptr));
    EXPECT_EQ(too_short, 4u);
}

INSTANTIATE_TEST_SUITE_P(Headers, NumberQuery, ::testing::Values(
    NumberCase{"seconds", {"Retry-After: 7"}, 7},
    NumberCase{"any_case_and_spaces", {"retry-after:   12  "}, 12},
    NumberCase{"a_date", {"Retry-After: Fri, 31 Dec 1999 23:59:59 GMT"}, std::nullopt},
    NumberCase{"none", {}, std::nullopt}),
    testing::case_name<NumberCase>);

TEST(LongHeaderBlock, DoesNotFitTheEnginesBufferOf5000)
{
    TestHttpServer server;
    // The X-Long line alone exceeds 6000 bytes, so the 5000-byte buffer must fail, stay all
    // spaces, and get back a length above 6000.
    server.respond("/long", {http_response("HTTP/1.1 200 OK", {"X-Long: " + std::string(6000, 'v')}, "ok")});
    Exchange exchange;
    exchange.port = server.port();
    exchange.path = "/long";
    const testing::OpenedRequest opened = testing::open_request(exchange);
    InternetHandle request = opened.request.get();
    ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    std::string buffer(5000, ' ');
    std::uint32_t length = 5000;
    EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr));
    EXPECT_EQ(buffer, std::string(5000, ' '));
    EXPECT_GT(length, 6000u);
}

// Servers that break off, talk nonsense or fall silent: the exchange fails
// cleanly, keeping whatever body bytes had arrived.
struct BrokenCase {
    std::string name;
    ScriptedResponse response;
    // sent is whether the exchange got a complete head, and body holds the bytes that arrived
    // before the failure.
    bool sent;
    std::string body;
};

void PrintTo(const BrokenCase& c, std::ostream* os)
{
    *os << c.name; // the responses run to a mebibyte
}

class BrokenServer : public ::testing::TestWithParam<BrokenCase> {
protected:
    static InternetDiagnostics short_stall()
    {
        InternetDiagnostics diagnostics;
        // A one-second stall timeout ends the hold_open cases quickly.
        diagnostics.stall_timeout_seconds = 1;
        return diagnostics;
    }
    testing::ScopedDiagnostics diagnostics{short_stall()};
    TestHttpServer server;
};

TEST_P(BrokenServer, FailsTheExchangeCleanly)
{
    server.respond("/broken", GetParam().response);
    const Outcome outcome = fetch(server, "/broken");
    EXPECT_TRUE(outcome.connected);
    EXPECT_EQ(outcome.sent, GetParam().sent);
    EXPECT_EQ(outcome.body, GetParam().body);
    EXPECT_TRUE(outcome.last_read_failed);
    // The head can be queried exactly when the exchange got as far as sent.
    EXPECT_EQ(outcome.head_queried, GetParam().sent);
}

// Announces 1000 body bytes; the cases that send only ten digits after it leave the body cut
// short.
const std::string kCutHead = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n";

// A head of more than a mebibyte in lines of a kilobyte each.
std::string endless_head()
{
    std::string head = "HTTP/1.1 200 OK\r\n";
    // 1100 lines of 1000 'f's plus their names come to more than 1100000 bytes, beyond the 1048576
    // of a mebibyte, so the head is refused before it ends.
    for (int line = 0; line < 1100; ++line)
        head += "X-Filler-" + std::to_string(line) + ": " + std::string(1000, 'f') + "\r\n";
    return head + "Content-Length: 2\r\n\r\nok";
}

// In chunks_cut_short, a 5-byte chunk "abcde" is followed by a 9-byte chunk of which only "fg"
// arrives, giving "abcdefg".
INSTANTIATE_TEST_SUITE_P(Servers, BrokenServer, ::testing::Values(
    BrokenCase{"garbage_instead_of_http", {"garbage\r\n\r\nmore garbage"}, false, ""},
    BrokenCase{"closed_without_a_byte", {""}, false, ""},
    BrokenCase{"head_cut_short", {"HTTP/1.1 200 OK\r\nContent-Le"}, false, ""},
    BrokenCase{"body_cut_short", {kCutHead + "0123456789"}, true, "0123456789"},
    BrokenCase{"chunks_cut_short", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n9\r\nfg"},
               true, "abcdefg"},
    BrokenCase{"silent_after_part_of_the_body", {kCutHead + "0123456789", Ending::hold_open}, true, "0123456789"},
    BrokenCase{"silent_before_the_head", {"", Ending::hold_open}, false, ""},
    BrokenCase{"silent_within_the_head", {"HTTP/1.1 200 OK\r\n", Ending::hold_open}, false, ""},
    BrokenCase{"head_beyond_a_mebibyte", {endless_head()}, false, ""}),
    testing::case_name<BrokenCase>);

TEST(ResetConnection, EndsTheExchangeWithAFailure)
{
    TestHttpServer server;
    server.respond("/reset", {kCutHead + "0123456789", Ending::reset});
    const Outcome outcome = fetch(server, "/reset");
    // The reset may overtake the bytes sent before it, so how far the exchange got varies; its failure does not.
    EXPECT_TRUE(!outcome.sent || outcome.last_read_failed);
    // The body must be some prefix of the ten digits, from none to all, depending on how much
    // arrived before the reset.
    EXPECT_EQ(outcome.body, std::string("0123456789").substr(0, outcome.body.size()));
}

} // namespace
} // namespace fernwick::platform
