// The main window at the keyboard: where the focus starts, where Tab takes
// it, that Return in an edit box presses no button, and that Return and
// Enter press the focused button.

#include <optional>

#include "desktop_fixture.h"
#include "fake_service.h"
#include "test_support/printing.h"

namespace fernwick::desktop {
namespace {

using app_testing::FakeService;
using platform::ui::testing::focused_control;
using platform::ui::testing::Key;
using platform::ui::testing::ModalKind;
using platform::ui::testing::ModalWatch;
using platform::ui::testing::press_key;

class MainWindowKeys : public DesktopTest {
protected:
    MainWindowKeys() { controls().show(); }

    platform::ui::Window& controls() { return window.window(); }

    FakeService service;
    std::unique_ptr<AppState> state = app_state_init();
    DownloadWorkers workers;
    MainWindow window{*state, workers};
};

TEST_F(MainWindowKeys, FocusStartsInTheAddressBoxAndTabGoesOnFromThere)
{
    EXPECT_EQ(focused_control(controls()), Text("编辑框1"));
    std::vector<Text> visited;
    for (int i = 0; i < 6; ++i) {
        press_key(controls(), focused_control(controls()), Key::tab);
        visited.push_back(focused_control(controls()));
    }
    EXPECT_EQ(visited, (std::vector<Text>{"编辑框2", "按钮1", "按钮2", "按钮_打开关于作者窗口", "按钮_打开关于作者窗口1",
                                          "编辑框1"}));
}

struct ReturnCase {
    const char* name;
    const char* edit_box;
    Key key;
    friend void PrintTo(const ReturnCase& c, std::ostream* os) { *os << testing_support::escaped(c.name); }
};

class ReturnInAnEditBox : public MainWindowKeys, public testing::WithParamInterface<ReturnCase> {};

// Before, Return ran "检查更新", the first button of a window that was a dialog.
TEST_P(ReturnInAnEditBox, PressesNoButton)
{
    const Text folder = controls().edit_box("编辑框2").text();
    ModalWatch modals;
    press_key(controls(), GetParam().edit_box, GetParam().key);
    EXPECT_TRUE(modals.seen().empty());
    EXPECT_TRUE(service.api().requests().empty());
    EXPECT_EQ(controls().tab_control("高级选择夹1").page(), 0);
    EXPECT_EQ(controls().edit_box("编辑框2").text(), folder);
    EXPECT_EQ(controls().label("标签1").caption(), Text(" 等待URL输入"));
}

INSTANTIATE_TEST_SUITE_P(Keys, ReturnInAnEditBox,
                         testing::Values(ReturnCase{"ReturnInTheAddressBox", "编辑框1", Key::return_key},
                                         ReturnCase{"EnterInTheAddressBox", "编辑框1", Key::enter},
                                         ReturnCase{"ReturnInTheFolderBox", "编辑框2", Key::return_key},
                                         ReturnCase{"EnterInTheFolderBox", "编辑框2", Key::enter}),
                         [](const testing::TestParamInfo<ReturnCase>& param) { return std::string(param.param.name); });

// Return and keypad Enter press the button that has the focus, as Space does.
struct ButtonKeyCase {
    const char* name;
    const char* button;
    Key key;
    ModalKind opened;
    friend void PrintTo(const ButtonKeyCase& c, std::ostream* os) { *os << c.name; }
};

class KeyOnAFocusedButton : public MainWindowKeys, public testing::WithParamInterface<ButtonKeyCase> {};

TEST_P(KeyOnAFocusedButton, PressesIt)
{
    ModalWatch modals;
    press_key(controls(), GetParam().button, GetParam().key);
    ASSERT_EQ(modals.seen().size(), 1u);
    EXPECT_EQ(modals.seen().front().kind, GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyOnAFocusedButton, testing::Values(
    ButtonKeyCase{"ReturnOnCheckForUpdates", "按钮_打开关于作者窗口1", Key::return_key, ModalKind::message_box},
    ButtonKeyCase{"EnterOnCheckForUpdates", "按钮_打开关于作者窗口1", Key::enter, ModalKind::message_box},
    ButtonKeyCase{"ReturnOnAbout", "按钮_打开关于作者窗口", Key::return_key, ModalKind::window},
    ButtonKeyCase{"ReturnOnBrowse", "按钮1", Key::return_key, ModalKind::folder_picker}),
    testing_support::NamedCase());

} // namespace
} // namespace fernwick::desktop
