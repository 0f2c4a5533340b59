#pragma once

// A main window for tests: it records every write, in order, as the
// control's name and the written value (a caption, a decimal number, or for
// a picture the decimal number of its bytes), and the progress tasks report
// in numbers, as short English lines.

#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window_view.h"
#include "platform/codepage.h"
#include "platform/text_rules.h"

namespace fernwick::testing_support {

struct ViewWrite {
    Text control;
    Text value;
    friend bool operator==(const ViewWrite&, const ViewWrite&) = default;
    friend void PrintTo(const ViewWrite& write, std::ostream* os)
    {
        *os << write.control.view().size() << "-byte control = " << std::string(write.value.view());
    }
};

// The window's writes of an identification that finds no picture anywhere:
// no avatar, no name, a count of 0.
inline const std::vector<ViewWrite> kNothingFoundWrites{
    {"标签1", "正在识别"}, {"图片框3", "0"}, {"标签5", ""}, {"标签3", "发现图片  0"}, {"标签1", "识别完毕"}};

class RecordingView final : public MainWindowView {
public:
    RecordingView(Text address = {}, std::filesystem::path folder = {})
        : address_(std::move(address)), folder_(std::move(folder))
    {
    }

    void set_caption(Control label, const Text& caption) override { record(label, caption); }
    void set_picture(Control box, const ByteBuffer& image) override
    {
        record(box, text::decimal(static_cast<long long>(image.size())));
    }
    void set_position(Control bar, int position) override { record(bar, text::decimal(position)); }
    void set_page(Control tab, int page) override { record(tab, text::decimal(page)); }
    Text text(Control box) const override
    {
        std::lock_guard lock(mutex_);
        if (box == Control::编辑框2)
            return platform::text_from_utf16(folder_.u16string());
        return box == Control::编辑框1 ? address_ : Text();
    }
    std::filesystem::path path(Control box) const override
    {
        std::lock_guard lock(mutex_);
        return box == Control::编辑框2 ? folder_ : std::filesystem::path();
    }

    void identification_began() override { note("identifying"); }
    void identification_ended() override { note("identified"); }
    void pictures_found(int count) override { note("found " + std::to_string(count)); }
    void risk_wait(int seconds_left) override { note("risk wait " + std::to_string(seconds_left)); }
    void download_began(int total) override { note("downloading " + std::to_string(total)); }
    void picture_done(int number, int total) override
    {
        note("picture " + std::to_string(number) + "/" + std::to_string(total));
    }
    void download_ended(int saved, int total) override
    {
        note("saved " + std::to_string(saved) + "/" + std::to_string(total));
    }

    // The progress the tasks reported in numbers, in order.
    std::vector<std::string> reports() const
    {
        std::lock_guard lock(mutex_);
        return reports_;
    }

    void set_address(Text address)
    {
        std::lock_guard lock(mutex_);
        address_ = std::move(address);
    }

    std::vector<ViewWrite> writes() const
    {
        std::lock_guard lock(mutex_);
        return writes_;
    }

    void clear_writes()
    {
        std::lock_guard lock(mutex_);
        writes_.clear();
    }

    // The writes made to one control, in order.
    std::vector<Text> values_of(Control control) const
    {
        std::vector<Text> values;
        for (const ViewWrite& write : writes()) {
            if (write.control == control_name(control))
                values.push_back(write.value);
        }
        return values;
    }

private:
    void record(Control control, Text value)
    {
        std::lock_guard lock(mutex_);
        writes_.push_back({control_name(control), std::move(value)});
    }

    void note(std::string report)
    {
        std::lock_guard lock(mutex_);
        reports_.push_back(std::move(report));
    }

    mutable std::mutex mutex_;
    Text address_;
    std::filesystem::path folder_;
    std::vector<ViewWrite> writes_;
    std::vector<std::string> reports_;
};

} // namespace fernwick::testing_support
