#pragma once

// What identification is doing, for `list`, whose standard output carries
// the addresses: the status and a search's growing count on a progress line
// of standard error when that is a terminal. Every write is handed on to the
// view it wraps; the line is cleared when identification ends.

#include <filesystem>
#include <memory>

#include "app/main_window_view.h"
#include "progress_line.h"

namespace fernwick::cli {

class SearchProgressLine final : public MainWindowView {
public:
    explicit SearchProgressLine(MainWindowView& view);

    // Whether the progress line stands on standard error, a terminal.
    [[nodiscard]] bool shows_line() const { return line_ != nullptr; }

    void set_caption(Control label, const Text& caption) override { view_.set_caption(label, caption); }
    void set_picture(Control picture_box, const ByteBuffer& image) override { view_.set_picture(picture_box, image); }
    void set_position(Control progress_bar, int position) override { view_.set_position(progress_bar, position); }
    void set_page(Control tab_control, int page) override { view_.set_page(tab_control, page); }
    Text text(Control edit_box) const override { return view_.text(edit_box); }
    std::filesystem::path path(Control edit_box) const override { return view_.path(edit_box); }

    void identification_began() override;
    void identification_ended() override;
    void pictures_found(int count) override;
    void risk_wait(int seconds_left) override;
    void download_began(int total) override { view_.download_began(total); }
    void picture_done(int number, int total) override { view_.picture_done(number, total); }
    void download_ended(int saved, int tried) override { view_.download_ended(saved, tried); }

private:
    void show(const Text& status);

    MainWindowView& view_;
    std::unique_ptr<ProgressLine> line_;  // null when standard error is no terminal
};

} // namespace fernwick::cli
