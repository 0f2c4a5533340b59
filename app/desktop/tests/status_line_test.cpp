// The main window's status line: what the window does and how each task
// ended, in words, from the tasks' numbers, beside captions that stay as they were.

#include <filesystem>
#include <string>

#include "desktop/status_line.h"
#include "desktop_fixture.h"
#include "fake_service.h"
#include "picture_posts_fake.h"
#include "platform/text_rules.h"
#include "test_support/http_server.h"
#include "test_support/printing.h"
#include "test_support/scratch_folder.h"

namespace fernwick::desktop {
namespace {

using app_testing::FakeService;
using app_testing::PicturePostsFake;
using platform::ui::testing::process_events_until;
using testing_support::http_response;
using testing_support::ScriptedResponse;

// 60 × 60 × 1000 milliseconds, which the status line shows as 60:00.
constexpr int kHour = 3'600'000;

class StatusLineTest : public DesktopTest {
protected:
    // By default neither the interval between reads nor a risk-control wait delays anything; a
    // subclass passes other manners. Members are built in declaration order, and window is
    // declared last, so *state and workers exist by the time the window is built.
    explicit StatusLineTest(PicturePostsManners manners = {.interval_milliseconds = 0, .risk_wait_milliseconds = 0})
        : window(*state, workers, manners)
    {
        service.set_profile("Fern");
        // Downloads write into the scratch folder, which each test gets fresh.
        controls().edit_box("编辑框2").set_path(scratch.path());
    }

    platform::ui::Window& controls() { return window.window(); }
    Text caption(const Text& label) { return controls().label(label).caption(); }
    Text status() { return caption(kStatusLine); }
    void identify(const char* address) { controls().edit_box("编辑框1").set_text(address); }
    bool identified() { return caption("标签1") == Text("识别完毕"); }
    void serve_pictures(int count)
    {
        // Picture n is served whole with its own bytes, for n = 1 to count; a later set_picture
        // for one number replaces its reply.
        for (int number = 1; number <= count; ++number)
            service.set_picture(number, {http_response("HTTP/1.1 200 OK", {}, FakeService::picture_bytes(number))});
    }

    testing_support::ScratchFolder scratch;
    FakeService service;
    PicturePostsFake posts{service};
    std::unique_ptr<AppState> state = app_state_init();
    DownloadWorkers workers;
    // Built in the constructor's initializer list from the manners given.
    MainWindow window;
};

TEST_F(StatusLineTest, StartsEmptyWithTheLinkAndTheStopButtonHidden)
{
    EXPECT_EQ(status(), Text());
    EXPECT_FALSE(controls().button(kOpenFolderLink).shown());
    EXPECT_FALSE(controls().button("按钮3").shown());
}

TEST_F(StatusLineTest, TellsWhatTheAlbumFound)
{
    service.set_album({2, 1});
    identify("https://space.bilibili.com/777");
    ASSERT_TRUE(process_events_until([&] { return identified(); }));
    // The status line words the result, while the count caption keeps its older form with two
    // spaces.
    EXPECT_EQ(status(), Text("识别完毕：发现图片 3 张"));
    EXPECT_EQ(caption("标签3"), Text("发现图片  3")) << "the count's caption stays as it was";
}

TEST_F(StatusLineTest, CountsThePostsReadWhileTheSearchGoesOn)
{
    service.set_album({});
    // Two posts on the first listing page; the second page never comes.
    posts.set_posts("444", {{{"444001", {service.picture_url(1), service.picture_url(2)}, {}},
                             {"444002", {service.picture_url(3)}, {}}},
                            {}});
    // The reply that would follow post 444002 starts but never ends, so the search stays in
    // progress. The status then shows the running tally: 2 posts read, and 2 + 1 = 3 pictures.
    posts.set_listing_page("444", "444002", ScriptedResponse{"HTTP/1.1 200 OK\r\n", testing_support::Ending::hold_open});
    identify("https://space.bilibili.com/444");
    ASSERT_TRUE(process_events_until([&] { return status() == Text("正在读取动态：已读 2 篇，发现图片 3 张"); }))
        << testing_support::escaped(status().view());
    EXPECT_EQ(caption("标签1"), Text("正在识别"));
    EXPECT_EQ(caption("标签3"), Text("发现图片  3"));
}

class StatusLineDuringARiskWait : public StatusLineTest {
protected:
    StatusLineDuringARiskWait() : StatusLineTest({.interval_milliseconds = 0, .risk_wait_milliseconds = kHour}) {}
};

TEST_F(StatusLineDuringARiskWait, ShowsTheTimeLeft)
{
    service.set_album({});
    // Code -412 on the first listing page starts the hour-long wait before any post is read, hence
    // "已读 0 篇".
    posts.set_listing_page("555", "", {PicturePostsFake::code_reply(-412)});
    identify("https://space.bilibili.com/555");
    // find returning 1 means the status begins with the wait's words. The caption is awaited by
    // its beginning because its exact text is checked on the next line.
    ASSERT_TRUE(process_events_until([&] { return text::find(status(), "风控等待 ") == 1; })) << testing_support::escaped(status().view());
    EXPECT_EQ(status(), Text("风控等待 60:00：暂停读取，已读 0 篇"));
}

// How an identification that found nothing, or not everything, ends.
struct EndCase {
    std::string name;
    std::string address;
    std::string profile;  // the profile's reply; empty for the name "Fern"
    bool searched;        // whether the picture posts were asked
    std::string status;
    // Makes gtest name each case by its name field instead of dumping its bytes.
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class IdentificationEnd : public StatusLineTest, public testing::WithParamInterface<EndCase> {
protected:
    void SetUp() override
    {
        service.set_album({});
        // Each uploader number gets its own scripted trouble, so one SetUp serves every case. For
        // 412 and 500, the first post gives picture 1 and the second post fails, which is why
        // those endings count one picture.
        posts.set_posts("333", {{}});  // no posts at all
        posts.set_listing_page("404", "", {http_response("HTTP/1.1 404 Not Found", {}, "")});
        posts.set_posts("412", {{{"412001", {service.picture_url(1)}, {}}, {"412002", {service.picture_url(2)}, {}}}});
        posts.set_post_page("412002", {http_response("HTTP/1.1 200 OK", {}, PicturePostsFake::risk_control_page())});
        posts.set_posts("500", {{{"500001", {service.picture_url(1)}, {}}, {"500002", {service.picture_url(2)}, {}}}});
        posts.set_post_page("500002", {http_response("HTTP/1.1 200 OK", {}, "<html>nothing here</html>")});
        posts.set_detail("500002", {http_response("HTTP/1.1 200 OK", {}, PicturePostsFake::code_reply(4101131))});
        // The profile is replaced only when a case gives a reply; otherwise the service answers
        // with the name set in the fixture.
        if (!GetParam().profile.empty())
            service.set_api_response(app_testing::kProfilePath, {http_response("HTTP/1.1 200 OK", {}, GetParam().profile)});
    }
};

TEST_P(IdentificationEnd, SaysWhy)
{
    identify(GetParam().address.c_str());
    ASSERT_TRUE(process_events_until([&] { return identified(); }));
    EXPECT_EQ(status(), Text(GetParam().status));
    // Any request to the posts' source counts as a search. For the unknown uploader, the profile's
    // refusal ends identification before any post is asked.
    EXPECT_EQ(!posts.source_targets().empty(), GetParam().searched);
}

INSTANTIATE_TEST_SUITE_P(Cases, IdentificationEnd, testing::Values(
    EndCase{"no_pictures", "https://space.bilibili.com/333", "", true, "这位UP主没有发布图片"},
    EndCase{"unreachable", "https://space.bilibili.com/404", "", true,
            "无法访问服务（api.bilibili.com：HTTP 状态 404）"},
    EndCase{"no_such_uploader", "https://space.bilibili.com/999", R"({"code":-404,"message":"啥都木有","ttl":1})",
            false, "没有这个UP主：服务说这个编号不存在"},
    EndCase{"no_identifier", "https://space.bilibili.com/", "", true, "地址里没有UP主的编号"},
    EndCase{"refused", "https://space.bilibili.com/412", "", true,
            "被风控拒绝，已发现图片 1 张；请稍后再试"},
    EndCase{"incomplete", "https://space.bilibili.com/500", "", true, "发现图片 1 张，有些动态未能读取"}),
    testing_support::NamedCase());

TEST_F(StatusLineTest, SaysWhatADownloadSavedAndOffersItsFolder)
{
    service.set_album({3});
    serve_pictures(3);
    // Of the three pictures, the second gets a 404, so the run ends with 2 saved of 3 tried and 1
    // not saved.
    service.set_picture(2, {http_response("HTTP/1.1 404 Not Found", {}, "")});
    identify("https://space.bilibili.com/777");
    ASSERT_TRUE(process_events_until([&] { return identified(); }));

    controls().button("按钮2").click();
    // The count caption is awaited by its beginning, then the folder link, which may appear after
    // the caption changes.
    ASSERT_TRUE(process_events_until([&] { return text::find(caption("标签3"), "下载完毕") == 1; }));
    ASSERT_TRUE(process_events_until([&] { return controls().button(kOpenFolderLink).shown(); }));
    EXPECT_EQ(status(), Text("保存了 2/3 张，1 张未保存"));
    EXPECT_EQ(caption("标签3"), Text("下载完毕  2/3"));
    EXPECT_EQ(controls().button(kOpenFolderLink).caption(), Text("打开文件夹"));

    // A new identification has words of its own; the link to the last run's
    // folder stays until the next download begins.
    identify("https://space.bilibili.com/777/dynamic");
    ASSERT_TRUE(process_events_until([&] { return identified(); }));
    EXPECT_EQ(status(), Text("识别完毕：发现图片 3 张"));
    EXPECT_TRUE(controls().button(kOpenFolderLink).shown());
    // Now all three pictures are served, so the second run saves 3/3.
    service.set_picture(2, {http_response("HTTP/1.1 200 OK", {}, FakeService::picture_bytes(2))});
    controls().button("按钮2").click();
    // Checked right after the click, before any events are processed, so the link is hidden as the
    // run begins.
    EXPECT_FALSE(controls().button(kOpenFolderLink).shown()) << "hidden while the download runs";
    ASSERT_TRUE(process_events_until([&] { return status() == Text("保存了 3/3 张"); })) << testing_support::escaped(status().view());
}

} // namespace
} // namespace fernwick::desktop
