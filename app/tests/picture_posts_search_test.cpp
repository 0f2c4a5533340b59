// The current source's search on its thread beside the thread that owns it:
// a new identification cancelling a search that waits for an answer, stops
// that end the source's waits, and the download of what a running search
// found so far, or of every picture it finds when the run follows it. Built
// with the thread sanitizer, these show that none of it races.

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

#include "app/download.h"
#include "app/identification.h"
#include "app/picture_posts_search.h"
#include "app/picture_posts_session.h"
#include "fake_service.h"
#include "picture_posts_fake.h"
#include "platform/inet.h"
#include "platform/text_rules.h"
#include "recording_view.h"
#include "test_support/eventually.h"
#include "test_support/printing.h"
#include "test_support/scratch_folder.h"

namespace fernwick {
namespace {

using app_testing::FakePost;
using app_testing::FakeService;
using app_testing::PicturePostsFake;
using testing_support::eventually;
using testing_support::RecordingView;
using testing_support::ScriptedResponse;
using testing_support::ViewWrite;

class CurrentSourceConcurrency : public testing::Test {
protected:
    CurrentSourceConcurrency() { reset_picture_posts_session(); }

    bool asked(const std::string& target)
    {
        return eventually([&] {
            for (const auto& request : service.api().requests()) {
                if (request.target() == target)
                    return true;
            }
            return false;
        });
    }

    void identify(const std::string& uploader_id)
    {
        view.set_address(Text("https://space.bilibili.com/" + uploader_id));
        identify_uploader(*state, view, PictureSource::automatic, *search);
    }

    void use_manners(const PicturePostsManners& manners)
    {
        search.emplace(*state, view, manners);
    }

    testing_support::ScratchFolder folder;
    FakeService service;
    PicturePostsFake posts{service};
    std::unique_ptr<AppState> state = app_state_init();
    RecordingView view{{}, folder.path()};
    std::optional<PicturePostsSearch> search{std::in_place, *state, view, PicturePostsManners{0, 0}};
};

TEST_F(CurrentSourceConcurrency, ANewIdentificationCancelsARunningSearch)
{
    // The first uploader's listing answers only after a while, when the
    // second identification has already cancelled its search.
    posts.set_posts("111", {{{"111001", {service.picture_url(7)}, {}}}});
    const std::string late_listing = PicturePostsFake::listing_reply({{"111001", {}, {}}}, false);
    posts.set_listing_page("111", "", ScriptedResponse{"", testing_support::Ending::close, {{500, late_listing}}});
    posts.set_posts("222", {{{"222001", {service.picture_url(1)}, {}}}});

    identify("111");
    ASSERT_TRUE(asked(PicturePostsFake::listing_target("111")));
    identify("222");
    EXPECT_EQ(search->wait()->end, PicturePostsEnd::finished);

    EXPECT_EQ(state->PictureUrlList, TextList{Text(service.picture_url(1))});
    EXPECT_EQ(state->uploader_id, Text("222"));
    const std::vector<ViewWrite> writes = view.writes();
    const auto second = std::find(writes.rbegin(), writes.rend(), ViewWrite{"标签1", "正在识别"}).base() - 1;
    EXPECT_EQ(std::vector<ViewWrite>(second, writes.end()), (std::vector<ViewWrite>{{"标签1", "正在识别"},
                                                                                   {"图片框3", "0"},
                                                                                   {"标签5", ""},
                                                                                   {"标签3", "发现图片  0"},
                                                                                   {"图片框3", "6"},
                                                                                   {"标签5", "Poster"},
                                                                                   {"标签3", "发现图片  1"},
                                                                                   {"标签1", "识别完毕"}}));
}

TEST_F(CurrentSourceConcurrency, ANewSearchKeepsThePaceOfTheOneItReplacesAndEndsItsRequestAtOnce)
{
    constexpr auto kInterval = std::chrono::milliseconds(300);
    use_manners({.interval_milliseconds = static_cast<int>(kInterval.count()), .risk_wait_milliseconds = 0,
                 .retries = 0, .retry_second_milliseconds = 0});
    // The first uploader's post page never answers: its search waits on it when replaced.
    posts.set_posts("111", {{{"111001", {}, {}}}});
    posts.set_post_page("111001", {"", testing_support::Ending::hold_open});
    posts.set_posts("222", {{{"222001", {service.picture_url(1)}, {}}}});

    identify("111");
    ASSERT_TRUE(asked(PicturePostsFake::post_target("111001")));
    identify("222");
    // The held request ends with the cancel; the new search would wait for it otherwise.
    ASSERT_TRUE(asked(PicturePostsFake::post_target("222001")));
    EXPECT_EQ(search->wait()->end, PicturePostsEnd::finished);
    EXPECT_EQ(state->PictureUrlList, TextList{Text(service.picture_url(1))});

    std::vector<testing_support::RecordedRequest> paced;
    for (const auto& request : service.api().requests()) {
        if (request.path() != app_testing::kProfilePath && request.path() != app_testing::kAlbumPath)
            paced.push_back(request);
    }
    ASSERT_EQ(paced.size(), 5u) << "two listings, the home page once, two posts";
    for (std::size_t i = 1; i < paced.size(); ++i)
        EXPECT_GE(paced[i].arrived - paced[i - 1].arrived, kInterval) << paced[i].target();
}

TEST_F(CurrentSourceConcurrency, AnIdentificationCutOffHandsNothingOver)
{
    // Closing the window cancels its handler's requests while the profile
    // is awaited: the nothing discovery found then is no reason to search.
    service.set_api_response(app_testing::kProfilePath, {"", testing_support::Ending::hold_open});
    posts.set_posts("444", {{{"444001", {service.picture_url(1)}, {}}}});
    std::stop_source closing;
    std::thread handler([&] {
        const platform::WatchStop watch(closing.get_token());
        identify("444");
    });
    EXPECT_TRUE(eventually([&] { return !service.api().requests().empty(); }));
    closing.request_stop();
    handler.join();

    EXPECT_EQ(search->wait(), std::nullopt) << "no search was started";
    EXPECT_EQ(posts.source_targets(), std::vector<std::string>{});
    EXPECT_EQ(view.writes().back(), (ViewWrite{"标签1", "识别完毕"}));
}

// The source's waits, each far longer than any test, and a request the
// service holds unanswered end as soon as the search is cancelled; a wait
// that did not happen shows in a request sent.
struct WaitCase {
    const char* name;
    PicturePostsManners manners;
    ScriptedResponse listing;
    friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

class WaitEndedByCancel : public CurrentSourceConcurrency, public testing::WithParamInterface<WaitCase> {};

TEST_P(WaitEndedByCancel, SendsNothingMore)
{
    use_manners(GetParam().manners);
    posts.set_posts("333", {{{"333001", {service.picture_url(1)}, {}}}});
    posts.set_listing_page("333", "", GetParam().listing);
    identify("333");
    ASSERT_TRUE(asked(PicturePostsFake::listing_target("333")));

    search->cancel();
    EXPECT_EQ(search->wait()->end, PicturePostsEnd::stopped);
    EXPECT_EQ(posts.source_targets(), std::vector<std::string>{PicturePostsFake::listing_target("333")});
    EXPECT_NE(view.writes().back(), (ViewWrite{"标签1", "识别完毕"})) << "the cancelled search ends nothing";
}

constexpr int kHour = 3'600'000;

INSTANTIATE_TEST_SUITE_P(Cases, WaitEndedByCancel, testing::Values(
    WaitCase{"interval", {kHour, 0}, {PicturePostsFake::listing_reply({{"333001", {}, {}}}, false)}},
    WaitCase{"risk_wait", {0, kHour}, {PicturePostsFake::code_reply(-412)}},
    WaitCase{"request_in_flight", {0, 0}, {"HTTP/1.1 200 OK\r\n", testing_support::Ending::hold_open}}),
    testing_support::NamedCase());

TEST_F(CurrentSourceConcurrency, ADownloadDuringTheSearchTakesWhatItFoundSoFar)
{
    // The second listing page never comes: the search waits for it while the download runs.
    posts.set_posts("444", {{{"444001", {service.picture_url(1), service.picture_url(2)}, {}}}, {}});
    posts.set_listing_page("444", "444001", ScriptedResponse{"HTTP/1.1 200 OK\r\n", testing_support::Ending::hold_open});
    for (int number : {1, 2})
        service.set_picture(number, {testing_support::http_response("HTTP/1.1 200 OK", {}, FakeService::picture_bytes(number))});
    identify("444");
    ASSERT_TRUE(asked(PicturePostsFake::listing_target("444", "444001")));

    DownloadWorkers workers;
    start_download(*state, view, workers);
    workers.wait_all();
    EXPECT_EQ(folder.content("1.jpg"), FakeService::picture_bytes(1));
    EXPECT_EQ(folder.content("2.jpg"), FakeService::picture_bytes(2));
    EXPECT_EQ(view.values_of(Control::标签3).back(), Text("下载完毕  2"));
}

// A run taken while the search goes on, one picture after another or
// several at once, follows it: it saves every picture the search finds until
// it ends, and 标签3 shows only its progress meanwhile, while the search's
// count still reaches the view in numbers.
struct FollowCase {
    const char* name;
    int parallel;
    friend void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }
};

class DownloadFollowingTheSearch : public CurrentSourceConcurrency, public testing::WithParamInterface<FollowCase> {};

TEST_P(DownloadFollowingTheSearch, SavesEveryPictureItFinds)
{
    // The second listing page goes out when the test releases it.
    const std::vector<FakePost> second_page{{"444002", {service.picture_url(3), service.picture_url(4)}, {}}};
    posts.set_posts("444", {{{"444001", {service.picture_url(1), service.picture_url(2)}, {}}}, second_page});
    posts.set_listing_page("444", "444001",
                           {.bytes = PicturePostsFake::listing_reply(second_page, false), .after_releases = 1});
    for (int number = 1; number <= 4; ++number)
        service.set_picture(number, {testing_support::http_response("HTTP/1.1 200 OK", {}, FakeService::picture_bytes(number))});
    identify("444");
    ASSERT_TRUE(asked(PicturePostsFake::listing_target("444", "444001")));
    ASSERT_TRUE(eventually([&] { return state->PictureUrlList.count() == 2; }));

    DownloadWorkers workers;
    start_download(take_download_run(*state, view, search->latest_findings(), {.parallel = GetParam().parallel}),
                   view, workers);
    const auto reported = [&](const std::string& report) {
        return eventually([&] {
            const std::vector<std::string> reports = view.reports();
            return std::find(reports.begin(), reports.end(), report) != reports.end();
        });
    };
    ASSERT_TRUE(reported("picture 2/2"));
    service.api().release();
    workers.wait_all();

    for (int number = 1; number <= 4; ++number)
        EXPECT_EQ(folder.content(std::to_string(number) + ".jpg"), FakeService::picture_bytes(number)) << number;
    const std::vector<Text> captions = view.values_of(Control::标签3);
    const auto began = std::find(captions.begin(), captions.end(), Text("正在下载  1/2"));
    ASSERT_NE(began, captions.end());
    for (auto shown = began; shown != captions.end() - 1; ++shown)
        EXPECT_EQ(text::find(*shown, "正在下载"), 1) << std::string(shown->view());
    EXPECT_EQ(captions.back(), Text("下载完毕  4"));
    EXPECT_EQ(view.values_of(Control::进度条1).back(), Text("100"));
    EXPECT_TRUE(reported("found 4")) << "the count still reaches the view in numbers";
    EXPECT_TRUE(reported("saved 4/4"));
}

INSTANTIATE_TEST_SUITE_P(Ways, DownloadFollowingTheSearch, testing::Values(
    FollowCase{"one_after_another", 1},
    FollowCase{"side_by_side", 3}),
    testing_support::NamedCase());

} // namespace
} // namespace fernwick
