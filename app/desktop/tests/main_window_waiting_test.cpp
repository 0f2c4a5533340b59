// The main window while identification waits on a service that accepts the
// request and never answers: what the window paints meanwhile, what becomes
// of input typed meanwhile, and closing the window meanwhile.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "desktop_fixture.h"
#include "fake_service.h"
#include "platform/inet.h"

namespace fernwick::desktop {
namespace {

using app_testing::FakeService;
using app_testing::kProfilePath;
using platform::ui::testing::painted;
using platform::ui::testing::process_events_until;
using platform::ui::testing::type_text;
using platform::ui::testing::when;
using testing_support::Ending;

// Ends every transfer if the test still runs after half a minute, so that a
// wait nothing ends fails the test instead of hanging it. Transfers end far
// sooner than that whenever the window does its part.
class HangGuard {
public:
    HangGuard()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              if (!done_changed_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) {
                  fired_ = true;
                  platform::abort_all_transfers();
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
        platform::allow_transfers();
    }

    bool fired()
    {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    bool fired_ = false;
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

    HangGuard guard;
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
    EXPECT_FALSE(guard.fired());
}

TEST_F(WaitingOnAStalledService, ClosingEndsTheRequestsAndThenTheWindow)
{
    bool open_while_the_handler_runs = false;
    when([this] { return waiting(); }, [&] {
        controls().close();
        open_while_the_handler_runs = controls().visible();
    });
    type_text(controls(), "编辑框1", "7");
    EXPECT_FALSE(guard.fired()) << "closing the window did not end the handler's requests";
    EXPECT_TRUE(open_while_the_handler_runs);
    // The handler ran to its end before the window closed, and handed
    // nothing over to the current source.
    EXPECT_EQ(status, (std::vector<Text>{"正在识别", "识别完毕"}));
    EXPECT_TRUE(process_events_until([this] { return !controls().visible(); }));
    EXPECT_EQ(service.api().requests().size(), 1U) << "only the profile was asked";
}

TEST_F(WaitingOnAStalledService, KeysTypedMeanwhileArriveAfterItInOrder)
{
    Text text_meanwhile;
    when([this] { return waiting(); }, [&] {
        type_text(controls(), "编辑框1", "89");
        text_meanwhile = controls().edit_box("编辑框1").text();
        // Every request fails from now on, so each identification ends at once.
        platform::abort_all_transfers();
    });
    type_text(controls(), "编辑框1", "7");
    EXPECT_EQ(text_meanwhile, Text("7"));
    ASSERT_TRUE(process_events_until([this] { return controls().edit_box("编辑框1").text() == Text("789"); }));
    EXPECT_EQ(state->uploader_id, Text("789"));
    EXPECT_EQ(status, (std::vector<Text>{"正在识别", "识别完毕", "正在识别", "识别完毕", "正在识别", "识别完毕"}));
    EXPECT_FALSE(guard.fired());
}

} // namespace
} // namespace fernwick::desktop
