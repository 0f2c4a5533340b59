#pragma once

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus), for work that ends
// while the user looks elsewhere.

#include <functional>

#include "platform/text.h"

namespace fernwick::platform::ui {

// Asks the notification service to show a notification from `application`
// with a title, a text and one action captioned `action`; `on_action` runs
// on the GUI thread when the user chooses it. Returns at once, without
// waiting for the service; where no session bus or no service answers,
// nothing is shown and nothing else happens. Call on the GUI thread.
void notify(const Text& application, const Text& title, const Text& text, const Text& action,
            std::function<void()> on_action);

} // namespace fernwick::platform::ui
