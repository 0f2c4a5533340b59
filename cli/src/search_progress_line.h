#pragma once

// The count of a search in progress, on a line of standard error that is
// redrawn as the count grows, when standard error is a terminal: every write
// is handed on to the view it wraps, and the line is cleared when
// identification ends.

#include <filesystem>
#include <mutex>

#include "app/main_window_view.h"

namespace fernwick::cli {

class SearchProgressLine final : public MainWindowView {
public:
    explicit SearchProgressLine(MainWindowView& view);

    void set_caption(Control label, const Text& caption) override;
    void set_picture(Control picture_box, const ByteBuffer& image) override { view_.set_picture(picture_box, image); }
    void set_position(Control progress_bar, int position) override { view_.set_position(progress_bar, position); }
    void set_page(Control tab_control, int page) override { view_.set_page(tab_control, page); }
    Text text(Control edit_box) const override { return view_.text(edit_box); }
    std::filesystem::path path(Control edit_box) const override { return view_.path(edit_box); }

private:
    MainWindowView& view_;
    const bool terminal_;
    std::mutex mutex_;
    bool drawn_ = false;
};

} // namespace fernwick::cli
