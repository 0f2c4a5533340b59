// A handler that waits on its window's handler thread while the application's
// event loops are ended: the handler still runs to its end before the click
// that started it returns, and the input typed meanwhile reaches the next
// handler after it.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"

namespace fernwick::platform::ui {
namespace {

using testing::process_events_until;
using testing::type_text;
using testing::when;

// What happened, in order, told from any thread.
class EventLog {
public:
    void add(const std::string& event)
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    bool has(const std::string& event) const
    {
        std::lock_guard lock(mutex_);
        return std::find(events_.begin(), events_.end(), event) != events_.end();
    }
    std::vector<std::string> events() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// Keeps the handler that waits on it waiting until it is opened.
class Gate {
public:
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

struct LoopEnding {
    const char* name;
    bool window_shown;
    void (*end_loops)();
};

class LoopsEndedDuringAStalledHandler : public ::testing::TestWithParam<LoopEnding> {
protected:
    static void SetUpTestSuite()
    {
        testing::use_offscreen_platform();
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<Application>(argc, argv, Text("Sans"), 9, Text("en"));
    }
    static void TearDownTestSuite() { application_.reset(); }

    inline static std::unique_ptr<Application> application_;
};

TEST_P(LoopsEndedDuringAStalledHandler, TheClickReturnsAfterTheHandlerAndTheNextHandlerRuns)
{
    Window window(Text("runner"), {.left = 0, .top = 0, .width = 240, .height = 60});
    window.add({.name = Text("stall"), .kind = ControlKind::button, .place = {10, 10, 80, 24}, .text = Text("stall")});
    window.add({.name = Text("box"), .kind = ControlKind::edit_box, .place = {100, 10, 120, 24}});
    EventLog log;
    Gate gate;
    window.button(Text("stall")).on_clicked(
        [&] {
            log.add("stalled handler starts");
            gate.wait();
            log.add("stalled handler ends");
        },
        HandlerThread::helper);
    window.edit_box(Text("box")).on_changed([&] { log.add("next handler runs"); }, HandlerThread::helper);
    if (GetParam().window_shown)
        window.show();

    // All inside the application's own loop, which the loops' end returns from.
    when([] { return true; }, [&] {
        window.button(Text("stall")).click();
        log.add("click returns");
    });
    when([&] { return log.has("stalled handler starts"); }, [&] {
        type_text(window, Text("box"), Text("7"));
        log.add("loops end");
        GetParam().end_loops();
        // The next look of the GUI thread: the loops have ended by then.
        when([] { return true; }, [&] {
            log.add("stall ends");
            gate.open();
        });
    });
    application_->run();
    gate.open(); // for a runner that returned before its handler ended

    EXPECT_TRUE(process_events_until([&] { return log.has("next handler runs"); }));
    EXPECT_EQ(log.events(), (std::vector<std::string>{"stalled handler starts", "loops end", "stall ends",
                                                      "stalled handler ends", "click returns", "next handler runs"}));
    EXPECT_EQ(window.edit_box(Text("box")).text(), Text("7"));
}

// Qt's quit() first asks each shown window to close, which a window refuses
// while its handler runs (the close is taken after it); with no window shown
// it ends the loops at once, as exit() always does.
INSTANTIATE_TEST_SUITE_P(
    Runner, LoopsEndedDuringAStalledHandler,
    ::testing::Values(LoopEnding{"QuitWithNoWindowShown", false, [] { QCoreApplication::quit(); }},
                      LoopEnding{"ExitWithTheWindowShown", true, [] { QCoreApplication::exit(0); }}),
    [](const ::testing::TestParamInfo<LoopEnding>& param) { return std::string(param.param.name); });

} // namespace
} // namespace fernwick::platform::ui
