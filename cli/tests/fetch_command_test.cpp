// fernwick-cli fetch against loopback servers: the options reach the
// request engine's arguments, and its results reach the terminal and files.

#include <gtest/gtest.h>

#include "test_support/utf8.h"

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "run_cli.h"
#include "test_support/compression.h"
#include "test_support/forward_proxy.h"
#include "test_support/http_server.h"
#include "test_support/tls_fixtures.h"

namespace fernwick::cli_testing {
namespace {

using testing_support::utf8;

using testing_support::http_response;
using testing_support::RecordedRequest;
using testing_support::TestForwardProxy;
using testing_support::TestHttpServer;

// Reads the whole file in binary mode, so CR LF pairs and zero bytes compare exactly. A file that
// cannot be opened gives an empty string, because the iterator range is then empty.
std::string content_of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FetchCommand : public ::testing::Test {
protected:
    std::string bare(const std::string& path) const { return "127.0.0.1:" + std::to_string(server.port()) + path; }

    // Each test gets its own server, built with the fixture. Tests take its port from
    // server.port() rather than assume one.
    TestHttpServer server;
};

TEST_F(FetchCommand, WritesTheBodyAndTheEngineOutputs)
{
    // The reply sets cookie new=2. The cookies-out file is later expected to list it ahead of the
    // old=1 the request sent.
    server.respond("/p", {http_response("HTTP/1.1 200 OK", {"Set-Cookie: new=2; Path=/"}, "the body")});
    TemporaryFile headers_out("");
    TemporaryFile sent("");
    TemporaryFile cookies_out("");
    // Method "1" is expected to go out as POST, as the request line checked below shows. The
    // address has no scheme, and --print-address echoes the completed one.
    const CliResult result = run_cli({"fetch", "--method", "1", "--data", "k=v", "--header", "X-One: 1", "--header",
                                      "Accept: text/html", "--cookies", "old=1", "--dump-header", headers_out.path(),
                                      "--sent-header", sent.path(), "--cookies-out", cookies_out.path(),
                                      "--print-address", bare("/p?q=1")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "the body");
    const std::string completed = "http://" + bare("/p?q=1");
    // The completed address is the only thing on stderr, one line, so stdout carries the body
    // alone.
    EXPECT_EQ(result.err, completed + "\n");

    // The sent-header block is CRLF-separated with no trailing CRLF. The two --header lines come
    // first in their given order, then a Referer equal to the request address itself,
    // Accept-Language, the form Content-Type that --data brings, and Cookie last.
    const std::string block = "X-One: 1\r\nAccept: text/html\r\nReferer: " + completed +
                              "\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                              "Cookie: old=1";
    EXPECT_EQ(content_of(sent.path()), block);
    // The reply's cookie comes before the sent one, and its Path attribute is dropped.
    EXPECT_EQ(content_of(cookies_out.path()), "new=2; old=1");
    // The dumped headers are the reply's own, including Content-Length 8 for the eight bytes of
    // "the body", and they end with the blank line.
    EXPECT_EQ(content_of(headers_out.path()),
              "HTTP/1.1 200 OK\r\nSet-Cookie: new=2; Path=/\r\nContent-Length: 8\r\n\r\n");

    // The server's log is copied once, so the size check and the indexing read the same list.
    const std::vector<RecordedRequest> received = server.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].request_line, "POST /p?q=1 HTTP/1.1");
    EXPECT_EQ(received[0].header("Cookie"), "old=1");
    EXPECT_EQ(received[0].header("X-One"), "1");
    EXPECT_EQ(received[0].body, "k=v");
}

TEST_F(FetchCommand, OutputFileTakesTheBody)
{
    // The length 16 is needed because the literal holds zero bytes. Built from the pointer alone,
    // the string would stop at the first zero.
    const std::string picture("\x89PNG\r\n\x1A\n\0\0binary", 16);
    server.respond("/pic", {http_response("HTTP/1.1 200 OK", {}, picture)});
    TemporaryFile output("");
    const CliResult result = run_cli({"fetch", "--output", output.path(), server.url("/pic")});
    EXPECT_EQ(result.status, 0) << result.err;
    // With --output, none of the body reaches stdout.
    EXPECT_EQ(result.out, "");
    // A byte-for-byte match shows the CR LF pair, the lone LF and the zero bytes all survive into
    // the file.
    EXPECT_EQ(content_of(output.path()), picture);
}

TEST_F(FetchCommand, TextWritesTheReplyInCodePage936)
{
    // The server sends the UTF-8 bytes of the JSON text.
    server.respond("/u", {http_response("HTTP/1.1 200 OK", {}, utf8(u8"{\"name\":\"哔哩\"}"))});
    const CliResult result = run_cli({"fetch", "--text", server.url("/u")});
    EXPECT_EQ(result.status, 0) << result.err;
    // The expectation is a plain narrow literal, not utf8(...). So --text must re-encode the reply
    // from UTF-8 rather than pass its bytes through.
    EXPECT_EQ(result.out, "{\"name\":\"哔哩\"}") << "narrow literals are code page 936";
}

TEST_F(FetchCommand, CompressedBodiesAreDecoded)
{
    const std::string plain = "the body, spelt out";
    const ByteBuffer plain_bytes(plain.begin(), plain.end());
    // Each encoding gets its own path, so both replies can be registered on one server. The
    // window-bits constant picks gzip framing or raw deflate in the compression helper.
    for (const auto& [encoding, window_bits] : {std::pair{"gzip", testing_support::kGzip},
                                                std::pair{"deflate", testing_support::kRawDeflate}}) {
        const std::string path = std::string("/") + encoding;
        // The compressed bytes may contain zeros, so the string is built from the whole buffer
        // view, not from a C string.
        const std::string compressed(bytes_view(testing_support::compress(plain_bytes, window_bits)));
        server.respond(path, {http_response("HTTP/1.1 200 OK", {std::string("Content-Encoding: ") + encoding},
                                            compressed)});
        const CliResult result = run_cli({"fetch", server.url(path)});
        EXPECT_EQ(result.status, 0) << encoding << ": " << result.err;
        // Stdout must be the original text for both framings, so the CLI decodes the
        // Content-Encoding itself.
        EXPECT_EQ(result.out, plain) << encoding;
    }
}

TEST_F(FetchCommand, CommandLineTextsAreTakenAsUtf8)
{
    server.respond("/p", {http_response("HTTP/1.1 200 OK", {}, "ok")});
    // The argument is passed as UTF-8 bytes, yet the recorded body is compared with a narrow
    // literal. The CLI must therefore convert the command-line text before sending it.
    EXPECT_EQ(run_cli({"fetch", "--method", "1", "--data", utf8(u8"名=值"), server.url("/p")}).out, "ok");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, "名=值");
}

TEST_F(FetchCommand, NoRedirectGivesTheRedirect)
{
    // The Location is relative, "/b", and is resolved against the same server.
    server.respond("/a", {http_response("HTTP/1.1 302 Found", {"Location: /b"}, "moved")});
    server.respond("/b", {http_response("HTTP/1.1 200 OK", {}, "arrived")});
    EXPECT_EQ(run_cli({"fetch", server.url("/a")}).out, "arrived");
    // With --no-redirect, the output is the 302's own body rather than the target's.
    EXPECT_EQ(run_cli({"fetch", "--no-redirect", server.url("/a")}).out, "moved");
}

TEST_F(FetchCommand, ProxyCarriesTheRequest)
{
    TestForwardProxy proxy;
    server.respond("/p", {http_response("HTTP/1.1 200 OK", {}, "proxied")});
    EXPECT_EQ(run_cli({"fetch", "--proxy", "127.0.0.1:" + std::to_string(proxy.port()), server.url("/p")}).out,
              "proxied");
    ASSERT_EQ(proxy.requests().size(), 1u);
    // The proxy sees the absolute URL of the origin server as the request target, the form a
    // forward proxy receives for plain HTTP.
    EXPECT_EQ(proxy.requests()[0].target(), server.url("/p"));
}

TEST_F(FetchCommand, DiagnosticOptionsReachFixedHostsOverHttps)
{
    TestHttpServer tls_server(TestHttpServer::Security::tls);
    tls_server.respond("/x", {http_response("HTTP/1.1 200 OK", {}, "secure")});
    // The rule maps example.test:443 onto the TLS server's loopback port. The name need not
    // resolve, while the request still addresses example.test.
    const std::string rule = "example.test:443:127.0.0.1:" + std::to_string(tls_server.port());
    EXPECT_EQ(run_cli({"fetch", "--connect-to", rule, "--cacert", testing_support::test_ca_file(),
                       "https://example.test/x"})
                  .out,
              "secure");
    // Without the test authority the TLS check fails. As with any failed exchange, stdout stays
    // empty.
    EXPECT_EQ(run_cli({"fetch", "--connect-to", rule, "https://example.test/x"}).out, "")
        << "the test authority is not trusted without --cacert";
}

TEST_F(FetchCommand, FailedExchangeStillSucceeds)
{
    // Port 0 cannot be connected to, yet the status is 0. A failed exchange gives empty output
    // rather than an error status, and only the completed address reaches stderr.
    const CliResult result = run_cli({"fetch", "--print-address", "127.0.0.1:0/x"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "http://127.0.0.1:0/x\n");
}

// The name serves both to print a case and as the suffix of its generated test name. It must
// therefore be unique and made only of letters, digits and underscores.
struct UsageCase {
    std::string name;
    std::vector<std::string> arguments;
};

// Lets GoogleTest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.name;
}

// Gives each generated test its suffix, e.g.
// Arguments/FetchUsage.IsRefusedWithTheUsageText/no_address.
std::string case_name(const ::testing::TestParamInfo<UsageCase>& info)
{
    return info.param.name;
}

class FetchUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(FetchUsage, IsRefusedWithTheUsageText)
{
    // Cases list only what follows "fetch", so the command word is prepended here.
    std::vector<std::string> arguments{"fetch"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const CliResult result = run_cli(arguments);
    // Status 2 marks a usage error, unlike the 0 of a failed exchange.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("fernwick-cli fetch [--method N]"), std::string::npos) << result.err;
}

// The cases cover a missing or second address, an unknown option, a method that is no number or
// exceeds int, and an option at the end lacking its value.
INSTANTIATE_TEST_SUITE_P(Arguments, FetchUsage, ::testing::Values(
    UsageCase{"no_address", {}},
    UsageCase{"two_addresses", {"a", "b"}},
    UsageCase{"unknown_option", {"--verbose", "a"}},
    UsageCase{"method_not_a_number", {"--method", "post", "a"}},
    UsageCase{"method_beyond_int", {"--method", "99999999999", "a"}},
    UsageCase{"header_without_value", {"a", "--header"}},
    UsageCase{"connect_to_without_value", {"a", "--connect-to"}}),
    case_name);

} // namespace
} // namespace fernwick::cli_testing
