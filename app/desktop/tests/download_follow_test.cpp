// "开始下载" pressed while the search of the picture posts goes on: the run
// saves every picture the search finds until it ends, counting them as they
// come in 标签3, which the search's own count leaves alone meanwhile; a stop
// or a new identification ends a run that waits for the search; and the
// files of pictures found after the start are replaced only when the
// uploader's own.

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/folder_record.h"
#include "desktop_fixture.h"
#include "fake_service.h"
#include "picture_posts_fake.h"
#include "platform/text_rules.h"
#include "test_support/http_server.h"
#include "test_support/scratch_folder.h"

namespace fernwick::desktop {
namespace {

using app_testing::FakePost;
using app_testing::FakeService;
using app_testing::PicturePostsFake;
using platform::ui::testing::process_events_until;
using testing_support::http_response;

constexpr const char* kUploader = "555";

class DownloadFollowingTheSearch : public DesktopTest {
protected:
    DownloadFollowingTheSearch()
    {
        service.set_profile("Fern");
        service.set_album({});
        // Three listing pages of one post each; the second and the third go
        // out only when the test releases them, one release each.
        const std::vector<FakePost> pages[] = {{{"555001", {picture(1), picture(2)}, {}}},
                                               {{"555002", {picture(3), picture(4)}, {}}},
                                               {{"555003", {picture(5)}, {}}}};
        posts.set_posts(kUploader, {pages[0], pages[1], pages[2]});
        posts.set_listing_page(kUploader, "555001", {.bytes = PicturePostsFake::listing_reply(pages[1], true),
                                                     .after_releases = 1});
        posts.set_listing_page(kUploader, "555002", {.bytes = PicturePostsFake::listing_reply(pages[2], false),
                                                     .after_releases = 2});
        for (int number = 1; number <= 6; ++number)
            service.set_picture(number, {http_response("HTTP/1.1 200 OK", {}, FakeService::picture_bytes(number))});
        controls().edit_box("编辑框2").set_path(folder.path());
        controls().show();
    }
    ~DownloadFollowingTheSearch() override { workers.stop_all(); }

    std::string picture(int number) const { return service.picture_url(number); }
    platform::ui::Window& controls() { return window.window(); }
    Text caption(const char* label) { return controls().label(label).caption(); }

    // Identifies the uploader; true once the search has found the first
    // post's two pictures and waits for the second listing page.
    [[nodiscard]] bool identify_up_to_the_second_page()
    {
        controls().edit_box("编辑框1").set_text(Text(std::string("https://space.bilibili.com/") + kUploader));
        return process_events_until([&] {
            const auto requests = service.api().requests();
            return std::any_of(requests.begin(), requests.end(), [](const auto& request) {
                       return request.target() == PicturePostsFake::listing_target(kUploader, "555001");
                   }) && caption("标签3") == Text("发现图片  2");
        });
    }

    // Presses "开始下载" and records 标签3 from then on.
    void start_and_record()
    {
        controls().label("标签3").on_caption_written([this](const Text& shown) { progress.push_back(shown); });
        controls().button("按钮2").click();
    }

    bool shown(const char* wanted)
    {
        return process_events_until([&] { return std::find(progress.begin(), progress.end(), Text(wanted)) != progress.end(); });
    }

    testing_support::ScratchFolder folder;
    FakeService service;
    PicturePostsFake posts{service};
    std::unique_ptr<AppState> state = app_state_init();
    std::vector<Text> progress; // 标签3 from the press on, as the GUI thread shows it
    DownloadWorkers workers;
    MainWindow window{*state, workers, {.interval_milliseconds = 0, .risk_wait_milliseconds = 0}};
};

TEST_F(DownloadFollowingTheSearch, SavesEveryPictureTheSearchFindsCountingThemAsTheyCome)
{
    ASSERT_TRUE(identify_up_to_the_second_page());
    start_and_record();
    ASSERT_TRUE(shown("正在下载  2/2"));
    service.api().release();
    // The third page is still held: picture 4's caption counts what was found by then.
    ASSERT_TRUE(shown("正在下载  4/4"));
    EXPECT_EQ(caption(kStatusLine), Text("正在下载：按 Esc 或「停止」可以停止"))
        << "the search's news leaves the status line to the run";
    service.api().release();
    ASSERT_TRUE(shown("下载完毕  5"));
    workers.wait_all();
    ASSERT_TRUE(process_events_until([&] { return caption(kStatusLine) == Text("保存了 5/5 张"); }));

    EXPECT_EQ(caption("标签1"), Text("识别完毕"));
    // Picture 3 is shown before or after the search found picture 4.
    const std::vector<Text> before_four{"正在下载  1/2", "正在下载  1/2", "正在下载  2/2", "正在下载  3/3",
                                        "正在下载  4/4", "正在下载  5/5", "下载完毕  5"};
    std::vector<Text> after_four = before_four;
    after_four[3] = "正在下载  3/4";
    EXPECT_TRUE(progress == before_four || progress == after_four) << testing::PrintToString(progress);
    EXPECT_EQ(caption("标签3"), Text("下载完毕  5"));
    EXPECT_EQ(controls().tab_control("高级选择夹1").page(), 0);
    EXPECT_EQ(controls().progress_bar("进度条1").position(), 100);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}));
    for (int number = 1; number <= 5; ++number)
        EXPECT_EQ(folder.content(std::to_string(number) + ".jpg"), FakeService::picture_bytes(number)) << number;
    EXPECT_EQ(service.picture_requests_up_to(5), 5) << "each picture asked for once";
}

enum class EndBy { stop_button, closing_the_window };

struct WaitEndCase {
    std::string name;
    EndBy by;
    const char* last_run_caption; // nothing when the run ends untold
};

void PrintTo(const WaitEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunWaitingForTheSearch : public DownloadFollowingTheSearch, public testing::WithParamInterface<WaitEndCase> {};

TEST_P(RunWaitingForTheSearch, EndsAtOnceWithWhatItSaved)
{
    ASSERT_TRUE(identify_up_to_the_second_page());
    start_and_record();
    ASSERT_TRUE(shown("正在下载  2/2"));
    ASSERT_TRUE(process_events_until([&] { return controls().button(kStopButton).shown(); }));

    if (GetParam().by == EndBy::stop_button) {
        controls().button(kStopButton).click();
        ASSERT_TRUE(shown(GetParam().last_run_caption));
        workers.wait_all();
    } else {
        controls().close();
        // Returns only once the run has ended: its wait for the search ends with the stop.
        workers.stop_all();
    }
    const std::vector<Text> at_run_end = progress;

    // The search goes on to its end; the folder keeps what the run saved.
    service.api().release();
    service.api().release();
    ASSERT_TRUE(process_events_until([&] { return caption("标签1") == Text("识别完毕"); }));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"1.jpg", "2.jpg"}));
    EXPECT_EQ(service.picture_requests_up_to(5), 2);
    EXPECT_EQ(state->PictureUrlList.count(), 5);
    if (GetParam().by == EndBy::stop_button) {
        EXPECT_EQ(at_run_end.back(), Text(GetParam().last_run_caption));
        // With the run over, 标签3 shows the search's count again.
        ASSERT_TRUE(process_events_until([&] { return caption("标签3") == Text("发现图片  5"); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, RunWaitingForTheSearch, testing::Values(
    WaitEndCase{"the_stop_button", EndBy::stop_button, "下载完毕  2"},
    WaitEndCase{"closing_the_window", EndBy::closing_the_window, nullptr}),
    [](const testing::TestParamInfo<WaitEndCase>& c) { return c.param.name; });

TEST_F(DownloadFollowingTheSearch, ANewIdentificationEndsTheRunWithTheOldUploadersPictures)
{
    posts.set_posts("666", {{{"666001", {picture(6)}, {}}}});
    ASSERT_TRUE(identify_up_to_the_second_page());
    start_and_record();
    ASSERT_TRUE(shown("正在下载  2/2"));

    controls().edit_box("编辑框1").set_text("https://space.bilibili.com/666");
    ASSERT_TRUE(shown("下载完毕  2"));
    workers.wait_all();
    ASSERT_TRUE(process_events_until([&] { return caption("标签1") == Text("识别完毕"); }));

    EXPECT_EQ(state->PictureUrlList, TextList{Text(picture(6))});
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"1.jpg", "2.jpg"}));
    EXPECT_EQ(service.picture_requests(6), 0) << "the run takes nothing of the new uploader";
    EXPECT_EQ(std::count_if(progress.begin(), progress.end(),
                            [](const Text& shown) { return text::find(shown, "正在下载") == 1; }),
              3);
}

// The save folder was checked for the pictures found when the run began;
// a file of a picture found later that is there already was asked about by
// nobody, so the run replaces it only when the uploader's earlier download
// wrote it.
struct LaterFileCase {
    std::string name;
    bool written_by_the_uploaders_download;
    const char* last_caption;
};

void PrintTo(const LaterFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileOfAPictureFoundLater : public DownloadFollowingTheSearch, public testing::WithParamInterface<LaterFileCase> {};

TEST_P(FileOfAPictureFoundLater, IsReplacedOnlyWhenTheUploadersOwn)
{
    const bool uploaders_own = GetParam().written_by_the_uploaders_download;
    std::ofstream(folder.path() / "4.jpg") << "there before";
    if (uploaders_own) {
        ASSERT_TRUE(remember_download(folder.path(), kUploader, 5));
    }
    ASSERT_TRUE(identify_up_to_the_second_page());
    start_and_record();
    ASSERT_TRUE(shown("正在下载  2/2"));
    service.api().release();
    service.api().release();
    ASSERT_TRUE(shown(GetParam().last_caption));
    workers.wait_all();

    EXPECT_EQ(folder.content("4.jpg"), uploaders_own ? FakeService::picture_bytes(4) : "there before");
    EXPECT_EQ(service.picture_requests(4), uploaders_own ? 1 : 0);
    for (int number : {1, 2, 3, 5})
        EXPECT_EQ(folder.content(std::to_string(number) + ".jpg"), FakeService::picture_bytes(number)) << number;
}

INSTANTIATE_TEST_SUITE_P(Owners, FileOfAPictureFoundLater, testing::Values(
    LaterFileCase{"the_users_own_file", false, "下载完毕  4/5"},
    LaterFileCase{"the_uploaders_earlier_picture", true, "下载完毕  5"}),
    [](const testing::TestParamInfo<LaterFileCase>& c) { return c.param.name; });

} // namespace
} // namespace fernwick::desktop
