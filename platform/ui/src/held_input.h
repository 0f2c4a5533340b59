#pragma once

// User input that arrives while a handler runs: keys, mouse, wheel, touch and
// input-method events for any window of the program are held, in arrival
// order, and delivered after the handler, one after the other, as they would
// have been. Nothing arrives inside a handler and nothing is lost.

#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>

namespace fernwick::platform::ui {

class HeldInput : public QObject {
public:
    // Watches the application's events from now until it is destroyed.
    HeldInput();
    ~HeldInput() override;
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    // From hold() to the matching release() input is held; release() asks for
    // the held input to be delivered once the GUI thread is back in its own
    // loop, and whatever arrives before then waits behind it.
    void hold();
    void release();
    // Drops what is held, for a window that closes.
    void discard();

    bool eventFilter(QObject* target, QEvent* event) override;

protected:
    // The request to deliver, posted by release().
    void customEvent(QEvent* event) override;

private:
    struct Input {
        QPointer<QObject> target;
        std::unique_ptr<QEvent> event;
    };
    void deliver();

    std::deque<Input> held_;
    int holding_ = 0;
    bool delivering_ = false;
};

} // namespace fernwick::platform::ui
