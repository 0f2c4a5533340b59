// The main window on a real X server (Xvfb, started and stopped here): it maps
// as an ordinary application window and takes an address typed on the
// server's keyboard. Skipped, with the reason, where Xvfb cannot start.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "app/download.h"
#include "desktop/main_window.h"
#include "desktop/program.h"
#include "fake_service.h"
#include "platform/ui/application.h"
#include "platform/ui/testing.h"
#include "platform/ui/virtual_display.h"

namespace fernwick::desktop {
namespace {

using platform::ui::testing::output_of;
using platform::ui::testing::process_events_until;

// A plain substring test over what an X tool printed, which is how every check here reads the
// server's answers.
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(RealDisplay, MapsTheMainWindowAsANormalWindowThatTakesATypedAddress)
{
    platform::ui::testing::VirtualDisplay display;
    // An empty display name means Xvfb did not start. The variables set next must be in place
    // before the Application below is built, so that the toolkit connects to this server through
    // xcb.
    if (display.name().empty())
        GTEST_SKIP() << "no X server for this test: " << display.failure();
    ::setenv("DISPLAY", display.name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    platform::ui::testing::use_own_runtime_folder();
    // A one-entry argument list ending in a null. The name sits in a writable array because argv
    // entries are char*, not const char*.
    int argc = 1;
    char name[] = "desktop_display_tests";
    char* argv[] = {name, nullptr};
    platform::ui::Application application(argc, argv, kFontFamily, kFontPointSize, kToolkitLanguage);

    app_testing::FakeService service;
    service.set_profile("Fern");
    // The album entries add up to the three pictures that the count caption shows at the end.
    service.set_album({2, 1});
    std::unique_ptr<AppState> state = app_state_init();
    DownloadWorkers workers;
    MainWindow window(*state, workers);
    platform::ui::Window& controls = window.window();
    controls.show();
    // The native id as decimal text, the form that xwininfo, xprop and xdotool take.
    const std::string id = std::to_string(platform::ui::testing::native_window_id(controls));

    // Mapping is asynchronous, so the properties are read only once xwininfo calls the window
    // viewable.
    ASSERT_TRUE(process_events_until([&] { return contains(output_of("xwininfo -id " + id), "IsViewable"); }));
    EXPECT_TRUE(contains(output_of("xprop -id " + id + " _NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_NORMAL"));
    EXPECT_TRUE(contains(output_of("xprop -id " + id + " WM_TRANSIENT_FOR"), "not found"));
    EXPECT_FALSE(contains(output_of("xprop -id " + id + " _NET_WM_STATE"), "SKIP_TASKBAR"));

    ASSERT_TRUE(process_events_until([&] {
        platform::ui::testing::activate(controls);
        // The leading "0" lets stoul parse even when xdotool prints nothing; that gives 0, which
        // never matches a real id. Converting back to text drops the trailing newline, so
        // "12345\n" becomes "012345\n", then 12345, then "12345".
        return std::to_string(std::stoul("0" + output_of("xdotool getwindowfocus"))) == id;
    }));
    // Keys from the server's own keyboard, as a person types them.
    ASSERT_EQ(std::system("xdotool type --delay 20 'space.bilibili.com/777' > /dev/null 2>&1"), 0);
    const Text typed("space.bilibili.com/777");
    EXPECT_TRUE(process_events_until([&] {
        // Typed keys reach the edit box only through X events. The search then runs on its own, so
        // both the text and the end caption are awaited.
        return controls.edit_box("编辑框1").text() == typed && controls.label("标签1").caption() == Text("识别完毕");
    }));
    // The uploader number is the digits after the address's last slash.
    EXPECT_EQ(state->uploader_id, Text("777"));
    EXPECT_EQ(controls.label("标签3").caption(), Text("发现图片  3"));
}

} // namespace
} // namespace fernwick::desktop
