/*
 * Mirrors identification status onto a progress line on standard error when that is a terminal,
 * and forwards every event to the wrapped view.
 */
#include "search_progress_line.h"

#include <cstdio>

#include "app/captions.h"
#include "platform/text_rules.h"

namespace fernwick::cli {

SearchProgressLine::SearchProgressLine(MainWindowView& view) : view_(view)
{
    if (ProgressLine::is_terminal(stderr))
        line_ = std::make_unique<ProgressLine>(stderr);
}

void SearchProgressLine::show(const Text& status)
{
    if (line_)
        line_->show(status);
}

void SearchProgressLine::identification_began()
{
    show(captions::identifying());
    view_.identification_began();
}

void SearchProgressLine::identification_ended()
{
    // Erased so that later output does not land behind the status.
    if (line_)
        line_->clear();
    view_.identification_ended();
}

void SearchProgressLine::pictures_found(int count)
{
    show(captions::pictures_found(text::decimal(count)));
    view_.pictures_found(count);
}

void SearchProgressLine::risk_wait(int seconds_left)
{
    // A wait of 0 or fewer seconds shows the identifying caption again.
    show(seconds_left > 0 ? captions::risk_wait(seconds_left) : captions::identifying());
    view_.risk_wait(seconds_left);
}

} // namespace fernwick::cli
