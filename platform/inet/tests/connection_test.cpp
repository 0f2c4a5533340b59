// Reaching the server: TLS trust and names, addresses that lead nowhere, and
// the connect timeout.

#include <gtest/gtest.h>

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
using testing::ScopedDiagnostics;
using testing_support::Ending;
using testing_support::http_response;
using testing_support::TestHttpServer;

// Each test gets its own TLS test server whose "/" answers "secret", so receiving "secret" shows
// that both the handshake and the request went through.
class SecureServer : public ::testing::Test {
protected:
    SecureServer() { server.respond("/", {http_response("HTTP/1.1 200 OK", {}, "secret")}); }

    // An HTTPS request for `host` on port 443, which the diagnostics send to the test server.
    Outcome fetch_as(const std::string& host, bool trust_test_authority = true)
    {
        // Starting from the trusting diagnostics keeps the extra authority, so only the host name
        // decides whether the certificate matches; passing false starts from default diagnostics
        // instead.
        InternetDiagnostics diagnostics =
            trust_test_authority ? ScopedDiagnostics::trusting_test_authority() : InternetDiagnostics{};
        diagnostics.connect_to = {host + ":443:127.0.0.1:" + std::to_string(server.port())};
        // The scope must stay alive across the exchange below, because each transfer starts from
        // the settings current when it runs.
        const ScopedDiagnostics scoped(diagnostics);
        Exchange request;
        request.host = host;
        request.port = 443;
        request.flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_SECURE;
        return testing::exchange(request);
    }

    TestHttpServer server{TestHttpServer::Security::tls};
};

TEST_F(SecureServer, IsTrustedThroughTheExtraAuthority)
{
    // Only the default-constructed scope is set up here, so the body arriving shows that this
    // scope alone lets the test server's certificate be trusted.
    const ScopedDiagnostics diagnostics;
    Exchange request;
    request.port = server.port();
    request.flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_SECURE;
    EXPECT_EQ(testing::exchange(request).body, "secret");
}

TEST_F(SecureServer, AnswersForTheServiceNamesItsCertificateCarries)
{
    for (const std::string host :
         {"api.bilibili.com", "api.vc.bilibili.com", "www.bilibili.com", "i0.hdslb.com", "example.test"}) {
        // All names are checked against the same server, and the Host header it records must equal
        // each name, so the connect_to mapping changes only where the socket goes.
        EXPECT_EQ(fetch_as(host).body, "secret") << host;
        EXPECT_EQ(server.requests().back().header("Host"), host);
    }
}

TEST_F(SecureServer, FailsForANameItsCertificateDoesNotCarry)
{
    // A name outside the certificate fails during the handshake: nothing is sent, the server
    // records no request, and the last read is marked failed.
    const Outcome outcome = fetch_as("space.bilibili.com");
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(outcome.last_read_failed);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SecureServer, FailsWhenItsAuthorityIsNotTrusted)
{
    // Without the extra authority, even a name the certificate carries fails before any request
    // reaches the server.
    const Outcome outcome = fetch_as("api.bilibili.com", false);
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SecureServer, FailsForPlainHttp)
{
    Exchange request;
    request.port = server.port();
    // A plain request to a TLS port gets no usable HTTP response, so the exchange never counts as
    // sent.
    EXPECT_FALSE(testing::exchange(request).sent);
}

TEST(ConnectTimeout, EndsAHandshakeThatNeverCompletes)
{
    // An HTTPS request to a plain server: the server waits for a request line
    // that the TLS client never sends, and the client for a handshake.
    TestHttpServer server;
    InternetDiagnostics diagnostics = ScopedDiagnostics::trusting_test_authority();
    // One second is also the lowest connect timeout the settings keep, because
    // set_internet_diagnostics raises anything below 1 to 1.
    diagnostics.connect_timeout_seconds = 1;
    diagnostics.stall_timeout_seconds = 3600; // only the connect timeout can end it
    const ScopedDiagnostics scoped(diagnostics);
    Exchange request;
    request.port = server.port();
    request.flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_SECURE;
    const Outcome outcome = testing::exchange(request);
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(outcome.last_read_failed);
}

// connects is what the outcome's connected flag must be: false for the out-of-range ports and the
// empty host, true for hosts that get past that stage and still reach no server.
struct AddressCase {
    std::string name;
    std::string host;
    std::optional<int> port; // none: the port of a running test server
    bool connects;
};

void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << c.name << ": " << testing_support::escaped(c.host) << " port "
        << (c.port ? std::to_string(*c.port) : "of the test server");
}

class UnusableAddress : public ::testing::TestWithParam<AddressCase> {
protected:
    // Five seconds bound both timeouts, so any case that would otherwise hang ends within seconds.
    static InternetDiagnostics short_timeouts()
    {
        InternetDiagnostics diagnostics;
        diagnostics.connect_timeout_seconds = 5;
        diagnostics.stall_timeout_seconds = 5;
        return diagnostics;
    }
    // Declared before the server, the scope is in place before the server starts and is destroyed
    // only after the server is gone.
    ScopedDiagnostics diagnostics{short_timeouts()};
    TestHttpServer server;
};

TEST_P(UnusableAddress, FailsCleanlyWithoutReachingTheServer)
{
    const AddressCase& c = GetParam();
    Exchange request;
    request.host = c.host;
    // Cases without a port aim at the live server, so the malformed hosts are tried against a port
    // that would answer, and the server must still record no request.
    request.port = c.port.value_or(server.port());
    const Outcome outcome = testing::exchange(request);
    EXPECT_EQ(outcome.connected, c.connects);
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(outcome.body.empty());
    EXPECT_TRUE(server.requests().empty());
}

// 65536 + 80 is a port that truncation to 16 bits would turn into 80; it, zero and -80 must all be
// refused rather than connected to.
INSTANTIATE_TEST_SUITE_P(Addresses, UnusableAddress, ::testing::Values(
    AddressCase{"port_zero", "127.0.0.1", 0, false},
    AddressCase{"port_above_65535", "127.0.0.1", 65536 + 80, false},
    AddressCase{"negative_port", "127.0.0.1", -80, false},
    AddressCase{"empty_host", "", 80, false},
    AddressCase{"unresolvable_name", "nonexistent.invalid", 80, true},
    AddressCase{"query_glued_to_the_host", "127.0.0.1?x=1", std::nullopt, true},
    AddressCase{"user_part_in_the_host", "evil@127.0.0.1", std::nullopt, true},
    AddressCase{"path_in_the_host", "127.0.0.1/x", std::nullopt, true},
    AddressCase{"space_in_the_host", "127.0.0.1 x", std::nullopt, true}),
    testing::case_name<AddressCase>);

TEST(ClosedPort, RefusesTheConnection)
{
    int port = 0;
    {
        const TestHttpServer gone;
        // The server is destroyed at the end of this block, so the request targets a port that has
        // just stopped listening.
        port = gone.port();
    }
    Exchange request;
    request.port = port;
    const Outcome outcome = testing::exchange(request);
    // connected stays true even for a refused connection; the failure shows only in sent and
    // last_read_failed.
    EXPECT_TRUE(outcome.connected);
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(outcome.last_read_failed);
}

} // namespace
} // namespace fernwick::platform
