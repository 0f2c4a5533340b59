// Draws the windows into PNG files for the README: fernwick_screenshots FOLDER.
// Run on the offscreen platform (the build target `screenshots` does).

#include <cstdio>

#include "app/app_state.h"
#include "app/captions.h"
#include "app/download.h"
#include "desktop/about_window.h"
#include "desktop/artwork.h"
#include "desktop/main_window.h"
#include "desktop/program.h"
#include "platform/ui/application.h"

namespace {

using namespace fernwick;

// The window after a discovery: the avatar, the name and the count.
void show_discovered(MainWindowView& view, const Text& name, const Text& count)
{
    const auto avatar = desktop::program_icon();
    view.set_picture(Control::图片框3, ByteBuffer(avatar.begin(), avatar.end()));
    view.set_caption(Control::标签5, name);
    view.set_caption(Control::标签3, captions::pictures_found(count));
    view.set_caption(Control::标签1, captions::identified());
}

} // namespace

int main(int argc, char** argv)
{
    platform::ui::Application application(argc, argv, desktop::kFontFamily, desktop::kFontPointSize,
                                          desktop::kToolkitLanguage);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const Text folder(argv[1]);
    std::unique_ptr<AppState> state = app_state_init();
    bool written = false;
    {
        DownloadWorkers workers;
        desktop::MainWindow main_window(*state, workers);
        platform::ui::Window& window = main_window.window();
        MainWindowView& view = main_window.view();
        // A neutral save folder instead of the machine's own desktop.
        window.edit_box("编辑框2").set_text("/home/user/Desktop/");
        window.show();
        {
            desktop::AboutWindow about(window);
            about.window().show();
            written = window.save_image(folder + "/main-window.png")
                && about.window().save_image(folder + "/about-window.png");
        }

        // The texts are written as the handlers write them, without a service behind them.
        show_discovered(view, "Fern", "1500");
        view.set_page(Control::高级选择夹1, 1);
        view.download_began(1500);
        view.set_caption(Control::标签3, captions::downloading(1102, "1500"));
        view.set_position(Control::进度条1, 73);
        written = written && window.save_image(folder + "/main-window-downloading.png");

        view.set_page(Control::高级选择夹1, 0);
        show_discovered(view, "蕨影相册的一位非常高产的作者", "12000");
        written = written && window.save_image(folder + "/main-window-long-name.png");

        // A search of the picture posts waiting out the service's risk control.
        show_discovered(view, "Fern", "37");
        view.set_caption(Control::标签1, captions::risk_wait(299));
        written = written && window.save_image(folder + "/main-window-risk-wait.png");
    }
    app_state_release(state);
    if (!written)
        std::fprintf(stderr, "cannot write the pictures into %s\n", argv[1]);
    return written ? 0 : 1;
}
