#pragma once

// One line of a terminal that shows what a long task is doing, rewritten in
// place: each text replaces the one before, cut to the terminal's width as
// it is at the time, redrawn at most ten times a second, and the line is
// finished with a newline. It is meant for a terminal only: the caller asks
// `is_terminal` first and prints plain lines elsewhere. Safe to use from
// several threads.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/text.h"

namespace fernwick::cli {

// Milliseconds of a clock that only moves forward.
[[nodiscard]] std::int64_t monotonic_milliseconds();

class ProgressLine {
public:
    static constexpr std::int64_t kRedrawMilliseconds = 100;

    explicit ProgressLine(std::FILE* terminal) : terminal_(terminal) {}
    // Finishes a line still shown.
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    [[nodiscard]] static bool is_terminal(std::FILE* stream);

    // Offers the text; it is drawn now unless the line was drawn less than
    // kRedrawMilliseconds ago, and then by the next call that may draw.
    void show(const Text& text);
    // From now until finish or clear, a thread of the line's own offers what
    // `text` gives every kRedrawMilliseconds, so that figures that change
    // between two events (a rate, a time) stay current. `text` is called
    // without the line's lock held.
    void refresh(std::function<Text()> text);
    // Draws the text last offered, whatever the time, and ends the line.
    void finish();
    // Erases the line, so that plain output can take its place; the next
    // text offered starts it again.
    void clear();

private:
    void stop_refreshing();
    void draw(std::int64_t now);

    std::mutex mutex_;
    std::FILE* terminal_;
    Text offered_;
    bool pending_ = false;    // offered_ is not drawn yet
    bool on_screen_ = false;  // the line holds a drawn text
    std::int64_t last_draw_ = 0;
    std::jthread refresher_;
};

// The terminal's width in columns (80 when it does not say).
[[nodiscard]] int terminal_columns(std::FILE* terminal);

// The longest start of `text` that fills at most `columns` columns, a
// double-byte character counting two and never cut in half.
[[nodiscard]] Text fitted_to_columns(const Text& text, int columns);

} // namespace fernwick::cli
