#include "platform/ui/shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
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

} // namespace

std::filesystem::path pick_folder(Window& owner, const Text& title, const std::filesystem::path& start_folder)
{
    const QString start = qstring_from_path(start_folder);
    // Qt's own dialog, which always has the field to type a path in.
    const QString folder = QFileDialog::getExistingDirectory(
        &detail::WindowAccess::widget(owner), to_qstring(title), QDir(start).exists() ? start : QString(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    return path_from_qstring(folder);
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

void show_message(Window& owner, const Text& title, const Text& text)
{
    QMessageBox box(QMessageBox::NoIcon, to_qstring(title), to_qstring(text), QMessageBox::Ok,
                    &detail::WindowAccess::widget(owner));
    box.setWindowModality(Qt::WindowModal);
    // A message box sizes itself to its text and buttons only; a spacer
    // across its layout keeps it as wide as its title needs.
    const int title_width = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box.windowTitle());
    if (auto* layout = qobject_cast<QGridLayout*>(box.layout()))
        layout->addItem(new QSpacerItem(title_width + kTitleBarExtras, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                        layout->rowCount(), 0, 1, layout->columnCount());
    box.exec();
}

} // namespace fernwick::platform::ui
