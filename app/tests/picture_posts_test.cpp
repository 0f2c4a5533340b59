// Identification with the current source against a loopback fake of the
// service's picture posts: the walk over the listing and the posts' pages,
// the uploader's name, the risk control's refusals, failures and bad input.

#include "app/picture_posts_search.h"

#include <gtest/gtest.h>

#include "current_source_fixture.h"
#include "platform/text_rules.h"
#include "test_support/printing.h"
#include "test_support/utf8.h"

namespace fernwick {
namespace {

using app_testing::CurrentSourceTest;
using app_testing::FakePost;
using app_testing::FakeService;
using app_testing::joined;
using app_testing::kUploader;
using app_testing::PicturePostsFake;
using testing_support::http_response;
using testing_support::ScriptedResponse;
using testing_support::kNothingFoundWrites;
using testing_support::ViewWrite;

TEST_F(CurrentSourceTest, TakesEveryPostsPicturesPageAfterPageInOrder)
{
    // The first listing page holds 101 (top pictures 1 and 2, then an empty paragraph, then
    // paragraphs with 3 and 4), 102 (a single empty paragraph) and the blocked 103 with picture 9.
    // The second page holds only 104, with picture 5.
    posts.set_posts(kUploader, {{{"101", {picture(1), picture(2)}, {{}, {picture(3)}, {picture(4)}}},
                                 {"102", {}, {{}}},
                                 {"103", {picture(9)}, {}, true}},
                                {{"104", {}, {{picture(5)}}}}});

    EXPECT_EQ(identify(), PicturePostsEnd::finished);

    EXPECT_EQ(state->PictureUrlList, pictures({1, 2, 3, 4, 5}));
    EXPECT_EQ(state->picture_count_text, Text("5"));
    // The second listing page is asked with an offset of 103, the last post of the first page,
    // even though 103 was blocked.
    EXPECT_EQ(posts.source_targets(),
              joined(listing_and_posts({"101", "102", "103"}), listing_and_posts({"104"}, "103")));
    // The count caption is written at 0 and then once for each picture found, which gives six
    // writes for five pictures.
    EXPECT_EQ(view.values_of(Control::标签3), (std::vector<Text>{"发现图片  0", "发现图片  1", "发现图片  2",
                                                                 "发现图片  3", "发现图片  4", "发现图片  5"}));
    // Whatever else was written, the walk's last write is the caption for the end of
    // identification.
    EXPECT_EQ(view.writes().back(), (ViewWrite{"标签1", "识别完毕"}));
}

TEST_F(CurrentSourceTest, AsksAsABrowserFromTheSpacePageOnlyForItsOwnRequests)
{
    posts.set_posts(kUploader, {{{"101", {picture(1)}, {}}}});
    identify();
    for (const auto& request : service.api().requests()) {
        // Only the profile and album endpoints count as not the walk's own requests.
        const bool own = request.path() != app_testing::kProfilePath && request.path() != app_testing::kAlbumPath;
        const std::string agent = request.header("User-Agent").value_or("");
        // The album endpoints keep the agent with version 50, and every request of the walk's own
        // must use a different one.
        EXPECT_EQ(agent.find("Chrome/50.") == std::string::npos, own) << request.target() << ": " << agent;
        // Only the walk's own requests carry the uploader's space page, with id 12345, as their
        // Referer.
        EXPECT_EQ(request.header("Referer") == "https://space.bilibili.com/12345", own) << request.target();
    }
    // The fourth API request, index 3, is checked for the host header of the post pages' site.
    EXPECT_EQ(service.api().requests().at(3).header("Host"), "www.bilibili.com");
}

TEST_F(CurrentSourceTest, TakesPictureAddressesAsTheOriginalsOverHttpOnly)
{
    const std::string host = "i0.hdslb.com/bfs/new_dyn/";
    posts.set_posts(kUploader, {{{"101",
                                  {"//" + host + "a.jpg", "http://" + host + "b.png@1e_1c.webp"},
                                  {{"ftp://" + host + "c.jpg", "", "data:image/png;base64,AAAA", "https://" + host
                                    + "d.gif@100w"}}}}});
    identify();
    EXPECT_EQ(state->PictureUrlList, (TextList{Text("https://" + host + "a.jpg"), Text("http://" + host + "b.png"),
                                               Text("https://" + host + "d.gif")}));
    // The count matches the three addresses kept, not the six given.
    EXPECT_EQ(state->picture_count_text, Text("3"));
}

TEST_F(CurrentSourceTest, TheAlbumEndpointsFindingPicturesLeaveTheCurrentSourceUnasked)
{
    // Once the album endpoints have found pictures, the walk over the posts is not started at all.
    service.set_album({2});
    posts.set_posts(kUploader, {{{"101", {picture(9)}, {}}}});
    identify();
    EXPECT_EQ(state->PictureUrlList, pictures({1, 2}));
    // No listing and no post page was asked, so picture 9 from the posts never appears.
    EXPECT_TRUE(posts.source_targets().empty());
    EXPECT_EQ(view.writes().back(), (ViewWrite{"标签1", "识别完毕"}));
}

TEST_F(CurrentSourceTest, ChosenAloneItSkipsTheAlbumEndpoints)
{
    posts.set_posts(kUploader, {{{"101", {picture(1)}, {}}}});
    identify(PictureSource::current);
    // Only the current source is asked, which is one listing page and one post.
    EXPECT_EQ(posts.source_targets(), listing_and_posts({"101"}));
    EXPECT_EQ(service.api().requests().size(), 3u) << "the listing, the home page for cookies, the post";
    EXPECT_EQ(state->PictureUrlList, pictures({1}));
}

TEST_F(CurrentSourceTest, FindingNothingLeavesTheWindowsWritesAsTheAlbumEndpointsGiveThem)
{
    // An empty listing and a listing that answers 404 must both leave the same writes as the album
    // endpoints make when they find nothing.
    for (const ScriptedResponse& listing : {ScriptedResponse{PicturePostsFake::listing_reply({}, false)},
                                           ScriptedResponse{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"}}) {
        posts.set_listing_page(kUploader, "", listing);
        identify();
        EXPECT_TRUE(state->PictureUrlList.empty());
        EXPECT_EQ(view.writes(), kNothingFoundWrites);
        // Clearing the writes after each round makes each round's writes be compared on their own.
        view.clear_writes();
    }
}

// Where the uploader's name comes from: the profile when it gave one, else
// the first post's author, else the card when there is no post.
struct NameCase {
    const char* name;
    // Whether the profile endpoint is set up to give a name.
    bool profile_named;
    // Whether the listing holds posts or a single empty page.
    bool has_posts;
    // The values the name control receives, in order.
    std::vector<Text> names_shown;
    std::vector<Text> avatars_shown; // sizes of the avatar bytes
    // Whether the card endpoint must be asked exactly once.
    bool card_asked;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class UploaderName : public CurrentSourceTest, public testing::WithParamInterface<NameCase> {};

TEST_P(UploaderName, ComesFromTheFirstSourceThatHasIt)
{
    const NameCase& c = GetParam();
    if (c.profile_named)
        service.set_profile("Fern");
    // The card is always ready to answer, so any case that does not ask it shows that the earlier
    // sources were used first.
    posts.set_card("Carded");
    posts.set_posts(kUploader, c.has_posts ? std::vector<std::vector<FakePost>>{{{"101", {}, {}}, {"102", {}, {}}}}
                                           : std::vector<std::vector<FakePost>>{{}},
                    "Poster");
    identify();
    EXPECT_EQ(view.values_of(Control::标签5), c.names_shown);
    EXPECT_EQ(view.values_of(Control::图片框3), c.avatars_shown);
    const std::vector<std::string> targets = posts.source_targets();
    // The card is asked at most once, and only in the case that expects it.
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/x/web-interface/card?mid=12345"), c.card_asked ? 1 : 0);
}

// With a profile name, that name is shown alone with the 6-byte avatar. Without one, an empty name
// and an empty avatar come first, then the author or the card with the 6-byte avatar. The card is
// asked only when there are no posts.
INSTANTIATE_TEST_SUITE_P(Cases, UploaderName, testing::Values(
    NameCase{"profile_named_posts", true, true, {"Fern"}, {"6"}, false},
    NameCase{"profile_named_no_post", true, false, {"Fern"}, {"6"}, false},
    NameCase{"first_post_author", false, true, {"", "Poster"}, {"0", "6"}, false},
    NameCase{"card_without_posts", false, false, {"", "Carded"}, {"0", "6"}, true}),
    testing_support::NamedCase());

TEST_F(CurrentSourceTest, ANameInChineseReachesTheWindow)
{
    // The author's name is given as UTF-8, and the walk must pass it to the window unchanged.
    posts.set_posts(kUploader, {{{"101", {}, {}}}}, testing_support::utf8(u8"蕨类作者"));
    identify();
    // The empty first value is the profile, which gave no name.
    EXPECT_EQ(view.values_of(Control::标签5), (std::vector<Text>{"", "蕨类作者"}));
}

// The risk control's refusals, each in the place it may come from. Each is
// met twice: refused once the request is asked again and the walk goes on;
// refused twice the walk stops, keeping what it found.
struct RefusalCase {
    const char* name;
    // The request that is refused: the listing page after offset 102, post 102's page, or the card
    // when the listing is empty.
    enum Where { second_listing_page, second_post, card } where;
    // The raw answer that is returned in place of the real one for each refusal.
    std::string reply;
    std::vector<int> kept; // the pictures found before the second refusal
    // A post page's HTTP 412 first gets fresh visitor cookies and is asked
    // again: it takes one refusal more to reach the risk wait.
    bool refreshes_cookies = false;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

// A 412 with no body, which tests a refusal given by the HTTP status rather than by a code.
const std::string kHttp412 = http_response("HTTP/1.1 412 Precondition Failed", {}, "");

class RiskControl : public CurrentSourceTest, public testing::WithParamInterface<RefusalCase> {
protected:
    // Sets the walk up with the refusal answered `times` times before the real answer.
    void refuse(int times)
    {
        const RefusalCase& c = GetParam();
        // With one refusal, the cookie refresh already absorbs it. With two, a third is needed:
        // the first gets fresh cookies, the second leads to the wait, and the third stops the
        // walk.
        if (c.refreshes_cookies && times > 1)
            ++times;
        if (c.where == RefusalCase::card) {
            // An empty listing leaves the card as the only place the name can come from.
            posts.set_listing_page(kUploader, "", {PicturePostsFake::listing_reply({}, false)});
            // The refusals come first and the card's real answer comes last.
            std::vector<ScriptedResponse> turns(static_cast<std::size_t>(times), ScriptedResponse{c.reply});
            turns.push_back({FakeService::reply(R"({"card":{"name":"Carded","face":""}})")});
            service.api().respond_in_turn(app_testing::kCardPath, turns);
            return;
        }
        const std::vector<std::vector<FakePost>> pages{{{"101", {picture(1)}, {}}, {"102", {picture(2)}, {}}},
                                                       {{"103", {picture(3)}, {}}}};
        // The two listing pages give posts 101 and 102, then 103 after offset 102.
        posts.set_posts(kUploader, pages);
        std::vector<ScriptedResponse> turns(static_cast<std::size_t>(times), ScriptedResponse{c.reply});
        if (c.where == RefusalCase::second_listing_page) {
            turns.push_back({PicturePostsFake::listing_reply(pages[1], false)});
            // Only the listing page asked with offset 102 is refused. The first page answers
            // normally.
            service.api().respond_in_turn(PicturePostsFake::listing_target(kUploader, "102"), turns);
        } else {
            // The real page of 102 comes after the refusals, so a walk that waits only once still
            // finds picture 2.
            turns.push_back({posts.post_page(pages[0][1], "Poster")});
            service.api().respond_in_turn(PicturePostsFake::post_target("102"), turns);
        }
    }
};

TEST_P(RiskControl, IsWaitedOutOnceAndTheWalkGoesOn)
{
    refuse(1);
    EXPECT_EQ(identify(), PicturePostsEnd::finished);
    // The card case finds no pictures, so it checks that the name arrived after the wait.
    if (GetParam().where == RefusalCase::card)
        EXPECT_EQ(view.values_of(Control::标签5).back(), Text("Carded"));
    else
        EXPECT_EQ(state->PictureUrlList, pictures({1, 2, 3}));
}

TEST_P(RiskControl, TwiceStopsTheWalkKeepingWhatItFound)
{
    refuse(2);
    EXPECT_EQ(identify(), PicturePostsEnd::refused);
    const std::vector<std::string> targets = posts.source_targets();
    ASSERT_GE(targets.size(), 2u);
    // After the wait, the refused request is asked once more, and that second refusal is the last
    // request.
    EXPECT_EQ(targets[targets.size() - 1], targets[targets.size() - 2]) << "the refused request is asked once more";
    if (GetParam().where == RefusalCase::card) {
        // For the card, this is the listing, then the card refused, then the card refused again.
        EXPECT_EQ(targets.size(), 3u);
    }
    TextList kept;
    for (int number : GetParam().kept)
        kept.append(Text(picture(number)));
    EXPECT_EQ(state->PictureUrlList, kept);
    // The count caption agrees with what was kept, including "0" for the card case.
    EXPECT_EQ(state->picture_count_text, text::decimal(kept.count()));
    // The end caption is written even when the walk was refused.
    EXPECT_EQ(view.writes().back(), (ViewWrite{"标签1", "识别完毕"}));
}

// A refused listing page keeps pictures 1 and 2 from the first page. A refused post keeps only 1.
// The card case keeps nothing.
INSTANTIATE_TEST_SUITE_P(Cases, RiskControl, testing::Values(
    RefusalCase{"code_352", RefusalCase::second_listing_page, PicturePostsFake::code_reply(-352), {1, 2}},
    RefusalCase{"code_412", RefusalCase::second_listing_page, PicturePostsFake::code_reply(-412), {1, 2}},
    RefusalCase{"code_509", RefusalCase::second_listing_page, PicturePostsFake::code_reply(-509), {1, 2}},
    RefusalCase{"code_799", RefusalCase::second_listing_page, PicturePostsFake::code_reply(-799), {1, 2}},
    RefusalCase{"listing_http_412", RefusalCase::second_listing_page, kHttp412, {1, 2}},
    RefusalCase{"risk_page", RefusalCase::second_post, PicturePostsFake::risk_control_page(), {1}},
    RefusalCase{"post_http_412", RefusalCase::second_post, kHttp412, {1}, true},
    RefusalCase{"card_code_412", RefusalCase::card, PicturePostsFake::code_reply(-412), {}}),
    testing_support::NamedCase());

// A listing page that fails ends the walk: after its tries nothing more is
// asked, what the pages before it gave stays, and the walk says it failed.
// A failure on the way (no reply, 503) is tried three times; a reply that
// answers (an error page, an error code, 404) once.
struct FailedListingCase {
    const char* name;
    // The scripted answer for the second listing page, the one asked with offset 101.
    ScriptedResponse reply;
    // How many times that page is expected to be asked before the walk ends.
    std::size_t tries;
    friend void PrintTo(const FailedListingCase& c, std::ostream* os) { *os << c.name; }
};

class FailedListing : public CurrentSourceTest, public testing::WithParamInterface<FailedListingCase> {};

TEST_P(FailedListing, EndsTheWalkAtOnce)
{
    posts.set_posts(kUploader, {{{"101", {picture(1)}, {}}}, {{"102", {picture(2)}, {}}}});
    // Only the second page is broken, so picture 1 from the first page must be kept.
    posts.set_listing_page(kUploader, "101", GetParam().reply);
    EXPECT_EQ(identify(), PicturePostsEnd::listing_failed);
    EXPECT_EQ(state->PictureUrlList, pictures({1}));
    // The walk's requests are the first page, post 101, then the second page asked exactly `tries`
    // times and nothing after it.
    const std::vector<std::string> tries(GetParam().tries, PicturePostsFake::listing_target(kUploader, "101"));
    EXPECT_EQ(posts.source_targets(), joined(listing_and_posts({"101"}), tries));
    EXPECT_TRUE(report.incomplete());
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedListing, testing::Values(
    FailedListingCase{"no_reply", {"", testing_support::Ending::reset}, 3},
    FailedListingCase{"unavailable", {http_response("HTTP/1.1 503 Service Unavailable", {}, "")}, 3},
    FailedListingCase{"not_json", {http_response("HTTP/1.1 200 OK", {}, "<html>busy</html>")}, 1},
    FailedListingCase{"error_code", {PicturePostsFake::code_reply(-400)}, 1},
    FailedListingCase{"not_found", {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"}, 1}),
    testing_support::NamedCase());

TEST_F(CurrentSourceTest, PagesWithoutAWholeStateCountAsFailedAndTheWalkGoesOn)
{
    // This post would give pictures 2 to 5 if its page were whole.
    const FakePost cut{"102", {picture(2), picture(3)}, {{picture(4)}, {picture(5)}}};
    const std::string whole = posts.post_page(cut, "Poster");
    // The body starts after the blank line that ends the headers, which is 4 characters past where
    // "\r\n\r\n" is found.
    const std::string body = whole.substr(whole.find("\r\n\r\n") + 4);
    // The state object ends inside the address of the post's last picture,
    // so its list of modules never closes: the post adds nothing.
    const std::string cut_page = http_response("HTTP/1.1 200 OK", {}, body.substr(0, body.rfind(R"(","width")") - 3));
    posts.set_posts(kUploader, {{{"101", {picture(1)}, {}}, cut, {"103", {picture(6)}, {}}, {"104", {}, {}}}});
    // Post 101's page has no data, and no detail reply is set for it, so its picture 1 is lost as
    // well.
    posts.set_post_page("101", {http_response("HTTP/1.1 200 OK", {}, "<html><body>moved</body></html>")});
    posts.set_post_page("102", {cut_page});
    // Post 104's page resets its connection on each try, so it fails after its tries.
    posts.set_post_page("104", {"", testing_support::Ending::reset});
    EXPECT_EQ(identify(), PicturePostsEnd::finished);
    // Only post 103's picture survives. The walk still finishes normally.
    EXPECT_EQ(state->PictureUrlList, pictures({6}));
    // 101 and 102 were asked by their second way too, which has nothing; 104 never answered.
    EXPECT_EQ(report.listed, 4);
    // Posts 101, 102 and 104 fail. Post 103 does not.
    EXPECT_EQ(report.failed, 3);
}

TEST_F(CurrentSourceTest, APostOfFiveHundredPicturesKeepsTheirOrder)
{
    FakePost post{"101", {}, {}};
    TextList expected;
    for (int i = 1; i <= 500; ++i) {
        const std::string address = "https://i0.hdslb.com/bfs/new_dyn/" + std::to_string(i) + ".jpg";
        (i <= 100 ? post.top_pictures : post.paragraphs.emplace_back()).push_back(address);
        expected.append(Text(address));
    }
    posts.set_posts(kUploader, {{post}});
    identify();
    EXPECT_EQ(state->PictureUrlList, expected);
    // The count caption reaches three digits without losing any picture.
    EXPECT_EQ(state->picture_count_text, Text("500"));
}

TEST_F(CurrentSourceTest, AListingThatGoesRoundInACircleEndsTheWalk)
{
    const std::vector<FakePost> page{{"101", {picture(1)}, {}}, {"102", {picture(2)}, {}}};
    posts.set_posts(kUploader, {page});
    // Every page, the first and those after any offset, is this one.
    posts.set_listing_page(kUploader, "", {PicturePostsFake::listing_reply(page, true)});
    // Any listing request on this path, whatever its offset, gets the same page and says there is
    // more.
    service.api().respond(app_testing::kPostListingPath, {PicturePostsFake::listing_reply(page, true)});
    EXPECT_EQ(identify(), PicturePostsEnd::came_round);
    EXPECT_TRUE(report.incomplete());
    EXPECT_EQ(state->PictureUrlList, pictures({1, 2}));
    // After the first page and its two posts, the page after offset 102 is asked once. It repeats
    // posts the walk has already seen, so the walk stops without asking them again.
    EXPECT_EQ(posts.source_targets(),
              joined(listing_and_posts({"101", "102"}), {PicturePostsFake::listing_target(kUploader, "102")}));
}

// A listing that always says "more", with new offsets and new posts, ends at
// the walk's bounds, set small here.
struct BoundCase {
    const char* name;
    // The most listing pages the walk may ask.
    int most_pages;
    // The most posts the walk may list.
    int most_posts;
    // The end the walk must report.
    PicturePostsEnd end;
    // How many posts it must have listed when it stops.
    int listed;
    friend void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }
};

class EndlessListing : public CurrentSourceTest, public testing::WithParamInterface<BoundCase> {};

TEST_P(EndlessListing, EndsAtTheWalksBound)
{
    // Page k holds posts 2k+1 and 2k+2 and goes on after the second.
    for (int page = 0; page < 10; ++page) {
        const std::string first = std::to_string(1000 + 2 * page + 1);
        const std::string second = std::to_string(1000 + 2 * page + 2);
        // Page k is keyed by 1000 + 2k, the second post of page k - 1. For example, page 1 uses
        // offset 1002, the last post of page 0.
        posts.set_listing_page(kUploader, page == 0 ? "" : std::to_string(1000 + 2 * page),
                               {PicturePostsFake::listing_reply({{first, {}, {}}, {second, {}, {}}}, true)});
    }
    PicturePostsManners manners = app_testing::kQuickManners;
    manners.most_pages = GetParam().most_pages;
    manners.most_posts = GetParam().most_posts;
    PicturePostsSearch bounded{*state, view, manners};
    identify_uploader(*state, view, PictureSource::current, bounded);
    // If wait() gives no report, a default one takes its place, and the checks below then fail
    // rather than crash.
    const PicturePostsReport met = bounded.wait().value_or(PicturePostsReport{});
    EXPECT_EQ(met.end, GetParam().end);
    EXPECT_EQ(met.listed, GetParam().listed);
    EXPECT_TRUE(met.incomplete());
}

// Three pages of two posts stop at 6 listed. A bound of 5 posts stops in the middle of the third
// page, at 5 listed.
INSTANTIATE_TEST_SUITE_P(Cases, EndlessListing, testing::Values(
    BoundCase{"pages", 3, 100, PicturePostsEnd::too_many_pages, 6},
    BoundCase{"posts", 100, 5, PicturePostsEnd::too_many_posts, 5}),
    testing_support::NamedCase());

TEST_F(CurrentSourceTest, TenThousandPostsAreWalkedToTheEnd)
{
    constexpr int kPosts = 10'000;
    std::vector<FakePost> page;
    for (int i = 1; i <= kPosts; ++i)
        page.push_back({std::to_string(100'000 + i), {}, {}});
    // Every answer keeps its connection for the next request, so that the
    // walk costs no handshake per post.
    using testing_support::Ending;
    // All 10 000 posts come on one listing page that says nothing more follows.
    posts.set_listing_page(kUploader, "", {PicturePostsFake::listing_reply(page, false), Ending::keep_alive});
    const ScriptedResponse not_found{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", Ending::keep_alive};
    // Every post answers 404, which counts as an answer and is asked only once.
    for (const FakePost& post : page)
        posts.set_post_page(post.opus_id, not_found);
    // Only the last post has a real page, with picture 1. It is set after the loop, so it replaces
    // that post's 404.
    posts.set_post_page(page.back().opus_id, {posts.post_page({"", {picture(1)}, {}}, "Poster"), Ending::keep_alive});

    EXPECT_EQ(identify(), PicturePostsEnd::finished);
    EXPECT_EQ(state->PictureUrlList, pictures({1}));
    // One listing request plus exactly one request per post, so no 404 was asked again.
    EXPECT_EQ(posts.source_targets().size(), 1u + kPosts);
    // Every post except the last counts as failed: 10 000 - 1 = 9 999.
    EXPECT_EQ(report.failed, kPosts - 1);
}

} // namespace
} // namespace fernwick
