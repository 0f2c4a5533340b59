// Reading Netscape cookies files: a file as exports write it, each kind of
// malformed line named by its number, binary files refused, and expired
// cookies kept by the reader for the jar to drop.

#include "http/netscape_cookies.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

#include "test_support/printing.h"

namespace fernwick {

// Defined in cookie_jar_test.cpp.
void PrintTo(const Cookie& cookie, std::ostream* os);

namespace {

using namespace std::string_view_literals;
using testing_support::NamedCase;

TEST(NetscapeCookiesFile, ReadsEveryCookieLine)
{
    const std::string_view file =
        "# Netscape HTTP Cookie File\r\n"
        "# This is a generated file! Do not edit.\r\n"
        "\r\n"
        ".bilibili.com\tTRUE\t/\tFALSE\t1753511923\tbuvid3\t805E4894-96A2-0684-6F00-C6EA1FFB911023315infoc\r\n"
        "#HttpOnly_.bilibili.com\tTRUE\t/\tTRUE\t1753511923\tSESSDATA\tabc%2C123\r\n"
        "www.Example.com\tFALSE\t/docs\tfalse\t0\tsession\t\r\n"
        "  \t \r\n"
        // A leading dot reaches subdomains whatever the flag says.
        ".example.org\tfalse\t/\tTrue\t99999999999999999999\tforever\ta b\n"
        "#HttpOnly_host.cn\tFALSE\t/\tFALSE\t1\told\tx";
    const NetscapeCookies read = read_netscape_cookies(file);
    EXPECT_EQ(read.error, Text());
    const std::vector<Cookie> expected = {
        {"buvid3", "805E4894-96A2-0684-6F00-C6EA1FFB911023315infoc", "bilibili.com", false, "/", false, false,
         1753511923},
        {"SESSDATA", "abc%2C123", "bilibili.com", false, "/", true, true, 1753511923},
        {"session", "", "www.example.com", true, "/docs", false, false, 0},
        {"forever", "a b", "example.org", false, "/", true, false, std::numeric_limits<std::int64_t>::max()},
        {"old", "x", "host.cn", true, "/", false, true, 1},
    };
    EXPECT_EQ(read.cookies, expected);
}

TEST(NetscapeCookiesFile, EmptyOrCommentsOnlyGivesNoCookiesAndNoError)
{
    for (const std::string_view file : {""sv, "# Netscape HTTP Cookie File\n"sv, "\n\r\n# x\n#HttpOnly\n"sv}) {
        const NetscapeCookies read = read_netscape_cookies(file);
        EXPECT_EQ(read.error, Text()) << testing_support::escaped(file);
        EXPECT_TRUE(read.cookies.empty()) << testing_support::escaped(file);
    }
}

struct MalformedCase {
    const char* name;
    std::string_view line; // the third line of a file whose first two are good
    const char* error;
};

class NetscapeCookiesMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(NetscapeCookiesMalformed, NamesTheLineAndGivesNoCookies)
{
    const std::string file = "# Netscape HTTP Cookie File\n.h.cn\tTRUE\t/\tFALSE\t0\tgood\t1\n" +
                             std::string(GetParam().line) + "\n.h.cn\tTRUE\t/\tFALSE\t0\tlater\t1\n";
    const NetscapeCookies read = read_netscape_cookies(file);
    EXPECT_EQ(read.error, Text(GetParam().error));
    EXPECT_TRUE(read.cookies.empty());
}

constexpr const char* kFields = "line 3: expected 7 fields separated by tabs";
constexpr const char* kSubdomainFlag = "line 3: the include-subdomains field is neither TRUE nor FALSE";
constexpr const char* kSecureFlag = "line 3: the secure field is neither TRUE nor FALSE";
constexpr const char* kExpiry = "line 3: the expiry is not a non-negative whole number of seconds";
constexpr const char* kBinary = "line 3: binary content (a control byte other than TAB, CR or LF)";

INSTANTIATE_TEST_SUITE_P(Cases, NetscapeCookiesMalformed, testing::Values(
    MalformedCase{"SixFields", ".h.cn\tTRUE\t/\tFALSE\t0\tname", kFields},
    MalformedCase{"EightFields", ".h.cn\tTRUE\t/\tFALSE\t0\tname\tvalue\textra", kFields},
    MalformedCase{"SpacesForTabs", ".h.cn TRUE / FALSE 0 name value", kFields},
    MalformedCase{"HttpOnlyLineOfSixFields", "#HttpOnly_.h.cn\tTRUE\t/\tFALSE\t0\tname", kFields},
    MalformedCase{"SubdomainFlagYes", ".h.cn\tYES\t/\tFALSE\t0\tname\tvalue", kSubdomainFlag},
    MalformedCase{"SubdomainFlagEmpty", ".h.cn\t\t/\tFALSE\t0\tname\tvalue", kSubdomainFlag},
    MalformedCase{"SecureFlagOne", ".h.cn\tTRUE\t/\t1\t0\tname\tvalue", kSecureFlag},
    MalformedCase{"NegativeExpiry", ".h.cn\tTRUE\t/\tFALSE\t-5\tname\tvalue", kExpiry},
    MalformedCase{"ExpiryWithPlus", ".h.cn\tTRUE\t/\tFALSE\t+5\tname\tvalue", kExpiry},
    MalformedCase{"ExpiryWithLetters", ".h.cn\tTRUE\t/\tFALSE\t12a\tname\tvalue", kExpiry},
    MalformedCase{"FractionalExpiry", ".h.cn\tTRUE\t/\tFALSE\t1.5\tname\tvalue", kExpiry},
    MalformedCase{"EmptyExpiry", ".h.cn\tTRUE\t/\tFALSE\t\tname\tvalue", kExpiry},
    MalformedCase{"EmptyName", ".h.cn\tTRUE\t/\tFALSE\t0\t\tvalue", "line 3: empty cookie name"},
    MalformedCase{"EmptyDomain", "\tTRUE\t/\tFALSE\t0\tname\tvalue", "line 3: empty domain"},
    MalformedCase{"DomainOfADotAlone", ".\tTRUE\t/\tFALSE\t0\tname\tvalue", "line 3: empty domain"},
    MalformedCase{"HttpOnlyPrefixWithoutDomain", "#HttpOnly_\tTRUE\t/\tFALSE\t0\tname\tvalue", "line 3: empty domain"},
    MalformedCase{"ZeroByteInAComment", "# com\0ment"sv, kBinary},
    MalformedCase{"ZeroByteInAValue", ".h.cn\tTRUE\t/\tFALSE\t0\tname\tva\0lue"sv, kBinary},
    MalformedCase{"ControlByteInAValue", ".h.cn\tTRUE\t/\tFALSE\t0\tname\tva\x01lue", kBinary},
    MalformedCase{"DeleteByte", ".h.cn\tTRUE\t/\tFALSE\t0\tname\t\x7f", kBinary},
    // Sent on, a carriage return inside a value would end the Cookie header line.
    MalformedCase{"CarriageReturnInsideALine", ".h.cn\tTRUE\t/\tFALSE\t0\tname\tva\rlue", kBinary}),
    NamedCase());

std::string png_start()
{
    return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\0\0\0\x01\0\x08\x06\0\0\0"sv);
}

std::string random_bytes()
{
    std::mt19937 generator(20240726);
    std::string bytes(1 << 20, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::string high_bytes_without_lines()
{
    return std::string(1 << 16, '\xFF');
}

std::string gzip_start()
{
    return std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03"sv);
}

struct BinaryCase {
    const char* name;
    std::string (*contents)();
};

class NetscapeCookiesBinary : public testing::TestWithParam<BinaryCase> {};

TEST_P(NetscapeCookiesBinary, IsRefusedOnItsFirstLine)
{
    const NetscapeCookies read = read_netscape_cookies(GetParam().contents());
    EXPECT_EQ(read.error.view().substr(0, 8), "line 1: ");
    EXPECT_TRUE(read.cookies.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, NetscapeCookiesBinary, testing::Values(
    BinaryCase{"Png", png_start},
    BinaryCase{"Gzip", gzip_start},
    BinaryCase{"RandomBytes", random_bytes},
    BinaryCase{"HighBytesWithoutLines", high_bytes_without_lines}),
    NamedCase());

std::int64_t july_2024()
{
    return 1721975923;
}

TEST(NetscapeCookiesExpired, AreReadAndThenDroppedByTheJar)
{
    const NetscapeCookies read = read_netscape_cookies(".h.cn\tTRUE\t/\tFALSE\t1721975923\tgone\t1\n"
                                                       ".h.cn\tTRUE\t/\tFALSE\t1721975924\tkept\t1\n");
    ASSERT_EQ(read.error, Text());
    ASSERT_EQ(read.cookies.size(), 2U);
    EXPECT_EQ(read.cookies[0].expires, 1721975923);
    CookieJar jar(&july_2024);
    for (const Cookie& cookie : read.cookies)
        jar.add(cookie);
    EXPECT_EQ(jar.header_for("https://www.h.cn/"), Text("kept=1"));
}

} // namespace
} // namespace fernwick
