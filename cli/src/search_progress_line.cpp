#include "search_progress_line.h"

#include <unistd.h>

#include "platform/text_rules.h"
#include "terminal.h"

namespace fernwick::cli {

SearchProgressLine::SearchProgressLine(MainWindowView& view)
    : view_(view), terminal_(::isatty(STDERR_FILENO) == 1)
{
}

void SearchProgressLine::set_caption(Control label, const Text& caption)
{
    if (terminal_) {
        std::lock_guard lock(mutex_);
        if (label == Control::标签3 && text::find(caption, "发现图片") == 1) {
            print_error(Text("\r") + caption + "\x1b[K");
            drawn_ = true;
        } else if (label == Control::标签1 && caption == Text("识别完毕") && drawn_) {
            print_error("\r\x1b[K");
            drawn_ = false;
        }
    }
    view_.set_caption(label, caption);
}

} // namespace fernwick::cli
