// The cookie jar against the rules of RFC 6265: the dates of Expires, one
// Set-Cookie line read into a cookie, which requests a taken cookie goes
// to, expiry on the jar's clock, replacing and ordering, and the jar shared
// by threads.

#include "http/cookie_jar.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <thread>

#include "platform/text_rules.h"
#include "test_support/printing.h"

namespace fernwick {

// Shared with netscape_cookies_test.cpp, which declares it.
void PrintTo(const Cookie& cookie, std::ostream* os)
{
    *os << testing_support::escaped(cookie.name) << "=" << testing_support::escaped(cookie.value)
        << " domain=" << testing_support::escaped(cookie.domain) << (cookie.host_only ? " host-only" : "")
        << " path=" << testing_support::escaped(cookie.path) << (cookie.secure ? " secure" : "")
        << (cookie.http_only ? " httponly" : "") << " expires=" << cookie.expires;
}

namespace {

using testing_support::NamedCase;

// 2024-07-26 06:38:43 UTC, the time the two real bilibili.com cookies below were set.
constexpr std::int64_t kNow = 1721975923;
std::int64_t clock_time = kNow;
std::int64_t test_clock()
{
    return clock_time;
}

// A jar on the test clock, which starts at kNow.
class CookieJarOnClock : public testing::Test {
protected:
    void SetUp() override { clock_time = kNow; }
    CookieJar jar{&test_clock};
};

struct DateCase {
    const char* name;
    const char* text;
    std::optional<std::int64_t> seconds;
};

class CookieDate : public testing::TestWithParam<DateCase> {};

TEST_P(CookieDate, ReadsTheTimeOrRefuses)
{
    EXPECT_EQ(cookie_date(GetParam().text), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(Cases, CookieDate, testing::Values(
    DateCase{"Rfc1123", "Wed, 13 Jan 2027 22:23:01 GMT", 1799878981},
    DateCase{"Rfc850TwoDigitYear", "Wednesday, 13-Jan-27 22:23:01 GMT", 1799878981},
    DateCase{"Asctime", "Wed Jan 13 22:23:01 2027", 1799878981},
    DateCase{"MonthInCapitalsAndInFull", "13 JANUARY 2027 22:23:01", 1799878981},
    DateCase{"OneDigitFields", "Thu, 1 Jan 1970 0:0:1 GMT", 1},
    DateCase{"BeforeNineteenSeventy", "31 Dec 1969 23:59:59 GMT", -1},
    DateCase{"BeyondThirtyTwoBits", "Tue, 19 Jan 2038 03:14:08 GMT", 2147483648},
    DateCase{"EarliestYear", "1 Jan 1601 00:00:00", -11644473600},
    DateCase{"YearSeventyIsNineteenSeventy", "1 Jan 70 00:00:00", 0},
    DateCase{"YearSixtyNineIsTwentySixtyNine", "1 Jan 69 00:00:00", 3124224000},
    DateCase{"YearNinetyNine", "31 Dec 99 23:59:59", 946684799},
    DateCase{"LeapDay", "29 Feb 2024 12:00:00", 1709208000},
    DateCase{"LeapDayOfACenturyDivisibleBy400", "29 Feb 2000 00:00:00", 951782400},
    DateCase{"NoLeapDayInACommonYear", "29 Feb 2023 12:00:00", std::nullopt},
    DateCase{"NoLeapDayInNineteenHundred", "29 Feb 1900 12:00:00", std::nullopt},
    DateCase{"BeforeSixteenOhOne", "31 Dec 1600 23:59:59", std::nullopt},
    DateCase{"DayThirtyTwo", "32 Jul 2025 06:38:43", std::nullopt},
    DateCase{"DayZero", "0 Jul 2025 06:38:43", std::nullopt},
    DateCase{"ThirtyFirstOfApril", "31 Apr 2025 06:38:43", std::nullopt},
    DateCase{"Hour24", "26 Jul 2025 24:00:00", std::nullopt},
    DateCase{"Minute60", "26 Jul 2025 06:60:00", std::nullopt},
    DateCase{"EveryDelimiterOfTheRfc", "Sat,26<Jul>2025@06:38:43?GMT", 1753511923},
    DateCase{"LaterNumbersLeaveTheFirstDayAndYear", "Sat, 26 Jul 2025 06:38:43 GMT 12 99", 1753511923},
    DateCase{"ThreeDigitHour", "26 Jul 2025 006:38:43", std::nullopt},
    DateCase{"ThreeDigitDay", "026 Jul 2025 06:38:43", std::nullopt},
    DateCase{"NoTime", "Sat, 26 Jul 2025 GMT", std::nullopt},
    DateCase{"NoMonth", "26 2025 06:38:43", std::nullopt},
    DateCase{"Empty", "", std::nullopt},
    DateCase{"Words", "next tuesday", std::nullopt}),
    NamedCase());

constexpr std::int64_t kLongAgo = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
constexpr const char* kH = "https://h.cn/";
constexpr const char* k2027 = "Expires=Wed, 13 Jan 2027 22:23:01 GMT";

// "id=1" as a response from https://h.cn/ sets it without attributes.
Cookie id_on_h(std::int64_t expires = 0)
{
    return Cookie{.name = "id", .value = "1", .domain = "h.cn", .host_only = true, .expires = expires};
}

struct SetCookieCase {
    const char* name;
    std::string line;
    const char* address;
    std::optional<Cookie> cookie; // with kLongAgo as `expires`: a cookie that removes its namesake
};

class CookieFromSetCookie : public testing::TestWithParam<SetCookieCase> {};

TEST_P(CookieFromSetCookie, GivesTheCookieToStore)
{
    const SetCookieCase& c = GetParam();
    std::optional<Cookie> cookie = cookie_from_set_cookie(c.line, c.address, kNow);
    ASSERT_EQ(cookie.has_value(), c.cookie.has_value());
    if (!cookie)
        return;
    // Any time not after now removes; the table writes all of them as kLongAgo.
    if (c.cookie->expires == kLongAgo) {
        EXPECT_NE(cookie->expires, 0);
        EXPECT_LE(cookie->expires, kNow);
        cookie->expires = kLongAgo;
    }
    EXPECT_EQ(*cookie, *c.cookie);
}

INSTANTIATE_TEST_SUITE_P(Cases, CookieFromSetCookie, testing::Values(
    SetCookieCase{"RealBuvid3",
                  "buvid3=805E4894-96A2-0684-6F00-C6EA1FFB911023315infoc; path=/; "
                  "expires=Sat, 26 Jul 2025 06:38:43 GMT; domain=.bilibili.com",
                  "https://www.bilibili.com/",
                  Cookie{"buvid3", "805E4894-96A2-0684-6F00-C6EA1FFB911023315infoc", "bilibili.com", false, "/",
                         false, false, 1753511923}},
    SetCookieCase{"BareNameValueIsHostOnlySession", " id = a b ", "https://Www.Example.com/docs/page?q=/x",
                  Cookie{"id", "a b", "www.example.com", true, "/docs", false, false, 0}},
    SetCookieCase{"EmptyValue", "id=", kH, Cookie{"id", "", "h.cn", true, "/", false, false, 0}},
    SetCookieCase{"ValueKeepsLaterEquals", "id=a=b", kH, Cookie{"id", "a=b", "h.cn", true, "/", false, false, 0}},
    SetCookieCase{"FlagsInAnyCase", "id=1; SECURE; httponly", kH, Cookie{"id", "1", "h.cn", true, "/", true, true, 0}},
    SetCookieCase{"MaxAgeCountsFromNow", "id=1; Max-Age=60", kH, id_on_h(kNow + 60)},
    SetCookieCase{"MaxAgeWinsOverALaterExpires", std::string("id=1; Max-Age=60; ") + k2027, kH, id_on_h(kNow + 60)},
    SetCookieCase{"HugeMaxAgeNeverComes", "id=1; Max-Age=99999999999999999999", kH, id_on_h(kNever)},
    SetCookieCase{"MaxAgeThatWouldPassTheLastSecond", "id=1; Max-Age=9223372036854775000", kH, id_on_h(kNever)},
    SetCookieCase{"MaxAgeZeroRemoves", "id=1; Max-Age=0", kH, id_on_h(kLongAgo)},
    SetCookieCase{"NegativeMaxAgeRemoves", std::string("id=1; Max-Age=-1; ") + k2027, kH, id_on_h(kLongAgo)},
    SetCookieCase{"UnreadableMaxAgeLeavesExpires", std::string("id=1; Max-Age=1e3; ") + k2027, kH, id_on_h(1799878981)},
    // The first second of 1970 must not turn into a session cookie's 0.
    SetCookieCase{"ExpiresAtTheEpochRemoves", "id=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT", kH, id_on_h(kLongAgo)},
    SetCookieCase{"UnreadableExpiresIsSession", "id=1; Expires=soon", kH, id_on_h()},
    SetCookieCase{"RelativePathTakesTheDefault", "id=1; Path=docs", "https://h.cn/a/b",
                  Cookie{"id", "1", "h.cn", true, "/a", false, false, 0}},
    SetCookieCase{"LastPathCounts", "id=1; Path=/x; Path=/y", kH,
                  Cookie{"id", "1", "h.cn", true, "/y", false, false, 0}},
    SetCookieCase{"EmptyDomainIsIgnored", "id=1; Domain=h.cn; Domain=", "https://a.h.cn/",
                  Cookie{"id", "1", "h.cn", false, "/", false, false, 0}},
    SetCookieCase{"DomainInCapitals", "id=1; Domain=.H.CN", "https://a.h.cn/",
                  Cookie{"id", "1", "h.cn", false, "/", false, false, 0}},
    SetCookieCase{"DomainWithoutDotThatIsTheHost", "id=1; Domain=localhost", "http://localhost:8080/",
                  Cookie{"id", "1", "localhost", true, "/", false, false, 0}},
    SetCookieCase{"DomainWithoutDotAboveTheHost", "id=1; Domain=com", "https://h.com/", std::nullopt},
    SetCookieCase{"DomainOfAnotherSite", "id=1; Domain=other.cn", kH, std::nullopt},
    SetCookieCase{"DomainBelowTheHost", "id=1; Domain=a.h.cn", kH, std::nullopt},
    SetCookieCase{"DomainAboveAnIpAddress", "id=1; Domain=0.0.1", "http://10.0.0.1/", std::nullopt},
    SetCookieCase{"NoEquals", "id; Path=/", kH, std::nullopt},
    SetCookieCase{"EmptyName", "=1", kH, std::nullopt},
    SetCookieCase{"ControlByte", "id=a\x01z", kH, std::nullopt},
    SetCookieCase{"ControlByteInAnAttribute", "id=1; Path=/\x7F", kH, std::nullopt}),
    NamedCase());

// The two cookies a response from https://www.bilibili.com/ sets.
constexpr const char* kBilibiliResponse =
    "HTTP/2 200\r\n"
    "content-type: text/html; charset=utf-8\r\n"
    "set-cookie: buvid3=805E4894-96A2-0684-6F00-C6EA1FFB911023315infoc; path=/; "
    "expires=Sat, 26 Jul 2025 06:38:43 GMT; domain=.bilibili.com\r\n"
    "Set-Cookie: b_nut=1721975923; path=/; expires=Sat, 26 Jul 2025 06:38:43 GMT; domain=.bilibili.com\r\n"
    "\r\n";
constexpr const char* kBilibiliCookies = "buvid3=805E4894-96A2-0684-6F00-C6EA1FFB911023315infoc; b_nut=1721975923";

struct SendingCase {
    const char* name;
    const char* address;
    const char* header;
};

class CookieJarBilibili : public CookieJarOnClock, public testing::WithParamInterface<SendingCase> {};

TEST_P(CookieJarBilibili, SendsTheSiteCookiesToItsHostsAlone)
{
    jar.take_from_response("https://www.bilibili.com/", kBilibiliResponse);
    EXPECT_EQ(jar.header_for(GetParam().address), Text(GetParam().header));
    EXPECT_EQ(jar.has("b_nut", GetParam().address), *GetParam().header != '\0');
}

INSTANTIATE_TEST_SUITE_P(Cases, CookieJarBilibili, testing::Values(
    SendingCase{"Api", "https://api.bilibili.com/x/web-interface/nav", kBilibiliCookies},
    SendingCase{"PagesOfTheSettingHost", "https://www.bilibili.com/opus/1", kBilibiliCookies},
    SendingCase{"TheDomainItself", "https://bilibili.com/", kBilibiliCookies},
    SendingCase{"PlainHttp", "http://space.bilibili.com/1", kBilibiliCookies},
    SendingCase{"PictureHost", "https://i0.hdslb.com/bfs/x.jpg", ""},
    SendingCase{"AlbumHost", "https://album.biliimg.com/bfs/new_dyn/a.png", ""},
    SendingCase{"NameEndingInTheDomain", "https://evilbilibili.com/", ""},
    SendingCase{"DomainInsideAnotherName", "https://bilibili.com.evil.net/", ""}),
    NamedCase());

struct RoutingCase {
    const char* name;
    const char* set_by;     // the address the response answered
    const char* set_cookie; // its Set-Cookie value
    const char* request;    // the address asked about
    bool sent;
};

class CookieJarRouting : public testing::TestWithParam<RoutingCase> {};

TEST_P(CookieJarRouting, SendsWhereDomainPathAndSchemeAllow)
{
    const RoutingCase& c = GetParam();
    CookieJar jar;
    jar.take_from_response(c.set_by, Text("Set-Cookie: ") + c.set_cookie + "\r\n");
    EXPECT_EQ(jar.header_for(c.request), Text(c.sent ? "id=1" : ""));
}

INSTANTIATE_TEST_SUITE_P(Cases, CookieJarRouting, testing::Values(
    RoutingCase{"HostOnlyToItsHost", "https://a.example.com/", "id=1", "https://A.example.com:8443/x", true},
    RoutingCase{"HostOnlyNotToSubdomains", "https://a.example.com/", "id=1", "https://b.a.example.com/", false},
    RoutingCase{"HostOnlyNotToTheParent", "https://a.example.com/", "id=1", "https://example.com/", false},
    RoutingCase{"DomainToASibling", "https://a.example.com/", "id=1; Domain=example.com", "https://b.example.com/",
                true},
    RoutingCase{"UnmatchedDomainIgnored", "https://a.example.com/", "id=1; Domain=other.com", "https://other.com/",
                false},
    RoutingCase{"UnmatchedDomainNotKeptForTheHost", "https://a.example.com/", "id=1; Domain=other.com",
                "https://a.example.com/", false},
    RoutingCase{"DotlessDomainRefused", "https://a.example.com/", "id=1; Domain=com", "https://a.example.com/", false},
    RoutingCase{"IpAddressHostOnly", "http://10.0.0.1/", "id=1", "http://10.0.0.1/", true},
    RoutingCase{"PathItself", kH, "id=1; Path=/docs", "https://h.cn/docs", true},
    RoutingCase{"PathWithQuery", kH, "id=1; Path=/docs", "https://h.cn/docs?x=/y", true},
    RoutingCase{"PathBelow", kH, "id=1; Path=/docs", "https://h.cn/docs/web/a", true},
    RoutingCase{"PathWithSlashBelow", kH, "id=1; Path=/docs/", "https://h.cn/docs/a", true},
    RoutingCase{"PathSharingOnlyLetters", kH, "id=1; Path=/docs", "https://h.cn/docsets", false},
    RoutingCase{"PathAbove", kH, "id=1; Path=/docs", kH, false},
    RoutingCase{"PathInOtherCase", kH, "id=1; Path=/docs", "https://h.cn/DOCS", false},
    RoutingCase{"DefaultPathBelow", "https://h.cn/docs/web/page", "id=1", "https://h.cn/docs/web/other", true},
    RoutingCase{"DefaultPathNotAbove", "https://h.cn/docs/web/page", "id=1", "https://h.cn/docs/", false},
    RoutingCase{"DefaultPathOfATopPage", "https://h.cn/page?from=/a/b", "id=1", "https://h.cn/else", true},
    RoutingCase{"SecureOverHttps", kH, "id=1; Secure", kH, true},
    RoutingCase{"SecureNotOverHttp", kH, "id=1; Secure", "http://h.cn/", false}),
    NamedCase());

struct ExpiryCase {
    const char* name;
    const char* attributes; // of a second "id" the response at kNow sets after a session "id"
    std::int64_t later;     // seconds the clock then moves on
    bool kept;
};

class CookieJarExpiry : public CookieJarOnClock, public testing::WithParamInterface<ExpiryCase> {};

TEST_P(CookieJarExpiry, SendsUntilTheClockReachesTheExpiry)
{
    jar.take_from_response(kH, Text("Set-Cookie: id=1\r\nSet-Cookie: id=2; ") + GetParam().attributes + "\r\n");
    clock_time += GetParam().later;
    EXPECT_EQ(jar.has("id", kH), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, CookieJarExpiry, testing::Values(
    ExpiryCase{"SessionOutlivesAnyTime", "", 1000000000, true},
    ExpiryCase{"MaxAgeBeforeItsEnd", "Max-Age=60", 59, true},
    ExpiryCase{"MaxAgeAtItsEnd", "Max-Age=60", 60, false},
    ExpiryCase{"ExpiresASecondBeforeTheDate", "Expires=Sat, 26 Jul 2025 06:38:43 GMT", 1753511922 - kNow, true},
    ExpiryCase{"ExpiresOnTheDate", "Expires=Sat, 26 Jul 2025 06:38:43 GMT", 1753511923 - kNow, false},
    ExpiryCase{"MaxAgeZeroRemoves", "Max-Age=0", 0, false},
    ExpiryCase{"PastExpiresRemoves", "Expires=Wed, 13 Jan 2021 22:23:01 GMT", 0, false},
    ExpiryCase{"MaxAgeZeroWinsOverAFutureExpires", "Expires=Wed, 13 Jan 2027 22:23:01 GMT; Max-Age=0", 0, false},
    ExpiryCase{"RemovalOfAnotherPathLeavesIt", "Path=/x; Max-Age=0", 0, true}),
    NamedCase());

Cookie cookie_of(const char* name, const char* path = "/", const char* domain = "h.cn")
{
    return Cookie{.name = name, .value = "v", .domain = domain, .host_only = false, .path = path};
}

TEST_F(CookieJarOnClock, ReplacingKeepsTheOldPlaceInTheOrder)
{
    jar.add(cookie_of("a"));
    jar.add(cookie_of("b"));
    Cookie again = cookie_of("a");
    again.value = "new";
    jar.add(again);
    EXPECT_EQ(jar.header_for(kH), Text("a=new; b=v"));
}

TEST_F(CookieJarOnClock, SameNameOnAnotherPathOrDomainIsAnotherCookie)
{
    jar.add(cookie_of("a", "/"));
    jar.add(cookie_of("a", "/x"));
    jar.add(cookie_of("a", "/", "www.h.cn"));
    EXPECT_EQ(jar.header_for("https://www.h.cn/x"), Text("a=v; a=v; a=v"));
    EXPECT_EQ(jar.header_for(kH), Text("a=v"));
}

TEST_F(CookieJarOnClock, LongerPathsFirstThenEarlierAdded)
{
    // Enough cookies that a sort which does not keep equal paths in their
    // order (std::sort on more than 16 members) shows it.
    const char* const paths[] = {"/", "/a/b", "/a"};
    Text expected[3];
    for (int index = 0; index < 30; ++index) {
        const Text name = "c" + text::decimal(index);
        jar.add(cookie_of(name.c_str(), paths[index % 3]));
        expected[index % 3] += name + "=v; ";
    }
    EXPECT_EQ(jar.header_for("https://h.cn/a/b/c") + "; ", expected[1] + expected[2] + expected[0]);
}

TEST_F(CookieJarOnClock, AddingAnExpiredCookieRemovesItsNamesake)
{
    jar.add(cookie_of("a"));
    Cookie expired = cookie_of("a");
    expired.expires = kNow;
    jar.add(expired);
    EXPECT_FALSE(jar.has("a", kH));
}

TEST_F(CookieJarOnClock, RefusesACookieThatWouldEndItsHeaderLine)
{
    Cookie injected = cookie_of("a");
    injected.value = "v\r\nX-Injected: yes";
    jar.add(injected);
    Cookie named = cookie_of("b\nc");
    jar.add(named);
    jar.add(cookie_of("d"));
    EXPECT_EQ(jar.header_for(kH), Text("d=v"));
}

TEST_F(CookieJarOnClock, RemoveNamedForgetsEveryCookieOfTheNames)
{
    jar.add(cookie_of("a", "/"));
    jar.add(cookie_of("a", "/x"));
    jar.add(cookie_of("b"));
    jar.add(cookie_of("c"));
    jar.remove_named({"a", "c"});
    EXPECT_EQ(jar.header_for("https://h.cn/x"), Text("b=v"));
    jar.clear();
    EXPECT_EQ(jar.header_for("https://h.cn/x"), Text());
}

TEST_F(CookieJarOnClock, TakesOnlySetCookieHeadersInAnyCaseAndLineEnding)
{
    jar.take_from_response(kH, "HTTP/1.1 200 OK\nX-Set-Cookie: x=1\nSET-COOKIE : a=1\r\n"
                               "Set-Cookie2: y=1\nset-cookie:b=2\nCookie: z=1\n");
    EXPECT_EQ(jar.header_for(kH), Text("a=1; b=2"));
}

TEST(CookieJarConcurrency, ThreadsAddAndReadTogether)
{
    constexpr int kThreads = 4;
    constexpr int kCookies = 200;
    CookieJar jar;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&jar, thread] {
            for (int index = 0; index < kCookies; ++index) {
                const Text name = "t" + text::decimal(thread) + "c" + text::decimal(index);
                if (index % 2 == 0)
                    jar.take_from_response(kH, "Set-Cookie: " + name + "=1\r\n");
                else
                    jar.add(Cookie{.name = name, .value = "1", .domain = "h.cn"});
                EXPECT_TRUE(jar.has(name, kH));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(text::split(jar.header_for(kH), "; ").count(), kThreads * kCookies);
}

} // namespace
} // namespace fernwick
