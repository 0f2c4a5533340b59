#include "platform/ui/window.h"

#include <QDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <map>
#include <stdexcept>

#include "control_impl.h"
#include "handler_runner.h"
#include "qt_text.h"
#include "widgets.h"
#include "window_access.h"

namespace fernwick::platform::ui {

struct Window::Impl {
    explicit Impl(std::unique_ptr<QWidget> top) : widget(std::move(top)) {}

    // Destroyed in reverse: the runner, which waits for a handler still
    // running, then the controls whose handlers it runs, the queue with any
    // writes still pending, and last the widgets those writes point to.
    std::unique_ptr<QWidget> widget;
    WriteQueue queue;
    std::map<Text, std::unique_ptr<detail::ControlImpl>> controls;
    std::vector<ControlSpec> labels; // the labels so far, which edit boxes added later keep clear of
    HandlerRunner runner{*widget};

    detail::ControlImpl& control(const Text& name, ControlKind kind)
    {
        detail::ControlImpl& found = *controls.at(name);
        if (found.kind != kind)
            throw std::logic_error("control of another kind: " + std::string(name.view()));
        return found;
    }

    QWidget* parent_of(const ControlSpec& row)
    {
        if (row.parent.empty())
            return widget.get();
        auto* tabs = static_cast<QTabWidget*>(control(row.parent, ControlKind::tab_control).widget);
        return tabs->widget(row.page);
    }

    QWidget* make_widget(const ControlSpec& row, QWidget* parent, detail::ControlImpl& impl);
    int right_margin_for(const ControlSpec& edit_box) const;
    void hold_on_page(const ControlSpec& row);
};

void detail::ControlImpl::run_handler()
{
    if (handler)
        runner.run(handler, handler_thread);
}

QWidget& detail::WindowAccess::widget(const Window& window)
{
    return *window.impl_->widget;
}

QWidget* Window::Impl::make_widget(const ControlSpec& row, QWidget* parent, detail::ControlImpl& impl)
{
    switch (row.kind) {
    case ControlKind::label: {
        auto* label = new ClickableLabel(row.fit, parent);
        label->setAlignment(row.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        label->set_caption(to_qstring(row.text));
        return label;
    }
    case ControlKind::edit_box: {
        auto* edit = new QLineEdit(to_qstring(row.text), parent);
        edit->setTextMargins(0, 0, right_margin_for(row), 0);
        impl.content = row.text;
        impl.content_path = path_from_qstring(edit->text());
        QObject::connect(edit, &QLineEdit::textChanged, edit, [&impl](const QString& content) {
            {
                std::lock_guard lock(impl.content_mutex);
                impl.content = from_qstring(content);
                impl.content_path = path_from_qstring(content);
            }
            impl.run_handler();
        });
        return edit;
    }
    case ControlKind::button:
    case ControlKind::link: {
        auto* button = new PushButton(to_qstring(row.text), parent);
        if (row.kind == ControlKind::link)
            button->look_like_link();
        QObject::connect(button, &QPushButton::clicked, button, [&impl] { impl.run_handler(); });
        return button;
    }
    case ControlKind::picture_box: {
        auto* box = new PictureWidget(parent);
        QPixmap pixmap;
        if (!row.picture.empty())
            pixmap.loadFromData(row.picture.data(), static_cast<uint>(row.picture.size()));
        box->set_pixmap(std::move(pixmap));
        return box;
    }
    case ControlKind::progress_bar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    case ControlKind::tab_control: {
        // The program turns the pages itself, so the page headers stay hidden
        // and the whole control is page area, which Tab passes by.
        auto* tabs = new QTabWidget(parent);
        tabs->setDocumentMode(true);
        tabs->tabBar()->hide();
        tabs->setFocusPolicy(Qt::NoFocus);
        for (const Text& page : row.pages) {
            auto* area = new QWidget;
            area->setObjectName(to_qstring(page));
            tabs->addTab(area, to_qstring(page));
        }
        return tabs;
    }
    }
    return nullptr;
}

// A label added before an edit box lies on it; one on the box's right half
// (a status beside the typed text) gets the box's right part to itself.
int Window::Impl::right_margin_for(const ControlSpec& edit_box) const
{
    const Placement& box = edit_box.place;
    const QRect box_rect(box.left, box.top, box.width, box.height);
    int margin = 0;
    for (const ControlSpec& label : labels) {
        const QRect label_rect(label.place.left, label.place.top, label.place.width, label.place.height);
        if (label.parent == edit_box.parent && label.page == edit_box.page && box_rect.intersects(label_rect)
            && label_rect.left() > box_rect.center().x())
            margin = std::max(margin, box_rect.right() - label_rect.left() + 1);
    }
    return margin;
}

// A control that reaches past its tab control's edge would be cut there,
// losing a border at any scale (at 1.5 and 2 device pixels a logical pixel,
// its whole frame line). The tab control draws nothing of its own, so it
// grows, as far as its window reaches, to hold the control whole.
void Window::Impl::hold_on_page(const ControlSpec& row)
{
    QWidget* tabs = control(row.parent, ControlKind::tab_control).widget;
    const QSize room = widget->size() - QSize(tabs->x(), tabs->y());
    const QSize needed(row.place.left + row.place.width, row.place.top + row.place.height);
    tabs->resize(tabs->size().expandedTo(needed).boundedTo(room.expandedTo(tabs->size())));
}

namespace {

std::unique_ptr<QWidget> top_level_widget(const Text& caption, Placement place, QWidget* owner)
{
    // The title bar's buttons are named, so that a window of a fixed size
    // offers no maximize button, which could do nothing.
    const Qt::WindowFlags buttons = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint;
    std::unique_ptr<QWidget> widget;
    if (owner)
        widget = std::make_unique<QDialog>(owner, Qt::Dialog | buttons);
    else
        widget = std::make_unique<QWidget>(nullptr, Qt::Window | buttons | Qt::WindowMinimizeButtonHint);
    widget->setWindowTitle(to_qstring(caption));
    widget->setFixedSize(place.width, place.height);
    // A dialog stands centred over its owner; an application window where its table says.
    if (!owner)
        widget->move(place.left, place.top);
    return widget;
}

} // namespace

Window::Window(const Text& caption, Placement place)
    : impl_(std::make_unique<Impl>(top_level_widget(caption, place, nullptr)))
{
}

Window::Window(const Text& caption, Placement place, Window& owner)
    : impl_(std::make_unique<Impl>(top_level_widget(caption, place, owner.impl_->widget.get())))
{
}

Window::~Window() = default;

void Window::add(const ControlSpec& row)
{
    if (!row.parent.empty())
        impl_->hold_on_page(row);
    QWidget* parent = impl_->parent_of(row);
    auto impl = std::make_unique<detail::ControlImpl>(row.kind, nullptr, impl_->queue, impl_->runner);
    QWidget* widget = impl_->make_widget(row, parent, *impl);
    widget->setObjectName(to_qstring(row.name));
    const QRect place(row.place.left, row.place.top, row.place.width, row.place.height);
    if (row.kind == ControlKind::label) {
        static_cast<ClickableLabel*>(widget)->set_place(place);
        impl_->labels.push_back(row);
    } else {
        widget->setGeometry(place);
    }
    // Each control goes beneath those added before it, so where controls
    // overlap the one listed first lies on top.
    widget->lower();
    impl->widget = widget;
    impl_->controls[row.name] = std::move(impl);
}

void Window::post(std::function<void()> task)
{
    impl_->queue.post(std::move(task));
}

void Window::on_escape(std::function<void()> handler)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), impl_->widget.get());
    QObject::connect(escape, &QShortcut::activated, escape,
                     [runner = &impl_->runner, handler = std::move(handler)] { runner->run(handler, HandlerThread::gui); });
}

void Window::set_tab_order(const std::vector<Text>& names)
{
    QWidget* previous = nullptr;
    for (const Text& name : names) {
        QWidget* next = impl_->controls.at(name)->widget;
        next->setFocusPolicy(Qt::StrongFocus);
        if (previous)
            QWidget::setTabOrder(previous, next);
        else
            next->setFocus(Qt::OtherFocusReason);
        previous = next;
    }
}

Label Window::label(const Text& name)
{
    return Label(impl_->control(name, ControlKind::label));
}

EditBox Window::edit_box(const Text& name)
{
    return EditBox(impl_->control(name, ControlKind::edit_box));
}

Button Window::button(const Text& name)
{
    detail::ControlImpl& control = *impl_->controls.at(name);
    return Button(control.kind == ControlKind::link ? control : impl_->control(name, ControlKind::button));
}

PictureBox Window::picture_box(const Text& name)
{
    return PictureBox(impl_->control(name, ControlKind::picture_box));
}

ProgressBar Window::progress_bar(const Text& name)
{
    return ProgressBar(impl_->control(name, ControlKind::progress_bar));
}

TabControl Window::tab_control(const Text& name)
{
    return TabControl(impl_->control(name, ControlKind::tab_control));
}

Text Window::caption() const
{
    return from_qstring(impl_->widget->windowTitle());
}

void Window::set_icon(std::span<const std::uint8_t> image)
{
    QPixmap pixmap;
    pixmap.loadFromData(image.data(), static_cast<uint>(image.size()));
    impl_->widget->setWindowIcon(QIcon(pixmap));
}

void Window::set_always_on_top(bool on_top)
{
    impl_->widget->setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
}

bool Window::always_on_top() const
{
    return impl_->widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void Window::show()
{
    impl_->widget->show();
}

bool Window::visible() const
{
    return impl_->widget->isVisible();
}

bool Window::active() const
{
    return impl_->widget->isActiveWindow();
}

void Window::run_modal()
{
    auto* dialog = qobject_cast<QDialog*>(impl_->widget.get());
    if (!dialog)
        throw std::logic_error("only a dialog runs modal");
    dialog->setWindowModality(Qt::WindowModal);
    dialog->exec();
}

void Window::close()
{
    impl_->widget->close();
}

bool Window::save_image(const Text& path) const
{
    return impl_->widget->grab().save(to_qstring(path), "PNG");
}

} // namespace fernwick::platform::ui
