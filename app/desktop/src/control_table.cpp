/*
 * Maps each Event to the toolkit control that carries it, finding the control by name. The control
 * must already be in the window, which build_controls ensures by adding every row before
 * connecting any.
 */
#include "desktop/control_table.h"

namespace fernwick::desktop {

using platform::ui::ControlKind;

void connect_event(platform::ui::Window& window, const platform::ui::ControlSpec& control, Event event,
                   std::function<void()> handler, platform::ui::HandlerThread thread)
{
    switch (event) {
    case Event::none:
        return;
    case Event::clicked:
        window.button(control.name).on_clicked(std::move(handler), thread);
        return;
    case Event::content_changed:
        window.edit_box(control.name).on_changed(std::move(handler), thread);
        return;
    // Left-button presses take no HandlerThread, so the row's thread is dropped for them. A
    // control that is not a picture box is looked up as a label.
    case Event::left_button_pressed:
        if (control.kind == ControlKind::picture_box)
            window.picture_box(control.name).on_left_click(std::move(handler));
        else
            window.label(control.name).on_left_click(std::move(handler));
        return;
    }
}

} // namespace fernwick::desktop
