#include "platform/ui/shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QUrl>

#include "qt_text.h"
#include "window_access.h"

namespace fernwick::platform::ui {
namespace {

// What a title bar holds besides its title: the window's icon and its
// buttons, as wide desktops draw them.
constexpr int kTitleBarExtras = 120;

// A message's text, and under it the path on a line of its own.
QString message_text(const Text& text, const std::filesystem::path& path)
{
    QString message = to_qstring(text);
    if (!path.empty())
        message += "\n" + qstring_from_path(path);
    return message;
}

// Shows a message box modal to its owner, as wide as its title needs; a
// message box sizes itself to its text and buttons only, so a spacer across
// its layout keeps it that wide.
void open_box(QMessageBox& box)
{
    box.setWindowModality(Qt::WindowModal);
    const int title_width = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box.windowTitle());
    if (auto* layout = qobject_cast<QGridLayout*>(box.layout()))
        layout->addItem(new QSpacerItem(title_width + kTitleBarExtras, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                        layout->rowCount(), 0, 1, layout->columnCount());
    box.exec();
}

// Places a dialog so that its inside stands centred over its owner's. Set
// before the dialog shows, the place is one the window manager keeps; the
// frame it then puts around the dialog is taken to be the owner's, which
// the toolkit knows only for a window already shown.
void centre_over(QDialog& dialog, const QWidget& owner)
{
    dialog.resize(dialog.sizeHint().expandedTo(dialog.size()));
    const QWidget& owner_window = *owner.window();
    const QPoint frame_offset = owner_window.geometry().topLeft() - owner_window.frameGeometry().topLeft();
    QRect place(QPoint(0, 0), dialog.size());
    place.moveCenter(owner_window.geometry().center());
    dialog.move(place.topLeft() - frame_offset);
}

} // namespace

std::filesystem::path pick_folder(Window& owner, const Text& title, const std::filesystem::path& start_folder)
{
    QWidget& owner_widget = detail::WindowAccess::widget(owner);
    const QString start = qstring_from_path(start_folder);
    QFileDialog picker(&owner_widget, to_qstring(title), QDir(start).exists() ? start : QString());
    // Qt's own dialog, which always has the field to type a path in.
    picker.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    picker.setFileMode(QFileDialog::Directory);
    centre_over(picker, owner_widget);
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty())
        return {};
    return path_from_qstring(picker.selectedFiles().constFirst());
}

std::filesystem::path desktop_folder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QDir(desktop).exists())
        return path_from_qstring(desktop);
    const QString home = QDir::homePath();
    return QDir(home).exists() ? path_from_qstring(home) : std::filesystem::path();
}

void open_address(const Text& address)
{
    QDesktopServices::openUrl(QUrl(to_qstring(address)));
}

void open_folder(const std::filesystem::path& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(qstring_from_path(folder)));
}

void show_message(Window& owner, const Text& title, const Text& text, const std::filesystem::path& path)
{
    QMessageBox box(QMessageBox::NoIcon, to_qstring(title), message_text(text, path), QMessageBox::Ok,
                    &detail::WindowAccess::widget(owner));
    open_box(box);
}

bool ask(Window& owner, const Text& title, const Text& text, const std::filesystem::path& path, const Text& accept,
         const Text& reject)
{
    QMessageBox box(QMessageBox::NoIcon, to_qstring(title), message_text(text, path), QMessageBox::NoButton,
                    &detail::WindowAccess::widget(owner));
    QPushButton* accepting = box.addButton(to_qstring(accept), QMessageBox::AcceptRole);
    QPushButton* rejecting = box.addButton(to_qstring(reject), QMessageBox::RejectRole);
    // Replacing is the step that loses files, so Return alone never takes it.
    box.setDefaultButton(rejecting);
    box.setEscapeButton(rejecting);
    open_box(box);
    return box.clickedButton() == accepting;
}

} // namespace fernwick::platform::ui
