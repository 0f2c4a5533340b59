#pragma once

// What GUI tests need beyond the controls: running the GUI thread's events
// until something holds, real key events, how the desktop sees a window, what
// is painted on screen, and the modal window a handler opens.

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "platform/ui/window.h"

namespace fernwick::platform::ui::testing {

// Qt's offscreen platform, so tests need no display, with a runtime folder
// as use_own_runtime_folder() gives. Call before the application object is made.
void use_offscreen_platform();

// Where no runtime folder (XDG_RUNTIME_DIR) is set, gives the toolkit one of
// the process's own, removed when the process ends; Qt would otherwise make
// runtime-USER in the temporary folder and leave it there. Call before the
// application object is made.
void use_own_runtime_folder();

// Runs the GUI thread's events until `done` holds; false when it still does
// not hold after a minute.
bool process_events_until(const std::function<bool()>& done);

// Runs `action` once on the GUI thread as soon as `ready` holds, looking
// every few milliseconds, also while a handler runs beside the GUI thread.
// Returns at once.
void when(std::function<bool()> ready, std::function<void()> action);

// Real key events, as a keyboard sends them, to a control of the window.
enum class Key { tab, return_key, enter, escape };
void press_key(Window& window, const Text& control, Key key);
void type_text(Window& window, const Text& control, const Text& text);
// The name of the window's control that has the keyboard focus; empty when none has.
Text focused_control(Window& window);

// The window system's own identifier of the window (an X window on X11).
unsigned long native_window_id(Window& window);
// Where the window's inside stands on the screen, left and top, as the
// toolkit has last heard it from the window system.
std::pair<int, int> screen_position(Window& window);
// The window system's identifier of the modal window open now; 0 when none is.
unsigned long open_modal_window_id();
// Asks the window system to give the window the keyboard.
void activate(Window& window);

// A top-level window as the desktop sees it.
struct WindowLook {
    bool application_window = false; // an ordinary window: no dialog, tool window or splash
    bool minimisable = false;
    bool has_icon = false;
    Text owner_title; // the title of the window it stands above; empty for none
};
WindowLook look_of(Window& window);

// A label as it shows its caption.
struct LabelLook {
    Text shown;   // the text it draws
    Text tooltip; // empty when it has none
    bool fits = false; // the text drawn fits the label, and the label its parent
};
LabelLook look_of_label(Window& window, const Text& label);

// Whether the text of an edit box keeps clear of another control that lies on the box.
bool text_clear_of(Window& window, const Text& edit_box, const Text& control);

// Whether the control's pixels on screen are what the control shows now,
// that is, whether its last writes have been painted.
bool painted(Window& window, const Text& control);

// Device pixels per logical pixel where the window is drawn (the desktop's scaling).
double scale_of(Window& window);
// Whether each of the four edges of a framed control (a button, an edit box,
// a progress bar) shows its frame in a picture of the window at its scale:
// near the middle of each edge, within the control's place, a pixel clearly
// darker than the window's background. A control cut by its parent loses one.
bool borders_shown(Window& window, const Text& control);

enum class ModalKind { window, message_box, folder_picker };

// A modal window as the test saw it while it was open.
struct ModalWindow {
    ModalKind kind = ModalKind::window;
    Text title;
    Text owner_title;      // the title of the window it is modal to; empty for none
    bool always_on_top = false;
    std::vector<std::pair<Text, Text>> captions; // labels by control name, in creation order
    std::vector<Text> buttons; // the captions of its buttons, in creation order
    Text message;          // message box: its text
    bool has_icon = false; // message box: whether it shows an icon
    bool title_fits = false; // message box: as wide as its title needs
    bool folders_only = false; // folder picker: lists folders only
    bool has_path_field = false; // folder picker: a field to type a path in
    Text folder;           // folder picker: the folder it opened at
};

// Once the next modal window shows, records it, then closes it as cancelled.
// Returns at once; the modal window's own loop does the rest.
void close_next_modal(std::function<void(const ModalWindow&)> record);

// Once the next message box shows, records it, then presses its button of
// that caption as a user would. Returns at once.
void press_in_next_message_box(const Text& button, std::function<void(const ModalWindow&)> record);

// Records, and closes as cancelled, every modal window that shows while it lives.
class ModalWatch {
public:
    ModalWatch();
    ~ModalWatch();
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    const std::vector<ModalWindow>& seen() const { return seen_; }

private:
    struct Poll;
    std::unique_ptr<Poll> poll_;
    std::vector<ModalWindow> seen_;
};

// Once the next folder picker shows, types the folder's path into its field
// and accepts it, as a user would. Returns at once.
void choose_in_next_folder_picker(const std::filesystem::path& folder);

} // namespace fernwick::platform::ui::testing
