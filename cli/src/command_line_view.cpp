#include "command_line_view.h"

#include <cstdio>

#include "platform/inet.h"
#include "platform/text_rules.h"
#include "terminal.h"

namespace fernwick::cli {

void CommandLineView::set_caption(Control label, const Text& caption)
{
    deliver(label, caption);
}

void CommandLineView::set_picture(Control picture_box, const ByteBuffer& image)
{
    deliver(picture_box, text::decimal(static_cast<long long>(image.size())));
}

void CommandLineView::set_position(Control progress_bar, int position)
{
    deliver(progress_bar, text::decimal(position));
}

void CommandLineView::set_page(Control tab_control, int page)
{
    deliver(tab_control, text::decimal(page));
}

Text CommandLineView::text(Control edit_box) const
{
    if (edit_box == Control::编辑框2)
        return text_from_argument(folder_.native());
    return edit_box == Control::编辑框1 ? address_ : Text();
}

std::filesystem::path CommandLineView::path(Control edit_box) const
{
    return edit_box == Control::编辑框2 ? folder_ : std::filesystem::path();
}

// Every value may hold the service's text (a name, an address): it reaches
// the terminal with its control characters made visible.
void CommandLineView::deliver(Control control, const Text& value)
{
    std::lock_guard lock(mutex_);
    report(control, visible_controls(value));
    std::fflush(stdout);
}

void TraceView::report(Control control, const Text& value)
{
    print(control_name(control) + "\t" + value + "\n");
}

ProgressView::ProgressView(Text address, std::filesystem::path folder)
    : CommandLineView(std::move(address), std::move(folder))
{
    if (ProgressLine::is_terminal(stdout))
        line_ = std::make_unique<ProgressLine>(stdout);
}

void ProgressView::clear_line()
{
    if (line_)
        line_->clear();
}

void ProgressView::tell_file_left_alone(const std::filesystem::path& file)
{
    clear_line();
    CommandLineView::tell_file_left_alone(file);
}

ProgressView::~ProgressView()
{
    // Ends the line and its refresher while the figures it reads still exist.
    if (line_)
        line_->finish();
}

void ProgressView::report(Control control, const Text& value)
{
    // A search's growing count is held, and stands on a line of its own once
    // identification ends.
    if (control == Control::标签3 && text::find(value, "发现图片") == 1) {
        found_ = value;
        if (line_)
            line_->show(value);
        return;
    }
    if (control == Control::标签1 && value == Text("识别完毕") && !found_.empty()) {
        if (line_)
            line_->clear();
        print(found_ + "\n");
        found_ = Text();
    }
    if (line_) {
        report_on_terminal(control, value);
        return;
    }
    if (control == Control::标签5 || control == Control::标签3)
        print(value + "\n");
}

void ProgressView::report_on_terminal(Control control, const Text& value)
{
    switch (control) {
    case Control::标签1:
        line_->show(value);
        return;
    case Control::进度条1: {
        std::unique_lock lock(figures_mutex_);
        ++pictures_done_;
        const Text line = download_line();
        lock.unlock();
        line_->show(line);
        return;
    }
    case Control::标签3:
        if (text::find(value, "正在下载") == 1) {
            start_download(value);
        } else if (text::find(value, "下载完毕") == 1) {
            std::unique_lock lock(figures_mutex_);
            const Text line = download_line();
            lock.unlock();
            line_->show(line);
            line_->finish();
            print(value + "\n");
        } else {
            line_->clear();
            print(value + "\n");
        }
        return;
    case Control::标签5:
        line_->clear();
        print(value + "\n");
        return;
    default:
        return;
    }
}

// The first download caption starts the figures and the line's refresher;
// later ones are already told by the line.
void ProgressView::start_download(const Text& caption)
{
    std::unique_lock lock(figures_mutex_);
    if (meter_)
        return;
    const int slash = text::find(caption, "/");
    pictures_total_ = slash == -1 ? 0 : text::leading_int(caption.view().substr(static_cast<std::size_t>(slash)));
    meter_.emplace(monotonic_milliseconds(), platform::received_body_bytes());
    const Text line = download_line();
    lock.unlock();
    line_->show(line);
    line_->refresh([this] {
        std::lock_guard refresh_lock(figures_mutex_);
        return download_line();
    });
}

Text ProgressView::download_line()
{
    if (!meter_)
        return Text();
    return Text("正在下载  ") + text::decimal(pictures_done_) + "/" + text::decimal(pictures_total_) + "  "
         + meter_->reading(monotonic_milliseconds(), platform::received_body_bytes(), pictures_done_, pictures_total_);
}

} // namespace fernwick::cli
