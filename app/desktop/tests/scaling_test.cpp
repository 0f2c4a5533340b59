// The main window's framed controls at the desktop's scaling: each shows
// all four borders. CTest runs this program at 1, 1.25, 1.5 and 2 device
// pixels a logical pixel (QT_SCALE_FACTOR), on the offscreen platform.

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "test_support/printing.h"

namespace fernwick::desktop {
namespace {

using platform::ui::testing::borders_shown;

class Scaling : public DesktopTest {
protected:
    std::unique_ptr<AppState> state = app_state_init();
    DownloadWorkers workers;
    MainWindow window{*state, workers};
};

TEST_F(Scaling, EveryFramedControlShowsItsFourBorders)
{
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    ASSERT_NE(scale, nullptr) << "run by CTest at each scale";
    platform::ui::Window& controls = window.window();
    ASSERT_DOUBLE_EQ(platform::ui::testing::scale_of(controls), std::atof(scale));

    for (const char* name : {"编辑框1", "编辑框2", "按钮1", "按钮2", "按钮_打开关于作者窗口", "按钮_打开关于作者窗口1"})
        EXPECT_TRUE(borders_shown(controls, name)) << testing_support::escaped(Text(name).view());
    // The progress bar, on the download page.
    window.view().set_page(Control::高级选择夹1, 1);
    EXPECT_TRUE(borders_shown(controls, "进度条1"));
}

} // namespace
} // namespace fernwick::desktop
