// Draws the windows into PNG files for the README: fernwick_screenshots FOLDER,
// and fernwick_screenshots FOLDER SCALE for the main window mid-search at that
// many device pixels a logical pixel. Run on the offscreen platform (the
// build target `screenshots` does both).

#include <cstdio>
#include <cstdlib>
#include <string>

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

// A search of the picture posts under way: 12 posts read, 37 pictures found.
void show_searching(MainWindowView& view)
{
    show_discovered(view, "Fern", "37");
    view.set_caption(Control::标签1, captions::identifying());
    view.identification_began();
    view.posts_read(12);
    view.pictures_found(37);
}

// The texts are written as the handlers write them, without a service behind them.
bool draw_every_state(desktop::MainWindow& main_window, const Text& folder)
{
    platform::ui::Window& window = main_window.window();
    MainWindowView& view = main_window.view();
    bool written = window.save_image(folder + "/main-window.png");
    {
        desktop::AboutWindow about(window);
        about.window().show();
        written = written && about.window().save_image(folder + "/about-window.png");
    }

    show_searching(view);
    written = written && window.save_image(folder + "/main-window-searching.png");

    // A search of the picture posts waiting out the service's risk control.
    view.set_caption(Control::标签1, captions::risk_wait(299));
    view.risk_wait(299);
    written = written && window.save_image(folder + "/main-window-risk-wait.png");

    show_discovered(view, "Fern", "1500");
    view.set_page(Control::高级选择夹1, 1);
    view.download_began(1500);
    view.set_caption(Control::标签3, captions::downloading(1102, "1500"));
    view.set_position(Control::进度条1, 73);
    written = written && window.save_image(folder + "/main-window-downloading.png");

    view.set_page(Control::高级选择夹1, 0);
    view.set_caption(Control::标签3, captions::download_ended(1498, 1500, "1500"));
    view.download_ended(1498, 1500);
    written = written && window.save_image(folder + "/main-window-saved.png");

    show_discovered(view, "蕨影相册的一位非常高产的作者", "12000");
    return written && window.save_image(folder + "/main-window-long-name.png");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER [SCALE]\n", argv[0]);
        return 2;
    }
    const std::string scale = argc == 3 ? argv[2] : "";
    if (!scale.empty())
        ::setenv("QT_SCALE_FACTOR", scale.c_str(), 1);
    platform::ui::Application application(argc, argv, desktop::kFontFamily, desktop::kFontPointSize,
                                          desktop::kToolkitLanguage);
    const Text folder(argv[1]);
    std::unique_ptr<AppState> state = app_state_init();
    bool written = false;
    {
        DownloadWorkers workers;
        desktop::MainWindow main_window(*state, workers);
        // A neutral save folder instead of the machine's own desktop.
        main_window.window().edit_box("编辑框2").set_text("/home/user/Desktop/");
        main_window.window().show();
        if (scale.empty()) {
            written = draw_every_state(main_window, folder);
        } else {
            show_searching(main_window.view());
            written = main_window.window().save_image(folder + "/main-window-at-" + Text(scale.c_str()) + "x.png");
        }
    }
    app_state_release(state);
    if (!written)
        std::fprintf(stderr, "cannot write the pictures into %s\n", argv[1]);
    return written ? 0 : 1;
}
