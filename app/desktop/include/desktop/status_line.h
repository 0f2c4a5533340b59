#pragma once

// The status line beneath the main window's controls: in words, what the
// window is doing and how each task ended, composed from the numbers the
// tasks report (never from the controls' captions). After a download the
// link "打开文件夹" stands beside it.

#include <functional>
#include <mutex>
#include <optional>

#include "app/task_progress.h"
#include "platform/ui/window.h"

namespace fernwick::desktop {

// The two controls' names in the main window.
inline constexpr char kStatusLine[] = "状态行";
inline constexpr char kOpenFolderLink[] = "链接_打开文件夹";

class StatusLine final : public TaskProgress {
public:
    // The window holds both controls, the link hidden at first, from the
    // first report on; it must outlive every task that reports.
    explicit StatusLine(platform::ui::Window& window);

    // Runs on the GUI thread with the status a download ended with.
    void on_download_ended(std::function<void(const Text& status)> listener);

    void identification_began() override;
    void identification_troubled(const IdentificationTrouble& trouble) override;
    void identification_ended() override;
    void pictures_found(int count) override;
    void posts_read(int count) override;
    void risk_wait(int seconds_left) override;
    void download_began(int total) override;
    void download_ended(int saved, int tried) override;

private:
    // What a search has read and found so far, in words.
    Text search_status() const;
    // Shows the status, unless a download holds the line: the download's
    // status stands until it ends, while the search it follows goes on.
    void show_unless_downloading(const Text& status);
    void show(const Text& status);

    platform::ui::Window& window_;
    std::function<void(const Text&)> download_end_listener_;
    mutable std::mutex mutex_;  // tasks report from their own threads
    int pictures_found_ = 0;
    int posts_read_ = 0;
    std::optional<IdentificationTrouble> trouble_;
    int downloads_running_ = 0;
};

} // namespace fernwick::desktop
