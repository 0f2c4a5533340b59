// The windows as a window manager treats them, on an X server and an openbox
// of the test's own: the fixed-size windows offer no maximize, and the folder
// picker stands centred over the main window. Skipped, with the reason,
// where Xvfb or openbox cannot start.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/app_state.h"
#include "app/download.h"
#include "desktop/main_window.h"
#include "desktop/program.h"
#include "platform/ui/application.h"
#include "platform/ui/testing.h"
#include "platform/ui/virtual_display.h"

namespace fernwick::desktop {
namespace {

using platform::ui::testing::open_modal_window_id;
using platform::ui::testing::output_of;
using platform::ui::testing::process_events_until;
using platform::ui::testing::when;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The window's actions that the window manager allows, as it tells them.
std::string allowed_actions(unsigned long window)
{
    return output_of("xprop -id " + std::to_string(window) + " _NET_WM_ALLOWED_ACTIONS");
}

bool managed(unsigned long window)
{
    return contains(allowed_actions(window), "_NET_WM_ACTION_CLOSE");
}

// Where a window's inside stands on the screen, as xwininfo tells it.
struct ScreenPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int centre_x() const { return left + width / 2; }
    int centre_y() const { return top + height / 2; }
};

std::optional<ScreenPlace> place_of(unsigned long window)
{
    const std::string info = output_of("xwininfo -id " + std::to_string(window));
    if (!contains(info, "IsViewable"))
        return std::nullopt;
    const auto figure = [&info](const std::string& label) {
        const std::size_t at = info.find(label);
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + label.size());
    };
    return ScreenPlace{figure("Absolute upper-left X:"), figure("Absolute upper-left Y:"), figure("Width:"),
                       figure("Height:")};
}

class WindowManaged : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        display_ = new platform::ui::testing::VirtualDisplay;
        if (display_->name().empty())
            return;
        manager_ = new platform::ui::testing::WindowManager(display_->name());
        ::setenv("DISPLAY", display_->name().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "desktop_window_manager_tests";
        static char* argv[] = {name, nullptr};
        application_ = new platform::ui::Application(argc, argv, kFontFamily, kFontPointSize, kToolkitLanguage);
    }
    static void TearDownTestSuite()
    {
        delete application_;
        delete manager_;
        delete display_;
    }

    void SetUp() override
    {
        if (display_->name().empty())
            GTEST_SKIP() << "no X server for this test: " << display_->failure();
        if (!manager_->running())
            GTEST_SKIP() << "no window manager for this test: " << manager_->failure();
        window = std::make_unique<MainWindow>(*state, workers);
        window->window().show();
        id = platform::ui::testing::native_window_id(window->window());
        ASSERT_TRUE(process_events_until([&] { return managed(id); }));
    }

    std::unique_ptr<AppState> state = app_state_init();
    DownloadWorkers workers;
    std::unique_ptr<MainWindow> window;
    unsigned long id = 0;

private:
    inline static platform::ui::testing::VirtualDisplay* display_ = nullptr;
    inline static platform::ui::testing::WindowManager* manager_ = nullptr;
    inline static platform::ui::Application* application_ = nullptr;
};

TEST_F(WindowManaged, TheFixedSizeWindowsOfferNoMaximize)
{
    const std::string main_actions = allowed_actions(id);
    EXPECT_TRUE(contains(main_actions, "_NET_WM_ACTION_MINIMIZE")) << main_actions;
    EXPECT_FALSE(contains(main_actions, "_NET_WM_ACTION_MAXIMIZE_HORZ")) << main_actions;
    EXPECT_FALSE(contains(main_actions, "_NET_WM_ACTION_MAXIMIZE_VERT")) << main_actions;

    // The about window, looked at while it is open, then closed.
    std::string about_actions;
    when([] { return open_modal_window_id() != 0 && managed(open_modal_window_id()); },
         [&about_actions] {
             about_actions = allowed_actions(open_modal_window_id());
             platform::ui::testing::close_next_modal([](const platform::ui::testing::ModalWindow&) {});
         });
    window->window().button("按钮_打开关于作者窗口").click();
    EXPECT_TRUE(contains(about_actions, "_NET_WM_ACTION_CLOSE")) << about_actions;
    EXPECT_FALSE(contains(about_actions, "_NET_WM_ACTION_MAXIMIZE_HORZ")) << about_actions;
    EXPECT_FALSE(contains(about_actions, "_NET_WM_ACTION_MAXIMIZE_VERT")) << about_actions;
}

TEST_F(WindowManaged, TheFolderPickerStandsCentredOverTheMainWindow)
{
    // Away from the screen's corner, where a picker placed there would stand.
    ASSERT_EQ(std::system(("xdotool windowmove " + std::to_string(id) + " 300 220 > /dev/null 2>&1").c_str()), 0);
    // Moved once the toolkit has heard of the move too, as it has long before a user's next press.
    ASSERT_TRUE(process_events_until([&] {
        const std::optional<ScreenPlace> place = place_of(id);
        return place && place->left >= 300 && place->top >= 220
            && platform::ui::testing::screen_position(window->window()) == std::pair(place->left, place->top);
    }));
    const ScreenPlace main_place = *place_of(id);

    std::optional<ScreenPlace> picker_place;
    // Looked at once the window manager has taken it and shows it.
    when([&picker_place] {
             const unsigned long picker = open_modal_window_id();
             if (picker != 0 && managed(picker))
                 picker_place = place_of(picker);
             return picker_place.has_value();
         },
         [] { platform::ui::testing::close_next_modal([](const platform::ui::testing::ModalWindow&) {}); });
    window->window().button("按钮1").click();

    ASSERT_TRUE(picker_place.has_value());
    // Both windows have the same frame, so their insides share a centre too;
    // a few pixels allow for the halves of odd sizes.
    EXPECT_NEAR(picker_place->centre_x(), main_place.centre_x(), 3)
        << "picker at " << picker_place->left << "," << picker_place->top;
    EXPECT_NEAR(picker_place->centre_y(), main_place.centre_y(), 3)
        << "picker at " << picker_place->left << "," << picker_place->top;
}

} // namespace
} // namespace fernwick::desktop
