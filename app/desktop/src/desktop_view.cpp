/*
 * Turns each MainWindowView call into a call on the named control that control_name picks, and
 * passes progress reports on to the status line.
 */
#include "desktop/desktop_view.h"

namespace fernwick::desktop {

void DesktopView::set_caption(Control label, const Text& caption)
{
    window_.label(control_name(label)).set_caption(caption);
}

void DesktopView::set_picture(Control picture_box, const ByteBuffer& image)
{
    window_.picture_box(control_name(picture_box)).set_picture(image);
}

void DesktopView::set_position(Control progress_bar, int position)
{
    window_.progress_bar(control_name(progress_bar)).set_position(position);
}

void DesktopView::set_page(Control tab_control, int page)
{
    window_.tab_control(control_name(tab_control)).set_page(page);
}

Text DesktopView::text(Control edit_box) const
{
    return window_.edit_box(control_name(edit_box)).text();
}

std::filesystem::path DesktopView::path(Control edit_box) const
{
    return window_.edit_box(control_name(edit_box)).path();
}

// 停止 is shown before the status line announces the run, so the line's hint about Esc or 停止 never
// refers to a hidden button.
void DesktopView::download_began(int total)
{
    window_.button(kStopButton).set_shown(true);
    status_line_.download_began(total);
}

void DesktopView::download_ended(int saved, int tried)
{
    window_.button(kStopButton).set_shown(false);
    status_line_.download_ended(saved, tried);
}

} // namespace fernwick::desktop
