/*
 * Each report first sets a caption in the window through captions, then calls the matching view
 * method with the plain numbers, so a view can check numbers rather than caption text. The
 * download reports also turn 高级选择夹1 to page 1 when a download begins and back to page 0 when it
 * ends.
 */
#include "task_reports.h"

#include "app/captions.h"
#include "app/download.h"

namespace fernwick {

void report_identification_began(MainWindowView& view)
{
    view.set_caption(Control::标签1, captions::identifying());
    view.identification_began();
}

void report_identification_ended(MainWindowView& view)
{
    view.set_caption(Control::标签1, captions::identified());
    view.identification_ended();
}

void report_identification_ended(MainWindowView& view, const std::optional<IdentificationTrouble>& trouble)
{
    // The trouble is told before the ended caption, so the view hears why before it hears the end.
    if (trouble)
        view.identification_troubled(*trouble);
    report_identification_ended(view);
}

void report_pictures_found(MainWindowView& view, int count, const Text& count_text)
{
    view.set_caption(Control::标签3, captions::pictures_found(count_text));
    view.pictures_found(count);
}

// The wait stands in the status caption, which gives way to the search's
// caption again when it ends.
void report_risk_wait(MainWindowView& view, int seconds_left)
{
    // Zero or fewer seconds left means the wait is over, so the caption goes back to the
    // identifying one.
    view.set_caption(Control::标签1, seconds_left > 0 ? captions::risk_wait(seconds_left) : captions::identifying());
    view.risk_wait(seconds_left);
}

void report_download_began(MainWindowView& view, int total, const Text& count_text)
{
    view.set_page(Control::高级选择夹1, 1);
    // The caption starts at picture 1 before any picture is done.
    view.set_caption(Control::标签3, captions::downloading(1, count_text));
    view.download_began(total);
}

void report_picture_done(MainWindowView& view, int number, int total, const Text& count_text)
{
    view.set_caption(Control::标签3, captions::downloading(number, count_text));
    view.set_position(Control::进度条1, progress_position(number, total));
    view.picture_done(number, total);
}

void report_download_ended(MainWindowView& view, int saved, int tried, const Text& count_text)
{
    view.set_page(Control::高级选择夹1, 0);
    view.set_caption(Control::标签3, captions::download_ended(saved, tried, count_text));
    view.download_ended(saved, tried);
}

} // namespace fernwick
