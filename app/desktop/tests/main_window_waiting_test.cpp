// The main window while identification waits on a service that accepts the
// request and never answers: what the window paints meanwhile, what becomes
// of input typed meanwhile, and closing the window meanwhile.

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "desktop_fixture.h"
#include "fake_service.h"

namespace fernwick::desktop {
namespace {

using app_testing::FakeService;
using app_testing::kProfilePath;
using platform::ui::testing::painted;
using platform::ui::testing::process_events_until;
using platform::ui::testing::type_text;
using platform::ui::testing::when;
using testing_support::Ending;

// Ends the test binary if the test still runs after half a minute, so that a
// wait nothing ends fails the test instead of hanging it. Transfers end far
// sooner than that whenever the window does its part.
class HangGuard {
public:
    explicit HangGuard(const char* what_hung)
        : thread_([this, what_hung] {
              std::unique_lock lock(mutex_);
              if (!done_changed_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) {
                  std::fprintf(stderr, "still waiting after half a minute: %s\n", what_hung);
                  std::abort();
              }
          })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_changed_.notify_one();
        thread_.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    std::thread thread_;
};

class WaitingOnAStalledService : public DesktopTest {
protected:
    WaitingOnAStalledService()
    {
        service.set_api_response(kProfilePath, {"", Ending::hold_open});
        controls().show();
        controls().label("标签1").on_caption_written([this](const Text& caption) { status.push_back(caption); });
    }

    platform::ui::Window& controls() { return window.window(); }
    Text caption(const Text& label) { return controls().label(label).caption(); }
    // True once the service holds the profile request unanswered.
    bool waiting() { return !service.api().requests().empty(); }

    HangGuard guard{"the window did not end its handler's requests"};
    FakeService service;
    std::unique_ptr<AppState> state = app_state_init();
    std::vector<Text> status; // every caption of 标签1, as the GUI thread shows it
    DownloadWorkers workers;
    MainWindow window{*state, workers};
};

TEST_F(WaitingOnAStalledService, ShowsTheTypedTextAndTheStatusWhileItWaits)
{
    Text status_meanwhile;
    bool status_painted = false;
    Text text_meanwhile;
    bool text_painted = false;
    when([this] { return waiting(); }, [&] {
        status_meanwhile = caption("标签1");
        status_painted = process_events_until([&] { return painted(controls(), "标签1"); });
        text_meanwhile = controls().edit_box("编辑框1").text();
        text_painted = process_events_until([&] { return painted(controls(), "编辑框1"); });
        controls().close();
    });
    type_text(controls(), "编辑框1", "7");
    EXPECT_EQ(status_meanwhile, Text("正在识别"));
    EXPECT_TRUE(status_painted);
    EXPECT_EQ(text_meanwhile, Text("7"));
    EXPECT_TRUE(text_painted);
}

TEST_F(WaitingOnAStalledService, ClosingEndsTheRequestsAndThenTheWindow)
{
    bool open_while_the_handler_runs = false;
    when([this] { return waiting(); }, [&] {
        controls().close();
        open_while_the_handler_runs = controls().visible();
    });
    type_text(controls(), "编辑框1", "7");
    EXPECT_TRUE(open_while_the_handler_runs);
    // The handler ran to its end before the window closed, and handed
    // nothing over to the current source.
    EXPECT_EQ(status, (std::vector<Text>{"正在识别", "识别完毕"}));
    EXPECT_TRUE(process_events_until([this] { return !controls().visible(); }));
    EXPECT_EQ(service.api().requests().size(), 1U) << "only the profile was asked";
}

TEST_F(WaitingOnAStalledService, KeysTypedMeanwhileArriveAfterItInOrder)
{
    // Each identification waits two seconds for the profile, then finds an album.
    service.set_profile("画师", 2000);
    service.set_album({1});
    Text text_meanwhile;
    when([this] { return waiting(); }, [&] {
        type_text(controls(), "编辑框1", "89");
        text_meanwhile = controls().edit_box("编辑框1").text();
    });
    type_text(controls(), "编辑框1", "7");
    EXPECT_EQ(text_meanwhile, Text("7"));
    ASSERT_TRUE(process_events_until([this] { return controls().edit_box("编辑框1").text() == Text("789"); }));
    EXPECT_EQ(state->uploader_id, Text("789"));
    EXPECT_EQ(status, (std::vector<Text>{"正在识别", "识别完毕", "正在识别", "识别完毕", "正在识别", "识别完毕"}));
}

} // namespace
} // namespace fernwick::desktop
