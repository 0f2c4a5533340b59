#include "search_progress_line.h"

#include <cstdio>

#include "platform/text_rules.h"

namespace fernwick::cli {

SearchProgressLine::SearchProgressLine(MainWindowView& view) : view_(view)
{
    if (ProgressLine::is_terminal(stderr))
        line_ = std::make_unique<ProgressLine>(stderr);
}

void SearchProgressLine::set_caption(Control label, const Text& caption)
{
    if (line_) {
        if (label == Control::标签1 && caption == Text("识别完毕"))
            line_->clear();
        else if (label == Control::标签1 || (label == Control::标签3 && text::find(caption, "发现图片") == 1))
            line_->show(caption);
    }
    view_.set_caption(label, caption);
}

} // namespace fernwick::cli
