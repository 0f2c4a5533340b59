#include "platform/ui/notification_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "qt_text.h"

namespace fernwick::platform::ui::testing {
namespace {

constexpr int kStartMilliseconds = 30'000;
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
    char config_name[] = "/tmp/fernwick-test-bus-XXXXXX";
    const int config = ::mkstemp(config_name);
    if (config < 0) {
        failure_ = "no file for the bus's configuration";
        return;
    }
    config_file_ = config_name;
    const std::string text = kConfig;
    const bool written = ::write(config, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(config);
    int pipe_ends[2];
    if (!written || ::pipe(pipe_ends) != 0) {
        failure_ = "cannot prepare the bus";
        return;
    }
    // Built before the fork: the child of a threaded process may not allocate.
    const std::string config_option = "--config-file=" + config_file_;
    const std::string address_option = "--print-address=" + std::to_string(pipe_ends[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(pipe_ends[0]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::execlp("dbus-daemon", "dbus-daemon", "--nofork", config_option.c_str(), address_option.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    if (pid_ < 0) {
        ::close(pipe_ends[0]);
        failure_ = "cannot start a process";
        return;
    }
    std::string address;
    pollfd ready{pipe_ends[0], POLLIN, 0};
    char c = 0;
    while (::poll(&ready, 1, kStartMilliseconds) == 1 && ::read(pipe_ends[0], &c, 1) == 1 && c != '\n')
        address += c;
    ::close(pipe_ends[0]);
    if (c != '\n' || address.empty()) {
        failure_ = "dbus-daemon did not start (is Debian's dbus-daemon installed?)";
        return;
    }
    address_ = address;
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (!config_file_.empty())
        ::unlink(config_file_.c_str());
}

// The service's object: answers the calls of the notification interface
// that a client makes, and records Notify.
struct NotificationService::Impl : QDBusVirtualObject {
    explicit Impl(const std::string& address)
        : bus(QDBusConnection::connectToBus(QString::fromStdString(address), connection_name()))
    {
        registered = bus.isConnected() && bus.registerVirtualObject(kPath, this)
            && bus.registerService(kName);
    }
    ~Impl() override
    {
        bus.unregisterService(kName);
        bus.unregisterObject(kPath);
        const QString name = bus.name();
        bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name);
    }

    static QString connection_name()
    {
        static int made = 0;
        return QStringLiteral("fernwick-test-notifications-%1").arg(++made);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        if (member == QLatin1String("Notify")) {
            const QList<QVariant> arguments = message.arguments();
            if (arguments.size() != 8)
                return false;
            Notification notification;
            notification.id = static_cast<unsigned>(shown.size() + 1);
            notification.application = from_qstring(arguments[0].toString());
            notification.title = from_qstring(arguments[3].toString());
            notification.text = from_qstring(arguments[4].toString());
            for (const QString& action : arguments[5].toStringList())
                notification.actions.push_back(from_qstring(action));
            shown.push_back(notification);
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

void NotificationService::choose_action(const Notification& notification, const Text& key)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kName, QStringLiteral("ActionInvoked"));
    signal << uint(notification.id) << to_qstring(key);
    impl_->bus.send(signal);
}

} // namespace fernwick::platform::ui::testing
