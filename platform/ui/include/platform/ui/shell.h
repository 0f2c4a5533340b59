#pragma once

// What the desktop offers the program besides windows: folders, the
// browser and a plain message box. All run on the GUI thread.

#include <filesystem>

#include "platform/text.h"
#include "platform/ui/window.h"

namespace fernwick::platform::ui {

// A folder picker with this title, modal to `owner` and centred over it,
// that lists folders only and has a field to type a path in; it opens at
// `start_folder` when that folder exists. The chosen folder's path, or the
// empty path when the user cancels.
std::filesystem::path pick_folder(Window& owner, const Text& title, const std::filesystem::path& start_folder);

// The user's desktop folder as the desktop environment defines it; the home
// folder when there is no desktop folder; the empty path when neither is known.
std::filesystem::path desktop_folder();

// Hands the address to the user's browser. Whether that worked is not reported.
void open_address(const Text& address);
// Shows the folder in the user's file manager. Whether that worked is not reported.
void open_folder(const std::filesystem::path& folder);

// A message box modal to `owner` with a title, a text, one OK button and no
// icon, wide enough for its whole title. A path given stands on a line of
// its own under the text, every character kept.
void show_message(Window& owner, const Text& title, const Text& text, const std::filesystem::path& path = {});

// A question in such a box with two buttons, `accept` first: true when the
// user pressed it; `reject`, Escape or closing the box give false.
[[nodiscard]] bool ask(Window& owner, const Text& title, const Text& text, const std::filesystem::path& path,
                       const Text& accept, const Text& reject);

} // namespace fernwick::platform::ui
