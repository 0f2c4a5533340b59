#pragma once

// The main window as fernwick-cli shows it: the two edit boxes hold what the
// command line gave, and every write of the logic reaches `report` with its
// value as text (a caption, a decimal position or page, or for a picture the
// decimal number of its bytes), one at a time, in the order they were made.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/main_window_view.h"
#include "download_meter.h"
#include "progress_line.h"

namespace fernwick::cli {

class CommandLineView : public MainWindowView {
public:
    CommandLineView(Text address, std::filesystem::path folder)
        : address_(std::move(address)), folder_(std::move(folder))
    {
    }

    void set_caption(Control label, const Text& caption) override;
    void set_picture(Control picture_box, const ByteBuffer& image) override;
    void set_position(Control progress_bar, int position) override;
    void set_page(Control tab_control, int page) override;
    Text text(Control edit_box) const override;
    std::filesystem::path path(Control edit_box) const override;

protected:
    virtual void report(Control control, const Text& value) = 0;
    // Runs `show` under the lock that keeps writes and progress in the order
    // they were made, then flushes standard output.
    void in_order(const std::function<void()>& show);

private:
    void deliver(Control control, const Text& value);

    std::mutex mutex_;
    Text address_;
    std::filesystem::path folder_;
};

// Prints every write as CONTROL<TAB>VALUE.
class TraceView final : public CommandLineView {
public:
    using CommandLineView::CommandLineView;

protected:
    void report(Control control, const Text& value) override;
};

// Shows the uploader's name, the count and the download's progress, read
// from the numbers the tasks report. On a terminal, what identification is
// doing and then the download (pictures done of the total, bytes received,
// rate, time left) stand on a progress line, refreshed ten times a second
// while pictures arrive; elsewhere the count and each step of the download
// are plain lines.
class ProgressView final : public CommandLineView {
public:
    ProgressView(Text address, std::filesystem::path folder);
    ~ProgressView() override;

    // Whether the progress line stands on standard output, a terminal.
    [[nodiscard]] bool shows_line() const { return line_ != nullptr; }
    // Empties the progress line, so that a line written to standard error
    // (the same terminal) starts at the left edge instead of behind it.
    void clear_line();
    void tell_file_left_alone(const std::filesystem::path& file) override;

    void identification_began() override;
    void identification_ended() override;
    void pictures_found(int count) override;
    void risk_wait(int seconds_left) override;
    void download_began(int total) override;
    void picture_done(int number, int total) override;
    void download_ended(int saved, int tried) override;

protected:
    void report(Control control, const Text& value) override;

private:
    // Shows the status on the line; nothing elsewhere.
    void show_status(const Text& status);
    void start_download(int total);
    [[nodiscard]] Text download_line();

    std::unique_ptr<ProgressLine> line_;  // null when standard output is no terminal
    // The download's figures, read by the line's refresher too. Never held
    // while calling the line, whose finish waits for the refresher.
    std::mutex figures_mutex_;
    std::optional<DownloadMeter> meter_;  // from the download's beginning on
    int pictures_done_ = 0;
    int pictures_total_ = 0;
    Text found_;  // the latest count of identification, shown when it ends
};

// Shows nothing.
class SilentView final : public CommandLineView {
public:
    using CommandLineView::CommandLineView;

protected:
    void report(Control, const Text&) override {}
};

} // namespace fernwick::cli
