/*
 * Checks the window opened by the main window's about button. A handler given to close_next_modal
 * records the next modal window and closes it, so the click returns and the test can read the
 * window's kind, title, owner, always-on-top flag and label captions. caption_of looks up one
 * caption by label name. The second test re-arms the handler before each of two clicks and counts
 * the windows with the expected title.
 */
#include <optional>

#include "desktop/about_window.h"
#include "desktop_fixture.h"

namespace fernwick::desktop {
namespace {

using platform::ui::testing::close_next_modal;
using platform::ui::testing::ModalKind;
using platform::ui::testing::ModalWindow;

using AboutWindowTest = DesktopTest;

// Returns the caption of the first label with that name, or nothing when no label has it, so a
// missing label makes the comparison fail instead of stopping the test.
std::optional<Text> caption_of(const ModalWindow& window, const Text& name)
{
    for (const auto& [label, caption] : window.captions) {
        if (label == name)
            return caption;
    }
    return std::nullopt;
}

TEST_F(AboutWindowTest, OpensModalAndOnTopWithItsCaptions)
{
    std::unique_ptr<AppState> state = app_state_init();
    DownloadWorkers workers;
    MainWindow main_window(*state, workers);
    std::optional<ModalWindow> seen;
    // The handler must be armed before the click, because the modal window runs inside click() and
    // would otherwise block it.
    close_next_modal([&seen](const ModalWindow& modal) { seen = modal; });
    main_window.window().button("按钮_打开关于作者窗口").click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->kind, ModalKind::window);
    EXPECT_EQ(seen->title, Text("软件相关信息"));
    EXPECT_EQ(seen->owner_title, Text("Fernwick"));
    EXPECT_TRUE(seen->always_on_top);
    EXPECT_EQ(caption_of(*seen, "标签_软件版本"), Text("当前使用版本v1.0"));
    EXPECT_EQ(caption_of(*seen, "标签_日期"), Text("开发于2019.10.10"));
    EXPECT_EQ(caption_of(*seen, "标签_作者"), Text("开发者:Morrowby EXAMPLE.COM"));
    EXPECT_EQ(caption_of(*seen, "标签_联系"), Text("若侵犯了您的权益请联系我"));
    EXPECT_EQ(caption_of(*seen, "标签1"), Text("---------联系作者---------"));
}

TEST_F(AboutWindowTest, EachOpeningIsAFreshWindow)
{
    std::unique_ptr<AppState> state = app_state_init();
    DownloadWorkers workers;
    MainWindow main_window(*state, workers);
    int opened = 0;
    for (int i = 0; i < 2; ++i) {
        // Each handler serves one window only, so it is armed again on every pass; the bool
        // comparison adds 1 only for a window with the about title.
        close_next_modal([&opened](const ModalWindow& modal) { opened += modal.title == Text("软件相关信息"); });
        main_window.window().button("按钮_打开关于作者窗口").click();
    }
    EXPECT_EQ(opened, 2);
}

} // namespace
} // namespace fernwick::desktop
