// 停止 and Escape during a download: the run ends at once with the caption
// that counts what was saved, the whole pictures stay, the one cut short
// leaves no file, and the button is there only while the run is.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "fake_service.h"
#include "platform/text_rules.h"
#include "test_support/scratch_folder.h"

namespace fernwick::desktop {
namespace {

using app_testing::FakeService;
using platform::ui::testing::Key;
using platform::ui::testing::press_key;
using platform::ui::testing::process_events_until;
using testing_support::Ending;

enum class StopBy { button, escape };

struct StopCase {
    std::string name;
    StopBy by;
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class DownloadStop : public DesktopTest, public testing::WithParamInterface<StopCase> {
protected:
    DownloadStop()
    {
        service.set_profile("Fern");
        service.set_album({3});
        // The last picture announces more bytes than it sends and then stalls.
        service.set_picture(3, {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial", Ending::hold_open});
        controls().edit_box("编辑框2").set_path(folder.path());
        controls().show();
    }
    ~DownloadStop() override { workers.stop_all(); }

    platform::ui::Window& controls() { return window.window(); }
    Text caption() { return controls().label("标签3").caption(); }
    bool stop_shown() { return controls().button(kStopButton).shown(); }
    int picture_requests() const { return service.picture_requests_up_to(3); }

    testing_support::ScratchFolder folder;
    FakeService service;
    std::unique_ptr<AppState> state = app_state_init();
    DownloadWorkers workers;
    MainWindow window{*state, workers, {.interval_milliseconds = 0, .risk_wait_milliseconds = 0}};
};

TEST_P(DownloadStop, EndsTheRunAtOnceKeepingTheWholePictures)
{
    controls().edit_box("编辑框1").set_text("https://space.bilibili.com/777");
    ASSERT_EQ(controls().label("标签1").caption(), Text("识别完毕"));
    EXPECT_FALSE(stop_shown());

    controls().button("按钮2").click();
    // Pictures 1 and 2 are written and the held one is on its way.
    ASSERT_TRUE(process_events_until(
        [&] { return caption() == Text("正在下载  2/3") && service.picture_requests(3) == 1; }));
    EXPECT_TRUE(stop_shown());
    EXPECT_EQ(controls().tab_control("高级选择夹1").page(), 1);
    EXPECT_EQ(controls().button(kStopButton).caption(), Text("停止"));

    if (GetParam().by == StopBy::button)
        controls().button(kStopButton).click();
    else
        press_key(controls(), "编辑框1", Key::escape);
    ASSERT_TRUE(process_events_until([&] { return text::find(caption(), "下载完毕") == 1; }));
    workers.wait_all();

    EXPECT_EQ(caption(), Text("下载完毕  2/3"));
    EXPECT_EQ(controls().tab_control("高级选择夹1").page(), 0);
    EXPECT_FALSE(stop_shown());
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"1.jpg", "2.jpg"}));
    for (int number = 1; number <= 2; ++number)
        EXPECT_EQ(folder.content(std::to_string(number) + ".jpg"), FakeService::picture_bytes(number)) << number;
    EXPECT_EQ(picture_requests(), 3) << "no picture is asked for again";
}

INSTANTIATE_TEST_SUITE_P(Ways, DownloadStop, testing::Values(
    StopCase{"the_stop_button", StopBy::button},
    StopCase{"escape", StopBy::escape}),
    [](const testing::TestParamInfo<StopCase>& c) { return c.param.name; });

} // namespace
} // namespace fernwick::desktop
