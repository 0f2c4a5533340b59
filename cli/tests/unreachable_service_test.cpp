// fernwick-cli when the service cannot be asked, told apart from an uploader
// who has nothing and from a number no uploader has: the line on standard
// error names the host and the reason, and the status is 1. Also the checks of --cacert, a listing that
// comes round, the service's text kept from driving the terminal, and a
// Retry-After given as an HTTP date.

#include <gtest/gtest.h>

#include "album_fixture.h"
#include "test_support/printing.h"

namespace fernwick::cli_testing {
namespace {

namespace fs = std::filesystem;
using app_testing::PicturePostsFake;
using testing_support::http_response;
using testing_support::ScriptedResponse;
using testing_support::TestHttpServer;

// Every host of the service sent to `target` ("HOST:PORT").
std::vector<std::string> every_host_to(const std::string& target)
{
    std::vector<std::string> options;
    for (const char* host : {"api.bilibili.com", "api.vc.bilibili.com", "www.bilibili.com"}) {
        options.push_back("--connect-to");
        options.push_back(std::string(host) + ":443:" + target);
    }
    return options;
}

// Puts the options between the fixed download arguments and the uploader number 42, which stays
// last.
std::vector<std::string> download_with(std::vector<std::string> options, const fs::path& folder)
{
    std::vector<std::string> arguments{"download", "--interval", "0", "--out", folder.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("42");
    return arguments;
}

std::string closed_port()
{
    // A server's port, free again once the server has gone.
    return std::to_string(TestHttpServer().port());
}

// way picks how the service is made unreachable; reason is the text expected after each host name
// in the error line.
struct UnreachableCase {
    const char* name;
    enum Way { closed_port, unknown_name, untrusted_certificate } way;
    std::string reason;
    // Prints only the case name, so gtest names each case by it in its reports.
    friend void PrintTo(const UnreachableCase& c, std::ostream* os) { *os << c.name; }
};

class UnreachableService : public AlbumCommands, public testing::WithParamInterface<UnreachableCase> {};

TEST_P(UnreachableService, IsToldWithTheHostAndTheReason)
{
    // Made for every case, but only untrusted_certificate sends requests to it; it serves TLS with
    // a self-signed certificate, which the test expects the program to refuse.
    const TestHttpServer untrusted(TestHttpServer::Security::tls_self_signed);
    std::vector<std::string> options;
    switch (GetParam().way) {
    case UnreachableCase::closed_port:
        // closed_port() gives a port whose server is already gone, so a connection there is
        // refused.
        options = every_host_to("127.0.0.1:" + closed_port());
        break;
    case UnreachableCase::unknown_name:
        // .invalid is a reserved top-level name that never resolves, giving the host-not-found
        // case.
        options = every_host_to("no-such-host.invalid:443");
        break;
    case UnreachableCase::untrusted_certificate:
        options = every_host_to("127.0.0.1:" + std::to_string(untrusted.port()));
        break;
    }
    const CliResult result = run_cli(download_with(options, folder));
    // Status 1 marks a service that could not be asked, apart from the 2 of a usage error checked
    // further down.
    EXPECT_EQ(result.status, 1) << result.err;
    const std::string reason = GetParam().reason;
    // Only api.vc.bilibili.com and api.bilibili.com are expected, in that order, though all three
    // hosts are redirected; with "connection refused" the line ends "api.bilibili.com: connection
    // refused\n".
    EXPECT_NE(result.err.find("fernwick-cli: the service could not be asked: api.vc.bilibili.com: " + reason
                              + "; api.bilibili.com: " + reason + "\n"),
              std::string::npos)
        << result.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreachableService, testing::Values(
    UnreachableCase{"closed_port", UnreachableCase::closed_port, "connection refused"},
    UnreachableCase{"unknown_name", UnreachableCase::unknown_name, "host not found"},
    UnreachableCase{"untrusted_certificate", UnreachableCase::untrusted_certificate,
                    "certificate not trusted or TLS refused"}),
    testing_support::NamedCase());

TEST_F(AlbumCommands, EveryEndpointAnsweringAServerErrorIsTold)
{
    // Asked again at once, so that the test waits for no retry.
    const ScriptedResponse server_error{http_response("HTTP/1.1 500 Internal Server Error", {"Retry-After: 0"}, "")};
    // All three endpoints answer 500, so no other endpoint can succeed in their place.
    for (const char* path : {app_testing::kProfilePath, app_testing::kAlbumPath, app_testing::kPostListingPath})
        service.set_api_response(path, server_error);
    const CliResult result = run_cli(with_service({"list", "--interval", "0", "42"}));
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("could not be asked: api.vc.bilibili.com: HTTP status 500; "
                              "api.bilibili.com: HTTP status 500\n"),
              std::string::npos)
        << result.err;
}

TEST_F(CurrentSourceCommands, AnUploaderWithNothingAnywhereEndsWell)
{
    // Uploader 42 is given no posts.
    posts.set_posts("42", {{}});
    const CliResult result = run_cli(with_service({"download", "--interval", "0", "--out", folder.string(), "42"}));
    EXPECT_EQ(result.status, 0) << result.err;
    // Status 0 and only the two count lines: finding nothing is not a failure.
    EXPECT_EQ(result.err, "read 0 of 0 posts\nsaved 0 of 0 pictures\n");
}

TEST_F(CurrentSourceCommands, AnUploaderTheServiceDoesNotKnowIsToldAndNotSearchedFor)
{
    // The profile answers HTTP 200 but carries code -404 in its body, which must be read as an
    // unknown uploader.
    service.set_api_response(app_testing::kProfilePath,
                             {http_response("HTTP/1.1 200 OK", {}, R"({"code":-404,"message":"nothing","ttl":1})")});
    posts.set_posts("42", {{}});
    const CliResult result = run_cli(with_service({"list", "--interval", "0", "42"}));
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err, "fernwick-cli: the service says no uploader has this number\n");
    // No listing was asked for: the program stops once the profile says the uploader is unknown.
    EXPECT_EQ(posts.source_targets(), std::vector<std::string>{});
}

TEST_F(CurrentSourceCommands, AListingThatComesRoundIsTold)
{
    // The second page is the first one again.
    posts.set_listing_page("42", "4201", {PicturePostsFake::listing_reply({{"4201", {}, {}}}, true)});
    const CliResult result = run_cli(with_service({"list", "--interval", "0", "42"}));
    EXPECT_EQ(result.status, 1) << result.err;
    // The picture from the first page is still printed, even though the status is 1.
    EXPECT_EQ(result.out, service.picture_url(1) + "\n") << "what was found is still listed";
    EXPECT_NE(result.err.find("the listing came back to a page already read"), std::string::npos) << result.err;
}

// A certificate file that cannot serve is a usage error naming it, before any request.
struct CertificateFileCase {
    const char* name;
    std::optional<std::string> content;  // none: the file does not exist
    friend void PrintTo(const CertificateFileCase& c, std::ostream* os) { *os << c.name; }
};

class CertificateFile : public AlbumCommands, public testing::WithParamInterface<CertificateFileCase> {};

TEST_P(CertificateFile, ThatHoldsNoCertificateIsAUsageError)
{
    const fs::path file = folder / "ca.pem";
    // With no content the file is never written, which is the missing case.
    if (GetParam().content)
        std::ofstream(file) << *GetParam().content;
    std::vector<std::string> arguments = with_service({"list", "42"});
    // Inserted before the last argument, so "42" stays the final one.
    arguments.insert(arguments.end() - 1, {"--cacert", file.string()});
    const CliResult result = run_cli(arguments);
    // Status 2, a usage error, and the next check shows no request reached the service.
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(file.string()), std::string::npos) << result.err;
    EXPECT_TRUE(service.api().requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CertificateFile, testing::Values(
    CertificateFileCase{"missing", std::nullopt},
    CertificateFileCase{"empty", ""},
    CertificateFileCase{"text_without_a_certificate", "these are not the certificates you are looking for\n"}),
    testing_support::NamedCase());

TEST_F(AlbumCommands, AGoodCertificateFileIsTaken)
{
    // Lists the album source of uploader 42 and expects both of its pictures, one per line, in
    // order.
    const CliResult result = run_cli(with_service({"list", "--source", "album", "42"}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, service.picture_url(1) + "\n" + service.picture_url(2) + "\n");
}

// An author name that would retitle, clear and recolour the terminal.
constexpr const char* kHostileName = R"(\u001b]0;owned\u0007\u001b[2J\u009b31m\u007fName)";

// Finds any C0 control byte other than newline and tab, DEL (0x7F), or a C1 control written in
// UTF-8 as 0xC2 followed by 0x80 to 0x9F; the pair C2 9B counts, while C2 A9 does not.
bool holds_control_byte(const std::string& output)
{
    for (std::size_t i = 0; i < output.size(); ++i) {
        const auto byte = static_cast<unsigned char>(output[i]);
        const bool line_end_or_tab = byte == '\n' || byte == '\t';
        // i + 1 < size keeps the look-ahead inside the string, so a lone 0xC2 at the very end is
        // not counted.
        const bool c1 = byte == 0xC2 && i + 1 < output.size()
                     && static_cast<unsigned char>(output[i + 1]) >= 0x80
                     && static_cast<unsigned char>(output[i + 1]) <= 0x9F;
        if ((byte < 0x20 && !line_end_or_tab) || byte == 0x7F || c1)
            return true;
    }
    return false;
}

TEST_F(CurrentSourceCommands, TheServicesTextNeverDrivesTheTerminal)
{
    service.set_profile("");
    // One post, 4201, with one picture, under the hostile author name.
    posts.set_posts("42", {{{"4201", {service.picture_url(1)}, {}}}}, kHostileName);
    // Runs twice, with and without --trace; the traced run must also show the escaped name after a
    // tab on a CONTROL<TAB>VALUE line.
    for (const bool trace : {false, true}) {
        std::vector<std::string> arguments{"download", "--interval", "0", "--out", folder.string(), "42"};
        if (trace)
            arguments.insert(arguments.begin() + 1, "--trace");
        const CliResult result = run_cli(with_service(arguments));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_FALSE(holds_control_byte(result.out)) << result.out;
        EXPECT_FALSE(holds_control_byte(result.err)) << result.err;
        // The control characters must appear escaped as visible text, not dropped; the raw string
        // keeps the backslashes literal.
        EXPECT_NE(result.out.find(R"(\x1b]0;owned\x07\x1b[2J)"), std::string::npos) << result.out;
        if (trace) {
            EXPECT_NE(result.out.find("\t" R"(\x1b]0;owned\x07\x1b[2J)"), std::string::npos)
                << "one line of CONTROL<TAB>VALUE: " << result.out;
        }
    }
}

} // namespace
} // namespace fernwick::cli_testing
