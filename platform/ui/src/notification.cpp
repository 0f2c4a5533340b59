#include "platform/ui/notification.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <map>

#include "qt_text.h"

namespace fernwick::platform::ui {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The key of the one action a notification offers; the service shows its caption.
const QString kActionKey = QStringLiteral("fernwick-action");

// The notifications shown and what their action does, until the service
// tells that the action was chosen or the notification closed. One for the
// application object, made on first use on the GUI thread and gone with it.
class Notifications : public QObject {
    Q_OBJECT

public:
    static Notifications& instance()
    {
        static QPointer<Notifications> notifications;
        if (!notifications)
            notifications = new Notifications(QCoreApplication::instance());
        return *notifications;
    }

    void show(QDBusMessage call, std::function<void()> on_action)
    {
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, on_action = std::move(on_action)](QDBusPendingCallWatcher* finished) {
                    const QDBusPendingReply<uint> reply = *finished;
                    if (reply.isValid())
                        actions_[reply.value()] = on_action;
                    finished->deleteLater();
                });
    }

private:
    explicit Notifications(QObject* parent) : QObject(parent)
    {
        bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                     SLOT(action_invoked(uint, QString)));
        bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                     SLOT(closed(uint, uint)));
    }

private slots:
    // Slots, since the bus connects its signals by their signatures only.
    void action_invoked(uint id, const QString& key)
    {
        const auto found = actions_.find(id);
        if (found == actions_.end() || key != kActionKey)
            return;
        const std::function<void()> action = found->second;
        action();
    }

    void closed(uint id, uint) { actions_.erase(id); }

private:
    QDBusConnection bus_ = QDBusConnection::sessionBus();
    std::map<uint, std::function<void()>> actions_;
};

} // namespace

void notify(const Text& application, const Text& title, const Text& text, const Text& action,
            std::function<void()> on_action)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << to_qstring(application) << uint(0) << QString() << to_qstring(title) << to_qstring(text)
         << QStringList{kActionKey, to_qstring(action)} << QVariantMap() << int(-1);
    Notifications::instance().show(std::move(call), std::move(on_action));
}

} // namespace fernwick::platform::ui

#include "notification.moc"
