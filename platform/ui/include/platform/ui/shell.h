#pragma once

// What the desktop offers the program besides windows: folders, the
// browser and a plain message box. All run on the GUI thread.

#include <filesystem>

#include "platform/text.h"
#include "platform/ui/window.h"

namespace fernwick::platform::ui {

// A folder picker with this title, modal to `owner`, that lists folders only
// and has a field to type a path in; it opens at `start_folder` when that
// folder exists. The chosen folder's path, or the empty path when the user cancels.
std::filesystem::path pick_folder(Window& owner, const Text& title, const std::filesystem::path& start_folder);

// The user's desktop folder as the desktop environment defines it; the home
// folder when there is no desktop folder; the empty path when neither is known.
std::filesystem::path desktop_folder();

// Hands the address to the user's browser. Whether that worked is not reported.
void open_address(const Text& address);

// A message box modal to `owner` with a title, a text, one OK button and no
// icon, wide enough for its whole title.
void show_message(Window& owner, const Text& title, const Text& text);

} // namespace fernwick::platform::ui
