// The current source against the service as it answers today: both shapes
// of a post's page, the detail endpoint as a post's second way, visitor
// cookies and where they go, the one pace of the process, pages asked again
// after a failure, and the countdown of a risk-control wait.

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

#include "app/download.h"
#include "browser_agent.h"
#include "current_source_fixture.h"
#include "download_run.h"
#include "test_support/printing.h"
#include "test_support/scratch_folder.h"

namespace fernwick {
namespace {

using app_testing::CurrentSourceTest;
using app_testing::FakePost;
using app_testing::FakeService;
using app_testing::kUploader;
using app_testing::MajorType;
using app_testing::PicturePostsFake;
using app_testing::PostShape;
using testing_support::http_response;
using testing_support::RecordedRequest;
using testing_support::ScriptedResponse;

// Returns the Cookie header, or an empty string when there is none, so that a request sent without
// cookies can be compared to "" directly. The picture-host check below reads the header itself
// because it must tell a missing header from an empty one.
std::string cookies_of(const RecordedRequest& request)
{
    return request.header("Cookie").value_or("");
}

// A bare 503 with no headers or body. It is a failure on the way, which the walk asks three times
// before it counts the page as failed.
const ScriptedResponse kUnavailable{http_response("HTTP/1.1 503 Service Unavailable", {}, "")};

// Runs the same posts through both shapes the fake can give a post's page, and both must yield the
// same pictures, author and counts.
class PostShapes : public CurrentSourceTest, public testing::WithParamInterface<PostShape> {};

TEST_P(PostShapes, FindEveryPictureAndTheAuthor)
{
    posts.write_pages_as(GetParam());
    // Post 101 gives pictures 1 and 2 from its top list, then an empty paragraph, then picture 3.
    // Post 102 is marked by its fourth field and its picture 9 must never appear. Post 103 gives
    // picture 4 from a paragraph, so the expected order is 1, 2, 3, 4.
    posts.set_posts(kUploader, {{{"101", {picture(1), picture(2)}, {{}, {picture(3)}}},
                                 {"102", {picture(9)}, {}, true},
                                 {"103", {}, {{picture(4)}}}}});
    EXPECT_EQ(identify(), PicturePostsEnd::finished);
    EXPECT_EQ(state->PictureUrlList, pictures({1, 2, 3, 4}));
    // The last name shown is "Poster" even though no author is passed here, so the name comes from
    // the posts' pages rather than from the profile.
    EXPECT_EQ(view.values_of(Control::标签5).back(), Text("Poster"));
    // The marked post still counts as listed, and it counts as blocked rather than failed: 3
    // listed, 1 blocked, 0 failed.
    EXPECT_EQ(report.listed, 3);
    EXPECT_EQ(report.blocked, 1);
    EXPECT_EQ(report.failed, 0);
}

// The name generator turns each shape into a readable suffix for the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, PostShapes, testing::Values(PostShape::own_module_only, PostShape::every_module_key),
                         [](const testing::TestParamInfo<PostShape>& shape) {
                             return shape.param == PostShape::own_module_only ? "own_module_only" : "every_module_key";
                         });

// Parameterised by the type the detail reply is written in, so that a post's second way must work
// for both opus and draw.
class DetailEndpoint : public CurrentSourceTest, public testing::WithParamInterface<MajorType> {};

TEST_P(DetailEndpoint, ReadsAPostWhosePageHoldsNoData)
{
    const FakePost moved{"102", {picture(2)}, {{picture(3)}}};
    // Post 101's page holds its data, so only 102 should need the detail endpoint.
    posts.set_posts(kUploader, {{{"101", {picture(1)}, {}}, moved}}, "Poster");
    // The page for 102 answers 200 but holds no state object, which makes the walk fall back to
    // the detail target.
    posts.set_post_page("102", {http_response("HTTP/1.1 200 OK", {}, "<html><body>moved</body></html>")});
    posts.set_detail(moved, GetParam());
    EXPECT_EQ(identify(), PicturePostsEnd::finished);
    EXPECT_EQ(state->PictureUrlList, pictures({1, 2, 3}));
    // The detail target appears once and only for 102, after the listing and both post pages, so a
    // page that holds data never causes a detail request.
    EXPECT_EQ(posts.source_targets(),
              app_testing::joined(listing_and_posts({"101", "102"}), {PicturePostsFake::detail_target("102")}));
    // Because the second way succeeded, 102 does not count as failed.
    EXPECT_EQ(report.failed, 0);
}

TEST_P(DetailEndpoint, GivesTheAuthorWhenNoPageDoes)
{
    const FakePost moved{"101", {picture(1)}, {}};
    posts.set_posts(kUploader, {{moved}});
    // The only post's page gives neither pictures nor an author, so the name can come only from
    // the detail reply.
    posts.set_post_page("101", {http_response("HTTP/1.1 200 OK", {}, "<html></html>")});
    posts.set_detail(moved, GetParam(), "Detailed");
    identify();
    EXPECT_EQ(view.values_of(Control::标签5).back(), Text("Detailed"));
    EXPECT_EQ(state->PictureUrlList, pictures({1}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DetailEndpoint, testing::Values(MajorType::opus, MajorType::draw),
                         [](const testing::TestParamInfo<MajorType>& type) {
                             return type.param == MajorType::opus ? "opus" : "draw";
                         });

TEST_F(CurrentSourceTest, ARefusedDetailIsARefusal)
{
    posts.set_posts(kUploader, {{{"101", {picture(1)}, {}}}});
    posts.set_post_page("101", {http_response("HTTP/1.1 200 OK", {}, "<html></html>")});
    // Code -352 is one of the listing refusal codes. From the detail endpoint it ends the whole
    // walk as refused instead of counting one failed post.
    posts.set_detail("101", {PicturePostsFake::code_reply(-352)});
    EXPECT_EQ(identify(), PicturePostsEnd::refused);
}

TEST_F(CurrentSourceTest, VisitorCookiesGoToTheServiceAloneAndNeverToTheAlbumEndpointsOrPictures)
{
    service.set_picture(1, {http_response("HTTP/1.1 200 OK", {}, FakeService::picture_bytes(1))});
    // There are two listing pages, so the second listing request is made after the cookies exist
    // and must carry them.
    posts.set_posts(kUploader, {{{"101", {picture(1)}, {}}}, {{"102", {}, {}}}});
    identify();
    testing_support::ScratchFolder folder;
    testing_support::RecordingView downloading{{}, folder.path()};
    DownloadWorkers workers;
    start_download(*state, downloading, workers);
    // Waiting for every worker makes sure all picture requests are recorded before they are
    // inspected.
    workers.wait_all();
    EXPECT_EQ(folder.content("1.jpg"), FakeService::picture_bytes(1));

    // Cookies are fetched once, from "/", and post 102 reuses them.
    EXPECT_EQ(posts.visitor_cookie_targets(), std::vector<std::string>{"/"}) << "asked once, before the first post";
    for (const RecordedRequest& request : service.api().requests()) {
        // The profile and album endpoints never get visitor cookies, whenever they are asked.
        const bool album_endpoint =
            request.path() == app_testing::kProfilePath || request.path() == app_testing::kAlbumPath;
        // Only the first listing page and the home page visit itself come before the cookies
        // exist. The second listing page has a different target, so it is expected to carry them.
        const bool before_cookies = request.target() == PicturePostsFake::listing_target(kUploader)
            || request.path() == app_testing::kHomePath;
        // Every other request must carry exactly both visitor cookies, in this order, joined by ";
        // ".
        const std::string expected = album_endpoint || before_cookies
            ? ""
            : std::string(app_testing::kVisitorCookie) + "; " + app_testing::kVisitorSinceCookie;
        EXPECT_EQ(cookies_of(request), expected) << request.target();
    }
    // Guards the loop below, which would pass without checking anything if no picture had been
    // requested.
    ASSERT_FALSE(service.pictures().requests().empty());
    for (const RecordedRequest& request : service.pictures().requests())
        EXPECT_EQ(request.header("Cookie"), std::nullopt) << "picture host: " << request.target();
}

TEST_F(CurrentSourceTest, VisitorIdsFromTheFingerEndpointPassAPageThatWantsThem)
{
    // The home page sets no cookie here, so the ids can only come from the visitor id endpoint.
    // The next line makes a post page fail without them.
    posts.give_visitor_ids_by_api_only();
    posts.refuse_pages_without_visitor_cookie();
    posts.set_posts(kUploader, {{{"101", {picture(1)}, {}}}});
    EXPECT_EQ(identify(), PicturePostsEnd::finished);
    EXPECT_EQ(state->PictureUrlList, pictures({1}));
    // The walk first tries "/" and only then asks the id endpoint.
    EXPECT_EQ(posts.visitor_cookie_targets(), (std::vector<std::string>{"/", app_testing::kVisitorIdPath}));
    // The last API request is the post page, the request whose cookies matter for this check.
    const RecordedRequest page = service.api().requests().back();
    // Only the starts of the ids the endpoint hands out are checked, which is enough to show that
    // both were turned into cookies.
    EXPECT_NE(cookies_of(page).find("buvid3=A1B2C3D4-"), std::string::npos) << cookies_of(page);
    EXPECT_NE(cookies_of(page).find("buvid4=B4B4B4B4-"), std::string::npos) << cookies_of(page);
}

TEST_F(CurrentSourceTest, AVisitorIdHoldingALineBreakIsNotSentSoItCannotAddAHeader)
{
    // The finger endpoint's JSON can write a line break as an escape: kept as
    // a cookie's value, it would end the Cookie header line and begin a
    // header of the reply's making. The other identifier is still sent.
    service.api().respond(app_testing::kHomePath, {http_response("HTTP/1.1 200 OK", {}, "<html></html>")});
    service.api().respond(app_testing::kVisitorIdPath,
                          {http_response("HTTP/1.1 200 OK", {"Content-Type: application/json; charset=utf-8"},
                                         R"({"code":0,"data":{"b_3":"A1B2\r\nX-Injected: yes","b_4":"B4B4-web"}})")});
    posts.set_posts(kUploader, {{{"101", {picture(1)}, {}}}});
    EXPECT_EQ(identify(), PicturePostsEnd::finished);
    const RecordedRequest page = service.api().requests().back();
    // Makes sure the checked request is the post page, which is sent after the ids are read.
    EXPECT_EQ(page.target(), PicturePostsFake::post_target("101"));
    // The id with the line break is dropped as a whole rather than cut short, and only the other
    // cookie remains.
    EXPECT_EQ(cookies_of(page), "buvid4=B4B4-web");
    // No request anywhere may carry the header written inside the id.
    for (const RecordedRequest& request : service.api().requests())
        EXPECT_EQ(request.header("X-Injected"), std::nullopt) << request.target();
}

TEST_F(CurrentSourceTest, APageRefusedWithoutCookiesGetsFreshOnesOnceAndIsAskedAgain)
{
    // The first visit of the home page sets no cookie, and the finger
    // endpoint is not there: only the visit after the 412 gets the cookies.
    service.api().respond_in_turn(app_testing::kHomePath,
                                  {{http_response("HTTP/1.1 200 OK", {}, "<html></html>")},
                                   PicturePostsFake::home_page_with_cookies()});
    // A post page without the visitor cookie gets a 412, which is what drives the second home page
    // visit.
    posts.refuse_pages_without_visitor_cookie();
    posts.set_posts(kUploader, {{{"101", {picture(1)}, {}}, {"102", {picture(2)}, {}}}});
    EXPECT_EQ(identify(), PicturePostsEnd::finished);
    EXPECT_EQ(state->PictureUrlList, pictures({1, 2}));
    // The sequence is "/" (no cookie), the id endpoint (not there), then "/" again after the 412.
    // That is exactly one refresh.
    EXPECT_EQ(posts.visitor_cookie_targets(),
              (std::vector<std::string>{"/", app_testing::kVisitorIdPath, "/"}));
    // Post 101 is asked twice, once refused and once after the refresh, and 102 only once because
    // it already has the fresh cookies.
    EXPECT_EQ(posts.source_targets(), app_testing::joined(listing_and_posts({"101"}), {"/opus/101", "/opus/102"}));
}

TEST_F(CurrentSourceTest, APageFailingOnTheWayIsAskedAgainAndThenCounted)
{
    posts.set_posts(kUploader, {{{"101", {picture(1)}, {}}, {"102", {picture(2)}, {}}, {"103", {picture(3)}, {}}}});
    // The first answer for 101 is a 503 and the second is its real page, so one repeat is enough.
    service.api().respond_in_turn(PicturePostsFake::post_target("101"),
                                  {kUnavailable, {posts.post_page({"101", {picture(1)}, {}}, "Poster")}});
    // Post 102 gets a 503 on every try, so all of its tries fail.
    posts.set_post_page("102", kUnavailable);
    EXPECT_EQ(identify(), PicturePostsEnd::finished);
    // Picture 2 is missing while 3 is still found, so one failed post does not stop the walk.
    EXPECT_EQ(state->PictureUrlList, pictures({1, 3}));
    const std::vector<std::string> targets = posts.source_targets();
    EXPECT_EQ(std::count(targets.begin(), targets.end(), PicturePostsFake::post_target("101")), 2);
    // The three requests for 102 match the three tries given to a failure on the way.
    EXPECT_EQ(std::count(targets.begin(), targets.end(), PicturePostsFake::post_target("102")), 3);
    EXPECT_EQ(report.listed, 3);
    EXPECT_EQ(report.failed, 1);
    // A single failed post is enough to make the report incomplete.
    EXPECT_TRUE(report.incomplete());
}

TEST_F(CurrentSourceTest, ARiskWaitCountsItsSecondsDownInTheStatusCaption)
{
    // A search of its own with a 2.5 s risk wait and no pause, retries or retry delay, so that the
    // only waiting is the countdown.
    PicturePostsSearch waiting{*state, view, {.interval_milliseconds = 0, .risk_wait_milliseconds = 2'500,
                                              .retries = 0, .retry_second_milliseconds = 0}};
    posts.set_posts(kUploader, {{{"101", {picture(1)}, {}}}});
    // The first listing answer is a -412 refusal and the second is the real page, so exactly one
    // wait happens before the walk finishes.
    service.api().respond_in_turn(PicturePostsFake::listing_target(kUploader),
                                  {{PicturePostsFake::code_reply(-412)},
                                   {PicturePostsFake::listing_reply({{"101", {}, {}}}, false)}});
    identify_uploader(*state, view, PictureSource::current, waiting);
    // wait() gives an optional report, and this dereference relies on the search having ended.
    ASSERT_EQ(waiting.wait()->end, PicturePostsEnd::finished);

    const std::vector<Text> status = view.values_of(Control::标签1);
    // 2 500 ms rounds up to 3 whole seconds, so the first caption shows three seconds.
    const auto first = std::find(status.begin(), status.end(), Text("风控等待 0:03"));
    ASSERT_NE(first, status.end()) << "the wait begins with its whole seconds rounded up";
    auto last = first;
    // Walks forward from the first wait caption for as long as the next caption is still a wait
    // caption, and each one must be smaller than the one before it.
    while (std::next(last) != status.end() && text::find(*std::next(last), "风控等待") == 1) {
        EXPECT_LT(*std::next(last), *last) << "the count only goes down";
        ++last;
    }
    // The countdown caption stops at one second. The zero only shows up in the reports below.
    EXPECT_EQ(*last, Text("风控等待 0:01"));
    // Right after the wait, only the two captions for identifying and for its end follow.
    EXPECT_EQ(std::vector<Text>(std::next(last), status.end()), (std::vector<Text>{"正在识别", "识别完毕"}));
    // The same wait in numbers: 3, 2, 1 (a slow second may be skipped), then 0.
    std::vector<std::string> waits;
    for (const std::string& told : view.reports()) {
        if (told.starts_with("risk wait "))
            waits.push_back(told);
    }
    // At least 3, not exactly 4, because the middle "2" may be skipped when a second runs slow.
    ASSERT_GE(waits.size(), 3U);
    EXPECT_EQ(waits.front(), "risk wait 3");
    EXPECT_EQ(waits[waits.size() - 2], "risk wait 1");
    EXPECT_EQ(waits.back(), "risk wait 0");
}

// The agent follows the calendar: Chrome 144 on 13 January 2026, one
// version more every 28 days, never older before it.
struct AgentCase {
    // The case's name, printed by PrintTo in place of the case's fields.
    const char* name;
    // The moment the agent is asked for, in seconds since the Unix epoch.
    std::int64_t unix_seconds;
    // The major version expected in the agent, written as it appears before ".0.0.0".
    const char* version;
    friend void PrintTo(const AgentCase& c, std::ostream* os) { *os << c.name; }
};

class BrowserAgent : public testing::TestWithParam<AgentCase> {};

TEST_P(BrowserAgent, IsADesktopChromeOfItsDay)
{
    // The agent is worked out from the given time alone.
    const Text agent = browser_user_agent(GetParam().unix_seconds);
    // The trailing space after ".0.0.0" makes the version end there, so no longer version string
    // can match.
    EXPECT_TRUE(text::contains(agent, Text("Chrome/") + GetParam().version + ".0.0.0 ")) << agent.view();
    EXPECT_TRUE(text::contains(agent, "Windows NT 10.0; Win64; x64")) << agent.view();
    EXPECT_FALSE(text::contains(agent, "Mobile")) << agent.view();
}

// In the third case, 322 days divided by 28 gives 11.5, so 11 whole steps are taken and 144 + 11 =
// 155. The first case comes before the known release and stays at 144.
INSTANTIATE_TEST_SUITE_P(Cases, BrowserAgent, testing::Values(
    AgentCase{"before_the_known_release", 1'748'736'000, "144"},  // 2025-06-01
    AgentCase{"four_weeks_after", 1'770'681'600, "145"},          // 2026-02-10
    AgentCase{"december_2026", 1'796'083'200, "155"}),            // 2026-12-01: 322 days on
    testing_support::NamedCase());

} // namespace
} // namespace fernwick
