#include "desktop/main_window.h"

#include <filesystem>
#include <vector>

#include "app/identification.h"
#include "desktop/about_window.h"
#include "desktop/artwork.h"
#include "desktop/control_table.h"
#include "desktop/download_checks.h"
#include "modules/skins.h"
#include "platform/ui/notification.h"
#include "platform/ui/shell.h"

namespace fernwick::desktop {
namespace {

using platform::ui::CaptionFit;
using platform::ui::ControlKind;
using platform::ui::HandlerThread;

// The window's height without the status line, and the status line's.
constexpr int kControlsHeight = 250;
constexpr int kStatusTop = kControlsHeight;
constexpr int kStatusHeight = 22;

// Every control of the main window, in the order of the window definition,
// then the status line.
// Controls on the tab control are placed within its page area.
const std::vector<ControlRow<MainWindow>>& main_window_controls()
{
    static const std::vector<ControlRow<MainWindow>> rows{
        {{.name = "按钮_打开关于作者窗口1", .kind = ControlKind::button, .place = {74, 205, 70, 15}, .text = "检查更新"},
         Event::clicked, &MainWindow::show_update_notice},
        {{.name = "按钮_打开关于作者窗口", .kind = ControlKind::button, .place = {1, 205, 70, 15}, .text = "关于软件"},
         Event::clicked, &MainWindow::open_about_window},
        {{.name = "标签3", .kind = ControlKind::label, .place = {175, 143, 104, 20}, .text = "还没发现图片  0"}},
        {{.name = "图片框1", .kind = ControlKind::picture_box, .place = {200, 88, 50, 50}, .picture = fern()}},
        {{.name = "标签5", .kind = ControlKind::label, .place = {15, 174, 90, 24}, .text = "蕨影 · 相册",
          .fit = CaptionFit::elide}},
        {{.name = "图片框3", .kind = ControlKind::picture_box, .place = {7, 57, 100, 112}}},
        {{.name = "高级选择夹1", .kind = ControlKind::tab_control, .place = {6, 56, 360, 150}, .pages = {"首页", "下载"}}},
        {{.name = "进度条1", .kind = ControlKind::progress_bar, .parent = "高级选择夹1", .page = 1,
          .place = {122, 112, 232, 16}}},
        {{.name = kStopButton, .kind = ControlKind::button, .parent = "高级选择夹1", .page = 1,
          .place = {306, 131, 48, 18}, .text = "停止"},
         Event::clicked, &MainWindow::stop_download},
        {{.name = "按钮2", .kind = ControlKind::button, .parent = "高级选择夹1", .page = 0, .place = {241, 115, 120, 32},
          .text = "开始下载"},
         Event::clicked, &MainWindow::start_download},
        {{.name = "按钮1", .kind = ControlKind::button, .parent = "高级选择夹1", .page = 0, .place = {312, 3, 48, 20},
          .text = "浏览"},
         Event::clicked, &MainWindow::pick_save_folder},
        {{.name = "编辑框2", .kind = ControlKind::edit_box, .parent = "高级选择夹1", .page = 0, .place = {104, 3, 202, 20},
          .text = "C:/a/b/c/df/"}},
        {{.name = "标签2", .kind = ControlKind::label, .place = {6, 0, 104, 20}, .text = "请输入URL地址"}},
        {{.name = "标签1", .kind = ControlKind::label, .place = {296, 26, 72, 15}, .text = " 等待URL输入"}},
        {{.name = "编辑框1", .kind = ControlKind::edit_box, .place = {6, 21, 360, 25}},
         Event::content_changed, &MainWindow::identify_uploader, HandlerThread::helper},
        // The status line, in the strip the window grows by beneath the others.
        {{.name = kStatusLine, .kind = ControlKind::label, .place = {6, kStatusTop, 292, kStatusHeight},
          .fit = CaptionFit::elide}},
        {{.name = kOpenFolderLink, .kind = ControlKind::link, .place = {300, kStatusTop, 74, kStatusHeight},
          .text = "打开文件夹"},
         Event::clicked, &MainWindow::open_save_folder},
    };
    return rows;
}

} // namespace

MainWindow::MainWindow(AppState& state, DownloadWorkers& workers, const PicturePostsManners& manners)
    : state_(state), workers_(workers), window_("Fernwick", {50, 50, 380, kControlsHeight + kStatusHeight}),
      search_(state, view_, manners)
{
    window_.set_icon(program_icon());
    build_controls<MainWindow>(window_, main_window_controls(), *this);
    // The address box first, so that a paste works at once.
    window_.set_tab_order({"编辑框1", "编辑框2", "按钮1", "按钮2", kStopButton, "按钮_打开关于作者窗口",
                           "按钮_打开关于作者窗口1", kOpenFolderLink});
    view_.status_line().on_download_ended([this](const Text& status) { tell_download_end(status); });
    // The link shows once a download has ended; 停止 only while a download
    // runs, and Escape then does the same.
    window_.button(kOpenFolderLink).set_shown(false);
    window_.button(kStopButton).set_shown(false);
    window_.on_escape([this] { stop_download(); });
    main_window_created();
}

MainWindow::~MainWindow()
{
    workers_.stop_all();
}

void MainWindow::main_window_created()
{
    apply_skin(state_.skin_module, state_.skin_data, 8, 1);
    std::filesystem::path desktop = platform::ui::desktop_folder();
    if (!desktop.empty() && !desktop.native().ends_with('/'))
        desktop += "/";
    window_.edit_box("编辑框2").set_path(desktop);
}

void MainWindow::pick_save_folder()
{
    platform::ui::EditBox folder = window_.edit_box("编辑框2");
    const std::filesystem::path picked = platform::ui::pick_folder(window_, "选择存放位置/默认桌面", folder.path());
    // A cancelled picker gives no folder: the one chosen before stays, where
    // an empty box would send the pictures towards the root folder.
    if (!picked.empty())
        folder.set_path(picked);
}

void MainWindow::open_about_window()
{
    AboutWindow about(window_);
    about.run();
}

void MainWindow::show_update_notice()
{
    platform::ui::show_message(window_, "无效的操作", "自动更新停用");
}

void MainWindow::identify_uploader()
{
    fernwick::identify_uploader(state_, view_, PictureSource::automatic, search_);
}

// A handler of the GUI thread, since it may open a message box; the run
// itself goes on a worker of its own, and follows the search of the picture
// posts while that goes on.
void MainWindow::start_download()
{
    DownloadRun run = take_download_run(state_, view_, search_.latest_findings());
    if (!download_may_start(window_, run, state_.uploader_id))
        return;
    last_run_folder_ = run.folder;
    fernwick::start_download(std::move(run), view_, workers_);
}

// Only asks the runs to stop: each ends once its transfers have, which is at
// once, and then shows its last caption.
void MainWindow::stop_download()
{
    workers_.stop_runs();
}

void MainWindow::open_save_folder()
{
    platform::ui::open_folder(last_run_folder_);
}

void MainWindow::tell_download_end(const Text& status)
{
    if (window_.active())
        return;
    platform::ui::notify("Fernwick", "下载完毕", status, "打开文件夹",
                         [folder = last_run_folder_] { platform::ui::open_folder(folder); });
}

} // namespace fernwick::desktop
