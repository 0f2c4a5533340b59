#pragma once

// Windows and their controls over the desktop toolkit. Every caption and text
// is a Text; the layer converts at its edge. Controls are made from a
// description of each one (name, kind, parent and page, place, design-time
// text) and found again by name.
//
// Writes to a control's properties may come from any thread: they are
// delivered on the GUI thread in the order they were made. Writes still
// pending when a window is destroyed are dropped. Reads run on the GUI thread,
// except EditBox::text and EditBox::path, which any thread may call.
//
// Every handler runs to its end before the program takes its next input;
// input that arrives meanwhile is delivered after it, in order. A handler runs
// either on the GUI thread (one that opens windows) or on its window's
// handler thread (one that waits on the network): then the GUI thread keeps
// painting, and each property write is on screen at once. Closing a window
// while its handler waits ends the handler's requests, and the window closes
// once the handler has returned.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/text.h"

namespace fernwick::platform::ui {

// A link is a button drawn as a link's text: flat, underlined, in the
// palette's link colour, with a pointing hand; found as a button.
enum class ControlKind { label, edit_box, button, link, picture_box, progress_bar, tab_control };

// Where a handler runs.
enum class HandlerThread {
    gui,    // on the GUI thread, which waits for it: for handlers that open windows
    helper, // on the window's handler thread, while the GUI thread paints: for handlers that wait
};

// What a label does with a caption wider than itself. Either way no character
// is cut: a count widens the label to the right, as far as its parent
// reaches, and beyond that its font steps down; a name is cut at a character
// behind which "…" stands, and shown whole as the label's tooltip.
enum class CaptionFit { widen, elide };

// Left, top, width and height in device-independent pixels.
struct Placement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct ControlSpec {
    Text name{};
    ControlKind kind = ControlKind::label;
    Text parent{}; // a tab control's name, or empty for the window itself
    int page = 0;  // the tab control's page the control sits on
    Placement place{};
    Text text{};                            // design-time caption or content
    bool centred = false;                   // a label's caption stands in its middle
    CaptionFit fit = CaptionFit::widen;     // a label's caption wider than the label
    std::vector<Text> pages{};              // a tab control's page captions
    std::span<const std::uint8_t> picture{}; // a picture box's design-time image
};

namespace detail {
struct ControlImpl;
struct WindowAccess;
}

class Label {
public:
    explicit Label(detail::ControlImpl& impl) : impl_(impl) {}
    void set_caption(const Text& caption);
    // The caption as written, also when the label shows it elided.
    Text caption() const;
    void on_left_click(std::function<void()> handler);
    // Adds a watcher, which runs on the GUI thread after every caption write,
    // with the caption, so that it sees each one even when the next follows
    // at once. Watchers run in the order they were added.
    void on_caption_written(std::function<void(const Text&)> watcher);

private:
    detail::ControlImpl& impl_;
};

class EditBox {
public:
    explicit EditBox(detail::ControlImpl& impl) : impl_(impl) {}
    void set_text(const Text& text);
    Text text() const;
    // The content as a file-system path, every character kept where text()
    // turns those code page 936 cannot spell into "?"; and a path shown as it is.
    void set_path(const std::filesystem::path& path);
    std::filesystem::path path() const;
    // Runs on every change of the content, by the user or by set_text.
    void on_changed(std::function<void()> handler, HandlerThread thread = HandlerThread::gui);

private:
    detail::ControlImpl& impl_;
};

class Button {
public:
    explicit Button(detail::ControlImpl& impl) : impl_(impl) {}
    Text caption() const;
    void on_clicked(std::function<void()> handler, HandlerThread thread = HandlerThread::gui);
    // Presses the button as a user would.
    void click();
    // Shows or hides the button; the user can neither press nor focus a hidden one.
    void set_shown(bool shown);
    // Whether the button is shown on its page, whether or not that page is.
    bool shown() const;

private:
    detail::ControlImpl& impl_;
};

class PictureBox {
public:
    explicit PictureBox(detail::ControlImpl& impl) : impl_(impl) {}
    // Encoded image bytes (PNG, JPEG, GIF, WebP...), shown scaled to fit with
    // their aspect ratio kept; empty or undecodable bytes clear the box.
    void set_picture(const ByteBuffer& image);
    bool has_picture() const;
    void on_left_click(std::function<void()> handler);

private:
    detail::ControlImpl& impl_;
};

class ProgressBar {
public:
    explicit ProgressBar(detail::ControlImpl& impl) : impl_(impl) {}
    // Kept within 0 to 100.
    void set_position(int position);
    int position() const;

private:
    detail::ControlImpl& impl_;
};

class TabControl {
public:
    explicit TabControl(detail::ControlImpl& impl) : impl_(impl) {}
    void set_page(int page);
    int page() const;

private:
    detail::ControlImpl& impl_;
};

class Window {
public:
    // An application window: a top-level window of its own, shown in task
    // bars and minimisable. Windows keep the size they are made with, so
    // none offers to maximize.
    Window(const Text& caption, Placement place);
    // A dialog that stands above `owner` and is modal to it when run.
    Window(const Text& caption, Placement place, Window& owner);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Adds a control beneath the ones added before it; a control with a
    // parent comes after that tab control, which grows, as far as the window
    // reaches, to hold the control whole, so that no border of it is cut. An edit box keeps its text clear
    // of the labels added before it that lie on its right part.
    void add(const ControlSpec& row);
    // The order in which Tab moves the keyboard focus through these controls;
    // the focus starts on the first.
    void set_tab_order(const std::vector<Text>& names);
    // Runs `task` on the GUI thread after every property write made before
    // it, from any thread; dropped when the window goes first.
    void post(std::function<void()> task);
    // Runs `handler` on the GUI thread when Escape is pressed in the window,
    // whichever of its controls has the focus.
    void on_escape(std::function<void()> handler);

    // The control of that name and kind, which must have been added.
    Label label(const Text& name);
    EditBox edit_box(const Text& name);
    Button button(const Text& name);
    PictureBox picture_box(const Text& name);
    ProgressBar progress_bar(const Text& name);
    TabControl tab_control(const Text& name);

    Text caption() const;
    void set_icon(std::span<const std::uint8_t> image);
    void set_always_on_top(bool on_top);
    bool always_on_top() const;

    // Shows the window; closing the last window ends the program's message loop.
    void show();
    bool visible() const;
    // Whether the window is the desktop's active one, which takes the keyboard.
    bool active() const;
    // Shows a dialog modal to its owner and returns once it is closed.
    void run_modal();
    // Asks the window to close, as the user's close button does.
    void close();

    // Renders the window as it looks now into a PNG file; false when it cannot be written.
    bool save_image(const Text& path) const;

private:
    friend struct detail::WindowAccess;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace fernwick::platform::ui
