/*
 * Gives a test a session bus of its own and a notification service on it. PrivateSessionBus writes
 * a bus configuration to a temporary file, starts dbus-daemon with it, and keeps the address the
 * daemon prints; its destructor ends the daemon and removes the file. NotificationService connects
 * to that address under a new connection name, registers Impl at the notification path and claims
 * the service name. After that, Impl records each Notify call, and choose_action sends
 * ActionInvoked back over the same connection.
 */
#include "platform/ui/notification_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "helper_process.h"
#include "qt_text.h"

namespace fernwick::platform::ui::testing {
namespace {

const QString kName = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// A session bus that starts no service by itself, so that a test without
// the notification service has none, whatever the machine has installed.
constexpr const char* kConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    // mkstemp replaces the six X's in this array itself, so it must be writable, and afterwards it
    // holds the real name.
    char config_name[] = "/tmp/fernwick-test-bus-XXXXXX";
    const int config = ::mkstemp(config_name);
    if (config < 0) {
        failure_ = "no file for the bus's configuration";
        return;
    }
    // Set before the write, so the destructor unlinks the file even when writing or starting the
    // daemon fails.
    config_file_ = config_name;
    const std::string text = kConfig;
    // A short write counts as a failure. The descriptor is closed in every case, because the
    // daemon opens the file by name.
    const bool written = ::write(config, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(config);
    if (!written) {
        failure_ = "cannot prepare the bus";
        return;
    }
    // The lambda reads config_file_, which is already set here. start_announcing supplies the
    // descriptor number that --print-address writes the address to.
    const AnnouncedStart started = start_announcing(
        "dbus-daemon",
        [this](const std::string& descriptor) {
            return std::vector<std::string>{"--nofork", "--config-file=" + config_file_, "--print-address=" + descriptor};
        },
        "dbus-daemon did not start (is Debian's dbus-daemon installed?)");
    pid_ = started.pid;
    // failure_ is empty only when the daemon started and announced its address.
    failure_ = started.failure;
    address_ = started.line;
}

PrivateSessionBus::~PrivateSessionBus()
{
    end_helper(pid_);
    if (!config_file_.empty())
        ::unlink(config_file_.c_str());
}

// The service's object: answers the calls of the notification interface
// that a client makes, and records Notify.
struct NotificationService::Impl : QDBusVirtualObject {
    explicit Impl(const std::string& address)
        : bus(QDBusConnection::connectToBus(QString::fromStdString(address), connection_name()))
    {
        // `&&` stops at the first step that fails, so the name is never claimed without a
        // connection and a registered object. registered is true only when all three steps
        // succeeded.
        registered = bus.isConnected() && bus.registerVirtualObject(kPath, this)
            && bus.registerService(kName);
    }
    ~Impl() override
    {
        // Undone in the reverse order of registration.
        bus.unregisterService(kName);
        bus.unregisterObject(kPath);
        const QString name = bus.name();
        // The member is replaced with an empty connection first, because disconnectFromBus does
        // not close a named connection while a QDBusConnection still refers to it.
        bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name);
    }

    // Qt keeps connections by name and hands back an existing one for a name it already knows, so
    // each Impl takes a fresh name from this counter.
    static QString connection_name()
    {
        static int made = 0;
        return QStringLiteral("fernwick-test-notifications-%1").arg(++made);
    }

    // No introspection data is offered, but clients that call the methods directly still reach
    // handleMessage.
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        if (member == QLatin1String("Notify")) {
            const QList<QVariant> arguments = message.arguments();
            // Notify takes eight arguments; any other count is left unhandled. Of these, 0 is the
            // application, 3 the summary, 4 the body and 5 the actions.
            if (arguments.size() != 8)
                return false;
            Notification notification;
            // Ids count up from 1 in arrival order, so the third Notify gets id 3. The replaces-id
            // argument is never read.
            notification.id = static_cast<unsigned>(shown.size() + 1);
            notification.application = from_qstring(arguments[0].toString());
            notification.title = from_qstring(arguments[3].toString());
            notification.text = from_qstring(arguments[4].toString());
            for (const QString& action : arguments[5].toStringList())
                notification.actions.push_back(from_qstring(action));
            shown.push_back(notification);
            // The reply carries the id as a uint, which is what the caller of Notify receives.
            connection.send(message.createReply(QVariant::fromValue(uint(notification.id))));
            return true;
        }
        if (member == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QStringList{QStringLiteral("actions"), QStringLiteral("body")}));
            return true;
        }
        return false;
    }

    QDBusConnection bus;
    bool registered = false;
    std::vector<Notification> shown;
};

NotificationService::NotificationService(const std::string& address) : impl_(std::make_unique<Impl>(address)) {}

NotificationService::~NotificationService() = default;

bool NotificationService::registered() const
{
    return impl_->registered;
}

const std::vector<Notification>& NotificationService::shown() const
{
    return impl_->shown;
}

// The signal goes out on the service's own connection. It carries the id the service gave and the
// action key, as a client listening for ActionInvoked expects.
void NotificationService::choose_action(const Notification& notification, const Text& key)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kName, QStringLiteral("ActionInvoked"));
    signal << uint(notification.id) << to_qstring(key);
    impl_->bus.send(signal);
}

} // namespace fernwick::platform::ui::testing
