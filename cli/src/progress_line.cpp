/*
 * Draws a rewritable status line on a terminal as a carriage return, the text cut to the current
 * width, and an erase to the end of the line. show, finish and clear share the offered text and
 * drawing state under one mutex. An optional refresher thread feeds show at a fixed interval and
 * is stopped before finish or clear takes the lock.
 */
#include "progress_line.h"

#include <chrono>
#include <condition_variable>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/text_rules.h"
#include "terminal.h"

namespace fernwick::cli {
namespace {

// A terminal moves to a new line after writing its last column, so a line
// that is to be rewritten in place leaves that column free.
constexpr int kFreeColumns = 1;
// The ANSI erase-to-end-of-line sequence removes what is left of a longer earlier text.
constexpr std::string_view kEraseToEnd = "\x1b[K";

} // namespace

std::int64_t monotonic_milliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ProgressLine::is_terminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) == 1;
}

ProgressLine::~ProgressLine()
{
    finish();
}

void ProgressLine::show(const Text& text)
{
    std::lock_guard lock(mutex_);
    offered_ = text;
    pending_ = true;
    const std::int64_t now = monotonic_milliseconds();
    // Otherwise the text stays pending, to be drawn by a later show or by finish.
    if (!on_screen_ || now - last_draw_ >= kRedrawMilliseconds)
        draw(now);
}

void ProgressLine::refresh(std::function<Text()> text)
{
    // Only one refresher runs; a new call replaces the earlier one.
    stop_refreshing();
    refresher_ = std::jthread([this, text = std::move(text)](std::stop_token stop) {
        std::mutex sleeping;
        std::condition_variable_any wake;
        std::unique_lock sleep_lock(sleeping);
        const auto interval = std::chrono::milliseconds(kRedrawMilliseconds);
        // Nothing but a stop request wakes it before the interval is over.
        while (!wake.wait_for(sleep_lock, stop, interval, [&stop] { return stop.stop_requested(); }))
            show(text());
    });
}

void ProgressLine::stop_refreshing()
{
    refresher_ = {};  // asks the thread to stop and waits for it
}

void ProgressLine::finish()
{
    // The refresher must stop before the lock is taken: its show needs the same mutex, so joining
    // it while holding the lock would never end.
    stop_refreshing();
    std::lock_guard lock(mutex_);
    if (pending_)
        draw(monotonic_milliseconds());
    if (!on_screen_)
        return;
    write_text(terminal_, "\n");
    std::fflush(terminal_);
    on_screen_ = false;
}

void ProgressLine::clear()
{
    stop_refreshing();
    std::lock_guard lock(mutex_);
    if (on_screen_)
        write_text(terminal_, Text("\r") + Text(kEraseToEnd));
    std::fflush(terminal_);
    on_screen_ = false;
    pending_ = false;
}

void ProgressLine::draw(std::int64_t now)
{
    const Text fitted = fitted_to_columns(offered_, terminal_columns(terminal_) - kFreeColumns);
    write_text(terminal_, Text("\r") + fitted + Text(kEraseToEnd));
    std::fflush(terminal_);
    last_draw_ = now;
    pending_ = false;
    on_screen_ = true;
}

int terminal_columns(std::FILE* terminal)
{
    winsize size{};
    if (::ioctl(::fileno(terminal), TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return 80;
    return size.ws_col;
}

Text fitted_to_columns(const Text& line, int columns)
{
    const std::string_view bytes = line.view();
    std::size_t end = 0;
    while (end < bytes.size()) {
        // A lead byte counts two only with a byte after it. With 3 columns, "a", a double-byte
        // character and "b" keep three bytes, since "b" would make 4.
        const std::size_t width =
            text::is_lead_byte(static_cast<unsigned char>(bytes[end])) && end + 1 < bytes.size() ? 2 : 1;
        if (static_cast<int>(end + width) > columns)
            break;
        end += width;
    }
    return Text(bytes.substr(0, end));
}

} // namespace fernwick::cli
