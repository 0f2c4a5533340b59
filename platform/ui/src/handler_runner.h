#pragma once

// Runs one window's handlers so that each runs to its end before the window
// takes its next input, while the window keeps painting.
//
// A handler for the helper thread (one that waits on the network) runs on the
// window's handler thread. Meanwhile the GUI thread runs a local event loop:
// it paints, runs the property writes the handler makes (so each caption is
// on screen at once), and holds user input to deliver after the handler. A
// request to close the window during such a handler ends the handler's
// requests at once and is taken after the handler has unwound. Ending the
// application's loops meanwhile ends neither the handler nor the wait for it.

#include <QEventLoop>
#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

#include "held_input.h"
#include "platform/inet.h"
#include "platform/ui/window.h"

class QWidget;

namespace fernwick::platform::ui {

class HandlerRunner : public QObject {
public:
    // `window` is the top-level widget whose close requests wait for handlers.
    explicit HandlerRunner(QWidget& window);
    // Ends the running handler's requests and waits for it.
    ~HandlerRunner() override;
    HandlerRunner(const HandlerRunner&) = delete;
    HandlerRunner& operator=(const HandlerRunner&) = delete;

    // Runs the handler where `thread` says and returns when it has ended.
    void run(const std::function<void()>& handler, HandlerThread thread);

    bool eventFilter(QObject* target, QEvent* event) override;

protected:
    // The handler thread's word that the handler has ended.
    void customEvent(QEvent* event) override;

private:
    void run_on_helper(const std::function<void()>& handler);
    void serve();
    // Whether the handler the helper thread was given last has returned.
    bool handler_ended();

    QWidget& window_;
    HeldInput held_input_;
    QEventLoop* waiting_ = nullptr; // the local loop while a handler runs on the helper
    bool close_requested_ = false;

    // Shared with the handler thread.
    std::mutex mutex_;
    std::condition_variable wake_;
    const std::function<void()>* job_ = nullptr;
    bool job_ended_ = false;
    bool quitting_ = false;
    std::stop_source stop_; // the running handler's, a task of its own
    std::thread thread_; // started by the first handler it runs
};

} // namespace fernwick::platform::ui
