#pragma once

#include <filesystem>

#include "app/app_state.h"
#include "app/download.h"
#include "app/identification.h"
#include "app/picture_posts_search.h"
#include "desktop/desktop_view.h"
#include "platform/ui/window.h"

namespace fernwick::desktop {

// The main window "Fernwick", built from its control table, with its handlers.
class MainWindow {
public:
    // Identification asks the album endpoints and then, when they find
    // nothing, the current source with these manners.
    MainWindow(AppState& state, DownloadWorkers& workers, const PicturePostsManners& manners = {});
    // Stops and joins the download workers and the search in the background
    // before the controls they write go.
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    platform::ui::Window& window() { return window_; }
    MainWindowView& view() { return view_; }

    // Handlers, as the control table names them.
    void main_window_created();
    void pick_save_folder();
    void open_about_window();
    void show_update_notice();
    void identify_uploader();
    void start_download();
    void stop_download();
    // Opens the folder of the run started last in the desktop's file manager.
    void open_save_folder();

private:
    // A download's end, while the window is not the active one, is told in a
    // desktop notification whose action opens the save folder.
    void tell_download_end(const Text& status);

    AppState& state_;
    DownloadWorkers& workers_;
    platform::ui::Window window_;
    DesktopView view_{window_};
    // The current source, which runs when the album endpoints found nothing.
    PicturePostsSearch search_;
    std::filesystem::path last_run_folder_; // the folder of the run started last
};

} // namespace fernwick::desktop
