// The user's own cookies in fernwick-cli: a Netscape cookies file named with
// --load-cookies or kept in the configuration folder. Its cookies reach the
// service's hosts they belong to and nothing else, its values are never
// printed, and a bad file is told.

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

#include "album_fixture.h"
#include "test_support/printing.h"

namespace fernwick::cli_testing {
namespace {

namespace fs = std::filesystem;
using app_testing::PicturePostsFake;

// The test looks for this value in all output to show it is never printed.
constexpr const char* kLoginValue = "secret-login-7f3a";

// CRLF line ends and comment lines, with a #HttpOnly_ line that, despite its #, is a cookie line
// in this format; the last line is for the picture host, and its cookie must never be sent.
const std::string kCookiesFile = std::string("# Netscape HTTP Cookie File\r\n"
                                             "# exported by a browser extension\r\n"
                                             "\r\n"
                                             "#HttpOnly_.bilibili.com\tTRUE\t/\tTRUE\t0\tSESSDATA\t")
    + kLoginValue + "\r\n.bilibili.com\tTRUE\t/\tFALSE\t0\tbili_jct\tjct-9c\r\n"
                    "i0.hdslb.com\tFALSE\t/\tFALSE\t0\tpicture_host_cookie\tnever-sent\r\n";

// The second post is for the account's supporters: blocked unless the
// request carries the login cookie.
class UserCookies : public CurrentSourceCommands {
protected:
    UserCookies()
    {
        // Post 4202 needs a SESSDATA cookie; without one it stays hidden, as the "1 not visible"
        // count of the malformed-file test shows.
        service.api().refuse_without_cookie(PicturePostsFake::post_target("4202"), "SESSDATA",
                                            {posts.post_page({"4202", {}, {}, true}, "Poster")});
        // XDG_CONFIG_HOME points at a folder of this test's own, so the program looks for
        // config/fernwick/cookies.txt there; setenv reaches the child through environ.
        fs::create_directories(config / "fernwick");
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    ~UserCookies() override
    {
        ::unsetenv("XDG_CONFIG_HOME");
        // remove_all takes with it any cookies file a test wrote.
        fs::remove_all(config);
    }

    void write(const fs::path& file, const std::string& content) const
    {
        std::ofstream(file, std::ios::binary) << content;
    }

    std::vector<std::string> download_traced(std::vector<std::string> options = {}) const
    {
        std::vector<std::string> arguments{"download", "--trace", "--interval", "0", "--out", folder.string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back("42");
        return with_service(arguments);
    }

    // Named by process id, so test processes running side by side do not share one folder.
    fs::path config = fs::temp_directory_path() / ("fernwick-cli-config-" + std::to_string(::getpid()));
};

TEST_F(UserCookies, AGivenFileUnlocksThePostsOfTheAccountAndGoesNowhereElse)
{
    const fs::path file = config / "exported.txt";
    write(file, kCookiesFile);
    const CliResult result = run_cli(download_traced({"--load-cookies", file.string()}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("read 2 of 2 posts\n"), std::string::npos) << result.err;
    // The trace is on here, so even traced output must not hold the value.
    EXPECT_EQ(result.out.find(kLoginValue), std::string::npos) << "a cookie's value is never printed";
    EXPECT_EQ(result.err.find(kLoginValue), std::string::npos) << "a cookie's value is never printed";
    // For each request, the profile and album endpoints get no SESSDATA, and every other endpoint
    // gets a Cookie header that opens with "SESSDATA=", which is what find returning 0 means.
    for (const auto& request : service.api().requests()) {
        const std::string cookies = request.header("Cookie").value_or("");
        const bool album_endpoint = request.path() == app_testing::kProfilePath || request.path() == app_testing::kAlbumPath;
        EXPECT_EQ(cookies.find("SESSDATA="), album_endpoint ? std::string::npos : 0u) << request.target();
        EXPECT_EQ(cookies.find("picture_host_cookie"), std::string::npos) << request.target();
    }
    // Requests to the picture server carry no Cookie header at all.
    for (const auto& request : service.pictures().requests())
        EXPECT_EQ(request.header("Cookie"), std::nullopt) << request.target();
}

TEST_F(UserCookies, TheConfigurationFoldersFileIsReadWithoutTheOption)
{
    // The same file is placed at the configuration path, and no --load-cookies is given.
    write(config / "fernwick" / "cookies.txt", kCookiesFile);
    const CliResult result = run_cli(download_traced());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("read 2 of 2 posts\n"), std::string::npos) << result.err;
}

TEST_F(UserCookies, AMalformedFileInTheConfigurationFolderIsToldAndLeftUnused)
{
    const fs::path file = config / "fernwick" / "cookies.txt";
    // The fields are split by spaces instead of tabs.
    write(file, "bilibili.com TRUE / FALSE 0 SESSDATA spaces-not-tabs\n");
    const CliResult result = run_cli(download_traced());
    // Still status 0: a bad file found without the option only warns, and the run goes on without
    // cookies, so post 4202 counts as not visible.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find(file.string()), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("not used"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("read 2 of 2 posts, 1 not visible\n"), std::string::npos) << result.err;
}

// The first bytes of a PNG picture: a file that is no text at all.
constexpr char kPictureHeader[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10";

// A file given with the option that cannot be used stops the command before any request.
struct BadFileCase {
    const char* name;
    std::optional<std::string> content;  // none: the file does not exist
    friend void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }
};

class BadCookiesFile : public UserCookies, public testing::WithParamInterface<BadFileCase> {};

TEST_P(BadCookiesFile, IsAUsageErrorNamingTheFile)
{
    const fs::path file = config / "given.txt";
    if (GetParam().content)
        write(file, *GetParam().content);
    const CliResult result = run_cli(download_traced({"--load-cookies", file.string()}));
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(file.string()), std::string::npos) << result.err;
    // No request reached the service, so the command stopped before asking anything.
    EXPECT_TRUE(service.api().requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCookiesFile, testing::Values(
    BadFileCase{"missing", std::nullopt},
    BadFileCase{"binary", std::string(kPictureHeader, sizeof kPictureHeader - 1)},
    BadFileCase{"six_fields", std::string(".bilibili.com\tTRUE\t/\tFALSE\t0\tSESSDATA\n")}),
    testing_support::NamedCase());

} // namespace
} // namespace fernwick::cli_testing
