#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <mutex>

#include "platform/ui/window.h"
#include "write_queue.h"

namespace fernwick::platform::ui {
class HandlerRunner;
}

namespace fernwick::platform::ui::detail {

// One control: its widget (owned by the window's widget tree), the queue its
// writes go through, its event handler and the runner that runs it.
struct ControlImpl {
    ControlKind kind;
    QWidget* widget;
    WriteQueue& queue;
    HandlerRunner& runner;
    std::function<void()> handler;
    HandlerThread handler_thread = HandlerThread::gui;
    // An edit box's content as of its last change, readable from any thread.
    mutable std::mutex content_mutex;
    Text content;

    void run_handler();
    std::filesystem::path content_path;
};

} // namespace fernwick::platform::ui::detail
