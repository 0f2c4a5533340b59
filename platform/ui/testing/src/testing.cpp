/*
 * Drives and inspects the UI layer's windows in tests through the Qt widgets behind them. Controls
 * are found by object name under the widget that detail::WindowAccess gives for a Window, and text
 * crosses between Text and QString as UTF-16. Modal windows are handled by timers owned by the
 * application: when() polls a condition and then runs an action once, while close_next_modal and
 * ModalWatch cancel any modal that opens and record what seen() read from it. The platform and
 * runtime-folder variables only take effect if they are set before the application is made.
 */
#include "platform/ui/testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include <QtMath>

#include "platform/codepage.h"
#include "window_access.h"

namespace fernwick::platform::ui::testing {
namespace {

// What the title bar of a message box holds besides the title; less than
// the layer allows for, so the test does not merely restate it.
constexpr int kLeastTitleBarExtras = 80;

Text from_qstring(const QString& string)
{
    // QString::size counts UTF-16 units, so the view covers the whole string, surrogate pairs
    // included.
    return text_from_utf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(string.utf16()), static_cast<std::size_t>(string.size())));
}

QString to_qstring(const Text& text)
{
    const std::u16string units = text_to_utf16(text);
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

QWidget& control_widget(Window& window, const Text& name)
{
    // Searches every descendant by object name. A missing control is a mistake in the test, so it
    // throws logic_error instead of returning null.
    auto* control = detail::WindowAccess::widget(window).findChild<QWidget*>(to_qstring(name));
    if (!control)
        throw std::logic_error("no control " + std::string(name.view()));
    return *control;
}

Text owner_title(const QWidget& window)
{
    const QWidget* owner = window.parentWidget();
    // The title of the owner's top-level window, or empty Text when the window has no parent.
    return owner ? from_qstring(owner->window()->windowTitle()) : Text();
}

ModalWindow seen(QWidget& modal)
{
    // Fields that belong to one kind of modal keep their defaults for the other kind and for any
    // other modal.
    ModalWindow window;
    window.title = from_qstring(modal.windowTitle());
    window.owner_title = owner_title(modal);
    window.always_on_top = modal.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
        window.kind = ModalKind::message_box;
        window.message = from_qstring(box->text());
        window.has_icon = box->icon() != QMessageBox::NoIcon;
        // The title is measured in the title-bar font. For example, a title 200 pixels wide needs
        // a box at least 280 pixels wide to count as fitting.
        const int title_width
            = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box->windowTitle());
        window.title_fits = box->width() >= title_width + kLeastTitleBarExtras;
    } else if (auto* picker = qobject_cast<QFileDialog*>(&modal)) {
        window.kind = ModalKind::folder_picker;
        // folders_only needs both directory mode and ShowDirsOnly; either alone is false.
        window.folders_only = picker->fileMode() == QFileDialog::Directory
            && picker->testOption(QFileDialog::ShowDirsOnly);
        window.has_path_field = picker->findChild<QLineEdit*>() != nullptr;
        window.folder = from_qstring(picker->directory().absolutePath());
    }
    for (QLabel* label : modal.findChildren<QLabel*>()) {
        // Only labels with an object name are recorded, paired with their text, so a test can look
        // a caption up by the name the layer gave it.
        if (!label->objectName().isEmpty())
            window.captions.emplace_back(from_qstring(label->objectName()), from_qstring(label->text()));
    }
    for (QAbstractButton* button : modal.findChildren<QAbstractButton*>()) {
        // Hidden buttons and buttons without text are left out, so the list holds what a user
        // could read and press.
        if (button->isVisible() && !button->text().isEmpty())
            window.buttons.push_back(from_qstring(button->text()));
    }
    return window;
}

// Records the modal window that is open, if any, and closes it as cancelled.
bool close_open_modal(const std::function<void(const ModalWindow&)>& record)
{
    QWidget* modal = QApplication::activeModalWidget();
    // Returns false while no visible modal is active, which keeps the callers' timers polling.
    if (!modal || !modal->isVisible())
        return false;
    record(seen(*modal));
    // QDialog::reject ends a running exec() as cancelled; any other modal widget is just closed.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
    return true;
}

// A folder of the process's own under the temporary folder, made as the
// toolkit wants its runtime folder (private to the user) and removed with
// everything in it when the process ends.
class RuntimeFolder {
public:
    RuntimeFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fernwick-runtime-XXXXXX").string();
        // mkdtemp fills in the X's in pattern's own buffer and makes the folder readable by its
        // owner only.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a runtime folder in " + pattern);
        path_ = pattern;
    }
    ~RuntimeFolder()
    {
        std::error_code ignored;
        // Errors are swallowed, because this runs at process exit inside a destructor that must
        // not throw.
        std::filesystem::remove_all(path_, ignored);
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace

void use_offscreen_platform()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    use_own_runtime_folder();
}

void use_own_runtime_folder()
{
    // An existing runtime folder is always kept; a private one is made only when none is set.
    if (std::getenv("XDG_RUNTIME_DIR") != nullptr)
        return;
    // Static, so the folder is made once and removed at process exit; a second call reuses it.
    static const RuntimeFolder folder;
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
}

bool process_events_until(const std::function<bool()>& done)
{
    // Gives up after a minute. Each wait blocks for at most 50 ms, so done() is checked again even
    // when no event arrives.
    QDeadlineTimer deadline(60'000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

void when(std::function<bool()> ready, std::function<void()> action)
{
    // The timer belongs to the application, so the action runs from the event loop and never
    // inside when() itself.
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, ready = std::move(ready), action = std::move(action)] {
        if (!ready())
            return;
        // The timer is stopped, and its deletion scheduled, before the action runs, so an action
        // that starts a nested loop cannot see this timer fire a second time.
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}

void press_key(Window& window, const Text& control, Key key)
{
    // Key::enter maps to the keypad Enter key, which is why it gets KeypadModifier below;
    // Key::return_key is the main Return key.
    const Qt::Key code = key == Key::tab          ? Qt::Key_Tab
                         : key == Key::return_key ? Qt::Key_Return
                         : key == Key::escape     ? Qt::Key_Escape
                                                  : Qt::Key_Enter;
    QTest::keyClick(&control_widget(window, control), code, key == Key::enter ? Qt::KeypadModifier : Qt::NoModifier);
}

void type_text(Window& window, const Text& control, const Text& text)
{
    QTest::keyClicks(&control_widget(window, control), to_qstring(text));
}

Text focused_control(Window& window)
{
    // The window's focus widget, whether or not the window is active; empty Text when nothing has
    // focus.
    const QWidget* focus = detail::WindowAccess::widget(window).focusWidget();
    return focus ? from_qstring(focus->objectName()) : Text();
}

unsigned long native_window_id(Window& window)
{
    return static_cast<unsigned long>(detail::WindowAccess::widget(window).winId());
}

std::pair<int, int> screen_position(Window& window)
{
    const QPoint position = detail::WindowAccess::widget(window).geometry().topLeft();
    return {position.x(), position.y()};
}

unsigned long open_modal_window_id()
{
    QWidget* modal = QApplication::activeModalWidget();
    // 0 when no modal is open or the modal is hidden.
    return modal && modal->isVisible() ? static_cast<unsigned long>(modal->winId()) : 0;
}

void activate(Window& window)
{
    detail::WindowAccess::widget(window).activateWindow();
}

WindowLook look_of(Window& window)
{
    const QWidget& widget = detail::WindowAccess::widget(window);
    WindowLook look;
    look.application_window = widget.windowType() == Qt::Window;
    // Minimisable when the window asks for the minimise button, or when it has not customised its
    // hints at all.
    look.minimisable = widget.windowFlags().testFlag(Qt::WindowMinimizeButtonHint)
        || !widget.windowFlags().testFlag(Qt::CustomizeWindowHint);
    look.has_icon = !widget.windowIcon().isNull();
    look.owner_title = owner_title(widget);
    return look;
}

LabelLook look_of_label(Window& window, const Text& name)
{
    const auto& label = static_cast<const QLabel&>(control_widget(window, name));
    LabelLook look;
    look.shown = from_qstring(label.text());
    look.tooltip = from_qstring(label.toolTip());
    const QRect text_area = label.contentsRect();
    // Both conditions must hold: a text 130 pixels wide in a 120-wide contents area does not fit,
    // and neither does a label that sticks out of its parent.
    look.fits = label.fontMetrics().horizontalAdvance(label.text()) <= text_area.width()
        && label.parentWidget()->rect().contains(label.geometry());
    return look;
}

bool text_clear_of(Window& window, const Text& edit_box, const Text& control)
{
    const QWidget& top = detail::WindowAccess::widget(window);
    const auto& edit = static_cast<const QLineEdit&>(control_widget(window, edit_box));
    const QWidget& other = control_widget(window, control);
    // Both rectangles are moved into the top window's coordinates. The edit's area drops the text
    // margins, so only the space where text is drawn counts.
    const QRect text_area = edit.rect().marginsRemoved(edit.textMargins()).translated(edit.mapTo(&top, QPoint(0, 0)));
    const QRect other_area(other.mapTo(&top, QPoint(0, 0)), other.size());
    return !text_area.intersects(other_area);
}

bool painted(Window& window, const Text& control)
{
    QWidget& top = detail::WindowAccess::widget(window);
    const QWidget& widget = control_widget(window, control);
    const QRect area(widget.mapTo(&top, QPoint(0, 0)), widget.size());
    // The offscreen platform's screen shows what the window last painted;
    // grab() draws it as it would look now.
    const QImage on_screen = top.screen()->grabWindow(top.winId(), area.x(), area.y(), area.width(), area.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
    const QImage now = top.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    // A null grab counts as not painted; otherwise every pixel must match.
    return !on_screen.isNull() && on_screen == now;
}

double scale_of(Window& window)
{
    return detail::WindowAccess::widget(window).devicePixelRatioF();
}

bool borders_shown(Window& window, const Text& name)
{
    QWidget& top = detail::WindowAccess::widget(window);
    const QWidget& control = control_widget(window, name);
    // Grabs the whole window and looks for a clearly darker pixel in each of four bands at the
    // control's edges; the result is true only if all four bands have one.
    const QPixmap picture = top.grab();
    const qreal ratio = picture.devicePixelRatio();
    const QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
    // A pixel counts as border when it is more than 40 grey levels below the background. With a
    // background of 240, for example, it must be below 200.
    const int background = qGray(top.palette().color(QPalette::Window).rgb());
    const QPoint at = control.mapTo(&top, QPoint(0, 0));
    // The control's place in device pixels, whose edges may fall inside a pixel.
    const qreal left = at.x() * ratio;
    const qreal top_edge = at.y() * ratio;
    const qreal right = (at.x() + control.width()) * ratio;
    const qreal bottom = (at.y() + control.height()) * ratio;
    // Turns a fractional range into the whole pixels that cover it: 10.5 to 14.5 gives start 10
    // and width 5.
    const auto span = [](qreal from, qreal to) { return std::pair(qFloor(from), qCeil(to) - qFloor(from)); };
    // Each edge's band: as deep as two logical pixels, along the middle third of the edge.
    const qreal depth = 2 * ratio;
    const auto [middle_x, middle_width] = span(left + (right - left) / 3, right - (right - left) / 3);
    const auto [middle_y, middle_height] = span(top_edge + (bottom - top_edge) / 3, bottom - (bottom - top_edge) / 3);
    const auto [left_x, left_width] = span(left, left + depth);
    const auto [right_x, right_width] = span(right - depth, right);
    const auto [top_y, top_height] = span(top_edge, top_edge + depth);
    const auto [bottom_y, bottom_height] = span(bottom - depth, bottom);
    const QRect bands[] = {
        {left_x, middle_y, left_width, middle_height},
        {right_x, middle_y, right_width, middle_height},
        {middle_x, top_y, middle_width, top_height},
        {middle_x, bottom_y, middle_width, bottom_height},
    };
    return std::all_of(std::begin(bands), std::end(bands), [&](const QRect& band) {
        // Clipped to the image, so a control at the window's edge reads no pixel outside it. A
        // band that is clipped away entirely finds no border.
        const QRect inside = band.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if (qGray(image.pixel(x, y)) < background - 40)
                    return true;
            }
        }
        return false;
    });
}

void close_next_modal(std::function<void(const ModalWindow&)> record)
{
    auto* poll = new QTimer(qApp);
    // Polls every 10 ms and stops after the first modal it closes, so only one modal is handled.
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, record = std::move(record)] {
        if (close_open_modal(record)) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}

void press_in_next_message_box(const Text& button, std::function<void(const ModalWindow&)> record)
{
    // Waits until a message box is the active modal. The action then looks the box up again
    // instead of keeping a pointer from the check.
    when([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
         [caption = to_qstring(button), record = std::move(record)] {
             auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
             record(seen(*box));
             // Buttons are matched by exact text, and the first match is clicked.
             for (QAbstractButton* pressed : box->buttons()) {
                 if (pressed->text() == caption) {
                     pressed->click();
                     return;
                 }
             }
             box->reject(); // no such button: the test sees the box in what it recorded
         });
}

struct ModalWatch::Poll {
    QTimer timer;
};

ModalWatch::ModalWatch() : poll_(std::make_unique<Poll>())
{
    // Unlike close_next_modal, this timer keeps running for the watch's whole life, cancelling
    // every modal and appending it to seen_. The timer is the connection's context and is
    // destroyed with poll_, so the lambda never runs after the watch is gone.
    poll_->timer.setInterval(10);
    QObject::connect(&poll_->timer, &QTimer::timeout, &poll_->timer,
                     [this] { close_open_modal([this](const ModalWindow& modal) { seen_.push_back(modal); }); });
    poll_->timer.start();
}

ModalWatch::~ModalWatch() = default;

void choose_in_next_folder_picker(const std::filesystem::path& folder)
{
    when([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
         [folder] {
             auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
             // picker is null if the active modal changed between the check and this call. The
             // field is then not found, and nothing is chosen.
             QLineEdit* field = picker ? picker->findChild<QLineEdit*>("fileNameEdit") : nullptr;
             if (field == nullptr)
                 return;
             // The path becomes a QString through Qt's local file-name decoding, so non-ASCII
             // folder names arrive as the file system holds them.
             field->setText(QFile::decodeName(QByteArray::fromStdString(folder.native())));
             // The picker's own accept, which checks the typed folder as its button does.
             static_cast<QDialog*>(picker)->accept();
         });
}

} // namespace fernwick::platform::ui::testing
