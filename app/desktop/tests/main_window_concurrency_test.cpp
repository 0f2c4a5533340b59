// The main window's handlers beside running download workers: the address
// box's handler on the GUI thread while workers write the controls, and the
// window's destruction while transfers stall. Built with the thread
// sanitizer, these show that none of it races.

#include <algorithm>
#include <optional>
#include <string>

#include "desktop_fixture.h"
#include "fake_service.h"
#include "test_support/http_server.h"
#include "test_support/scratch_folder.h"

namespace fernwick::desktop {
namespace {

using app_testing::FakeService;
using platform::ui::testing::process_events_until;
using testing_support::Ending;

class MainWindowConcurrency : public DesktopTest {
protected:
    MainWindowConcurrency()
    {
        service.set_profile("Fern");
        controls().edit_box("编辑框2").set_text(Text(folder.path().string()));
        controls().label("标签3").on_caption_written([this](const Text& caption) { progress.push_back(caption); });
    }

    platform::ui::Window& controls() { return window->window(); }

    // Waits, within a bound, until the picture server has seen `count`
    // requests for picture `number`.
    bool picture_requested(int number, std::size_t count)
    {
        const std::string path = "/p/" + std::to_string(number) + ".jpg";
        return process_events_until([&] {
            std::size_t seen = 0;
            for (const auto& request : service.pictures().requests())
                seen += request.path() == path;
            return seen >= count;
        });
    }

    testing_support::ScratchFolder folder;
    FakeService service;
    std::unique_ptr<AppState> state = app_state_init();
    std::vector<Text> progress; // every caption of 标签3, as the GUI thread shows it
    DownloadWorkers workers;
    std::optional<MainWindow> window{std::in_place, *state, workers};
};

TEST_F(MainWindowConcurrency, AThousandAddressChangesDuringARunLeaveItsFilesWhole)
{
    service.set_large_album(40);
    controls().edit_box("编辑框1").set_text("https://space.bilibili.com/777");
    controls().button("按钮2").click();

    // Each change runs identification on this thread while the worker
    // writes pictures and progress.
    service.set_album_on_kept_connections(1);
    constexpr int kChanges = 1000;
    for (int i = 1; i <= kChanges; ++i)
        controls().edit_box("编辑框1").set_text(Text("https://space.bilibili.com/" + std::to_string(i)));

    const Text finished("下载完毕  40");
    ASSERT_TRUE(process_events_until([&] { return std::find(progress.begin(), progress.end(), finished) != progress.end(); }));
    workers.wait_all();
    for (int i = 1; i <= 40; ++i)
        EXPECT_EQ(folder.content(std::to_string(i) + ".jpg"), FakeService::large_picture_bytes(i)) << "picture " << i;
    EXPECT_EQ(folder.names().size(), 40u);
    EXPECT_EQ(state->uploader_id, Text(std::to_string(kChanges)));
    EXPECT_EQ(state->PictureUrlList.count(), 1);
    const Text status = controls().label("标签1").caption();
    const Text identified("识别完毕");
    EXPECT_EQ(status, identified);
}

TEST_F(MainWindowConcurrency, DestroyingTheWindowDuringStalledRunsWritesNothingMore)
{
    // Every picture after the first announces more bytes than it sends and
    // then stalls. A run passes over a picture another run is fetching, so
    // the three runs' six requests in flight each stall on one of them.
    constexpr int kRuns = 3;
    constexpr int kStalled = kRuns * 6;
    service.set_large_album(1 + kStalled);
    for (int i = 2; i <= 1 + kStalled; ++i)
        service.set_picture(i, {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial", Ending::hold_open});
    controls().edit_box("编辑框1").set_text("777");
    controls().show();
    for (int run = 0; run < kRuns; ++run)
        controls().button("按钮2").click();
    for (int i = 2; i <= 1 + kStalled; ++i)
        ASSERT_TRUE(picture_requested(i, 1)) << "no run reached stalled picture " << i;

    // The window stops the workers before its controls go; the writes they
    // left queued go with the window.
    window.reset();
    const std::vector<Text> progress_at_close = progress;
    int passes = 0;
    process_events_until([&passes] { return ++passes > 5; });
    EXPECT_EQ(progress, progress_at_close);
    // The stalled pictures are never written; the picture beside them that
    // arrived before the close is whole.
    const std::vector<std::string> names = folder.names();
    EXPECT_EQ(names, std::vector<std::string>{"1.jpg"});
    for (const std::string& name : names)
        EXPECT_EQ(folder.content(name), FakeService::large_picture_bytes(std::stoi(name))) << name;
}

} // namespace
} // namespace fernwick::desktop
