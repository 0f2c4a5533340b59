#pragma once

// A session bus of a test's own and a notification service on it: a
// dbus-daemon with no service of its own to start, and a small service that
// takes the name org.freedesktop.Notifications, records each Notify call
// and sends the signal of an action the test chooses.

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/text.h"

namespace fernwick::platform::ui::testing {

// A dbus-daemon on a socket of its own, started by the constructor and
// stopped by the destructor.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // The address to connect to, or empty when the daemon did not start.
    const std::string& address() const { return address_; }
    const std::string& failure() const { return failure_; }

private:
    pid_t pid_ = -1;
    std::string config_file_;
    std::string address_;
    std::string failure_;
};

// A Notify call as the service received it.
struct Notification {
    unsigned id = 0;
    Text application;
    Text title;
    Text text;
    std::vector<Text> actions; // key, caption, key, caption...
};

// The notification service on the bus at `address` while the object lives;
// calls reach it while the GUI thread runs its events.
class NotificationService {
public:
    explicit NotificationService(const std::string& address);
    ~NotificationService();
    NotificationService(const NotificationService&) = delete;
    NotificationService& operator=(const NotificationService&) = delete;

    // Whether it holds the service's name on the bus.
    bool registered() const;
    const std::vector<Notification>& shown() const;
    // Tells the bus that the user chose the action of that key on the notification.
    void choose_action(const Notification& notification, const Text& key);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace fernwick::platform::ui::testing
