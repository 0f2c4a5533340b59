#pragma once

// The top-level widget behind a Window, for the rest of the layer (the shell's
// dialogs stand above it) and for the GUI tests' helpers.

#include <QWidget>

#include "platform/ui/window.h"

namespace fernwick::platform::ui::detail {

struct WindowAccess {
    static QWidget& widget(const Window& window);
};

} // namespace fernwick::platform::ui::detail
