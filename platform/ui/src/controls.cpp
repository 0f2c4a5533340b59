/*
 * Gives each control class its behaviour over the widget it wraps. Every property write converts
 * its value on the calling thread and posts a task to the window's write queue, so writes reach
 * the widget on the GUI thread in the order they were made. Reads go straight to the widget,
 * except the edit box's text and path, which come under a mutex from the copy kept in ControlImpl.
 * Button and edit-box handlers are only stored on ControlImpl with their thread, while label and
 * picture-box clicks are kept on the widgets.
 */
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

#include "control_impl.h"
#include "qt_text.h"
#include "widgets.h"

namespace fernwick::platform::ui {

void Label::set_caption(const Text& caption)
{
    auto* label = static_cast<ClickableLabel*>(impl_.widget);
    // The watchers run inside the same task, right after the caption is set, so each sees this
    // write's caption even when another write follows at once.
    impl_.queue.post([label, caption = to_qstring(caption)] {
        label->set_caption(caption);
        for (const auto& watcher : label->caption_watchers)
            watcher(caption);
    });
}

Text Label::caption() const
{
    return from_qstring(static_cast<const ClickableLabel*>(impl_.widget)->caption());
}

void Label::on_left_click(std::function<void()> handler)
{
    static_cast<ClickableLabel*>(impl_.widget)->on_left_click = std::move(handler);
}

void Label::on_caption_written(std::function<void(const Text&)> watcher)
{
    // Wrapped so the watcher gets the caption back as Text; kept in the widget's list, so watchers
    // run in the order added.
    static_cast<ClickableLabel*>(impl_.widget)->caption_watchers.push_back(
        [watcher = std::move(watcher)](const QString& caption) { watcher(from_qstring(caption)); });
}

void EditBox::set_text(const Text& text)
{
    auto* edit = static_cast<QLineEdit*>(impl_.widget);
    impl_.queue.post([edit, text = to_qstring(text)] { edit->setText(text); });
}

Text EditBox::text() const
{
    std::lock_guard lock(impl_.content_mutex);
    // Reads the copy in ControlImpl, never the widget, which is why any thread may call this.
    return impl_.content;
}

void EditBox::set_path(const std::filesystem::path& path)
{
    auto* edit = static_cast<QLineEdit*>(impl_.widget);
    impl_.queue.post([edit, text = qstring_from_path(path)] { edit->setText(text); });
}

std::filesystem::path EditBox::path() const
{
    std::lock_guard lock(impl_.content_mutex);
    return impl_.content_path;
}

void EditBox::on_changed(std::function<void()> handler, HandlerThread thread)
{
    // A second call replaces the earlier handler and its thread.
    impl_.handler = std::move(handler);
    impl_.handler_thread = thread;
}

Text Button::caption() const
{
    return from_qstring(static_cast<const QPushButton*>(impl_.widget)->text());
}

void Button::on_clicked(std::function<void()> handler, HandlerThread thread)
{
    impl_.handler = std::move(handler);
    impl_.handler_thread = thread;
}

void Button::click()
{
    static_cast<QPushButton*>(impl_.widget)->click();
}

void Button::set_shown(bool shown)
{
    QWidget* button = impl_.widget;
    impl_.queue.post([button, shown] { button->setVisible(shown); });
}

bool Button::shown() const
{
    // The widget's own hidden flag, so a button on a page not showing still counts as shown; a
    // set_shown still queued is not seen yet.
    return !impl_.widget->isHidden();
}

void PictureBox::set_picture(const ByteBuffer& image)
{
    auto* box = static_cast<PictureWidget*>(impl_.widget);
    impl_.queue.post([box, image] {
        QPixmap pixmap;
        // Empty bytes skip decoding; undecodable ones leave the pixmap null too, and either way
        // the null pixmap clears the box.
        if (!image.empty())
            pixmap.loadFromData(image.data(), static_cast<uint>(image.size()));
        box->set_pixmap(std::move(pixmap));
    });
}

bool PictureBox::has_picture() const
{
    return static_cast<const PictureWidget*>(impl_.widget)->has_pixmap();
}

void PictureBox::on_left_click(std::function<void()> handler)
{
    static_cast<PictureWidget*>(impl_.widget)->on_left_click = std::move(handler);
}

void ProgressBar::set_position(int position)
{
    auto* bar = static_cast<QProgressBar*>(impl_.widget);
    // Clamped before posting: 130 becomes 100, -5 becomes 0.
    impl_.queue.post([bar, position = std::clamp(position, 0, 100)] { bar->setValue(position); });
}

int ProgressBar::position() const
{
    return static_cast<const QProgressBar*>(impl_.widget)->value();
}

void TabControl::set_page(int page)
{
    auto* tabs = static_cast<QTabWidget*>(impl_.widget);
    impl_.queue.post([tabs, page] { tabs->setCurrentIndex(page); });
}

int TabControl::page() const
{
    return static_cast<const QTabWidget*>(impl_.widget)->currentIndex();
}

} // namespace fernwick::platform::ui
