#pragma once

#include "app/main_window_view.h"
#include "desktop/status_line.h"
#include "platform/ui/window.h"

namespace fernwick::desktop {

// The main window's button that stops the downloads: the view shows it while
// a download runs.
inline constexpr char kStopButton[] = "按钮3";

// The main window's controls as identification, discovery and the download
// worker see them, and its status line, which hears their progress. Writes
// may come from any thread (the window's controls deliver them on the GUI
// thread); the window must outlive every writer.
class DesktopView final : public MainWindowView {
public:
    explicit DesktopView(platform::ui::Window& window) : window_(window), status_line_(window) {}

    StatusLine& status_line() { return status_line_; }

    void set_caption(Control label, const Text& caption) override;
    void set_picture(Control picture_box, const ByteBuffer& image) override;
    void set_position(Control progress_bar, int position) override;
    void set_page(Control tab_control, int page) override;
    Text text(Control edit_box) const override;
    std::filesystem::path path(Control edit_box) const override;

    void identification_began() override { status_line_.identification_began(); }
    void identification_troubled(const IdentificationTrouble& trouble) override
    {
        status_line_.identification_troubled(trouble);
    }
    void identification_ended() override { status_line_.identification_ended(); }
    void pictures_found(int count) override { status_line_.pictures_found(count); }
    void posts_read(int count) override { status_line_.posts_read(count); }
    void risk_wait(int seconds_left) override { status_line_.risk_wait(seconds_left); }
    void download_began(int total) override;
    void download_ended(int saved, int tried) override;

private:
    platform::ui::Window& window_;
    StatusLine status_line_;
};

} // namespace fernwick::desktop
