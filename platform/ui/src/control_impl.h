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
    // An edit box's content as of its last change, readable from any thread:
    // as code-page-936 text, and as a path that keeps every character.
    mutable std::mutex content_mutex;
    Text content;
    std::filesystem::path content_path;

    void run_handler();
};

} // namespace fernwick::platform::ui::detail
