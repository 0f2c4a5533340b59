/*
 * Turns each MainWindowView write into text and passes it through deliver and in_order, which
 * serialise output under one mutex and flush standard output, to a subclass's report. TraceView
 * prints every write; ProgressView prints only the uploader-name label and otherwise drives a
 * ProgressLine when standard output is a terminal, or plain lines when it is not. ProgressView's
 * download figures sit behind a second mutex, also taken by the line's refresher, and it is always
 * released before the line is called.
 */
#include "command_line_view.h"

#include <cstdio>

#include "app/captions.h"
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
    // A picture is shown as its size, e.g. a 48213-byte image gives "48213".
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
    // 编辑框2 answers with the folder, 编辑框1 with the address, any other box with empty text.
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
    in_order([&] { report(control, visible_controls(value)); });
}

void CommandLineView::in_order(const std::function<void()>& show)
{
    // Held through the write and the flush, so output from different threads never interleaves.
    std::lock_guard lock(mutex_);
    show();
    std::fflush(stdout);
}

void TraceView::report(Control control, const Text& value)
{
    print(control_name(control) + "\t" + value + "\n");
}

ProgressView::ProgressView(Text address, std::filesystem::path folder)
    : CommandLineView(std::move(address), std::move(folder))
{
    // Otherwise line_ stays null and each method falls back to plain lines or nothing.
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
    // Emptied first, so the base class's message starts at the left edge.
    clear_line();
    CommandLineView::tell_file_left_alone(file);
}

ProgressView::~ProgressView()
{
    // Ends the line and its refresher while the figures it reads still exist.
    if (line_)
        line_->finish();
}

// Of the writes, only the uploader's name stands on a line of its own; the
// count and the status are told by the numbers.
void ProgressView::report(Control control, const Text& value)
{
    // Only 标签5 gets a line; every other write is dropped here.
    if (control != Control::标签5)
        return;
    if (line_)
        line_->clear();
    print(value + "\n");
}

void ProgressView::show_status(const Text& status)
{
    in_order([&] {
        if (line_)
            line_->show(status);
    });
}

void ProgressView::identification_began()
{
    show_status(captions::identifying());
}

void ProgressView::risk_wait(int seconds_left)
{
    show_status(seconds_left > 0 ? captions::risk_wait(seconds_left) : captions::identifying());
}

// A search's growing count is held, and stands on a line of its own once
// identification ends.
void ProgressView::pictures_found(int count)
{
    in_order([&] {
        // Kept even without a line, so identification_ended can print the final count.
        found_ = captions::pictures_found(text::decimal(count));
        if (line_)
            line_->show(found_);
    });
}

void ProgressView::identification_ended()
{
    in_order([&] {
        if (!found_.empty()) {
            if (line_)
                line_->clear();
            print(found_ + "\n");
            // Cleared after printing, so a later end does not print the same count twice.
            found_ = Text();
        }
        if (line_)
            line_->show(captions::identified());
    });
}

void ProgressView::download_began(int total)
{
    in_order([&] {
        if (line_)
            start_download(total);
        else
            print(captions::downloading(1, text::decimal(total)) + "\n");
    });
}

void ProgressView::picture_done(int number, int total)
{
    in_order([&] {
        if (!line_) {
            print(captions::downloading(number, text::decimal(total)) + "\n");
            return;
        }
        // The line is computed under the figures lock but shown after unlocking, because the
        // line's finish waits for the refresher, which takes that lock.
        std::unique_lock lock(figures_mutex_);
        pictures_done_ = number;
        const Text line = download_line();
        lock.unlock();
        line_->show(line);
    });
}

void ProgressView::download_ended(int saved, int tried)
{
    in_order([&] {
        if (line_) {
            std::unique_lock lock(figures_mutex_);
            const Text line = download_line();
            lock.unlock();
            line_->show(line);
            // Finished after the last figures are shown, so the final line stays complete.
            line_->finish();
        }
        print(captions::download_ended(saved, tried, text::decimal(tried)) + "\n");
    });
}

// The download's beginning starts the figures and the line's refresher.
void ProgressView::start_download(int total)
{
    std::unique_lock lock(figures_mutex_);
    pictures_total_ = total;
    // From here on download_line has a meter to read; before this it yields empty text.
    meter_.emplace(monotonic_milliseconds(), platform::received_body_bytes());
    const Text line = download_line();
    lock.unlock();
    line_->show(line);
    // The refresher takes the figures lock on its own, so it reads consistent figures between
    // picture_done updates.
    line_->refresh([this] {
        std::lock_guard refresh_lock(figures_mutex_);
        return download_line();
    });
}

Text ProgressView::download_line()
{
    if (!meter_)
        return Text();
    return captions::downloading(pictures_done_, text::decimal(pictures_total_)) + "  "
         + meter_->reading(monotonic_milliseconds(), platform::received_body_bytes(), pictures_done_, pictures_total_);
}

} // namespace fernwick::cli
