#include "handler_runner.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace fernwick::platform::ui {

HandlerRunner::HandlerRunner(QWidget& window) : window_(window)
{
    window_.installEventFilter(this);
}

HandlerRunner::~HandlerRunner()
{
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
        stop_.request_stop();
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void HandlerRunner::run(const std::function<void()>& handler, HandlerThread thread)
{
    // A handler started by a write while another waits (nothing the user
    // does reaches the window then) runs in place.
    if (thread == HandlerThread::gui || waiting_ != nullptr) {
        handler();
        return;
    }
    run_on_helper(handler);
}

void HandlerRunner::run_on_helper(const std::function<void()>& handler)
{
    {
        std::lock_guard lock(mutex_);
        job_ = &handler;
        job_ended_ = false;
        stop_ = std::stop_source();
    }
    if (!thread_.joinable())
        thread_ = std::thread([this] { serve(); });
    wake_.notify_one();

    held_input_.hold();
    QEventLoop loop;
    waiting_ = &loop;
    loop.exec();
    // QCoreApplication::exit(), and quit() once no shown window refuses to
    // close, ends every running loop at once, and a loop started after it
    // ends as soon as it starts, until the application's own loop has
    // returned. The handler runs on all the same, so the GUI thread goes on
    // waiting for its end here, painting and running its writes, and holding
    // the input that follows it.
    while (!handler_ended())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    waiting_ = nullptr;

    if (close_requested_) {
        close_requested_ = false;
        held_input_.discard();
        // Queued, so that the close comes once this handler has returned.
        QMetaObject::invokeMethod(
            &window_, [window = QPointer<QWidget>(&window_)] { if (window) window->close(); }, Qt::QueuedConnection);
    }
    held_input_.release();
}

void HandlerRunner::serve()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return job_ != nullptr || quitting_; });
        if (job_ == nullptr)
            return;
        const std::function<void()>& job = *job_;
        const std::stop_token stop = stop_.get_token();
        lock.unlock();
        {
            const WatchStop watch(stop);
            job();
        }
        lock.lock();
        job_ = nullptr;
        job_ended_ = true;
        // A bare event, as for the write queue: the GUI thread learns of the
        // end through the mutex, a hand-over the thread sanitizer can follow.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
}

bool HandlerRunner::handler_ended()
{
    std::lock_guard lock(mutex_);
    return job_ended_;
}

void HandlerRunner::customEvent(QEvent*)
{
    if (handler_ended() && waiting_ != nullptr)
        waiting_->quit();
}

bool HandlerRunner::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::Close || waiting_ == nullptr)
        return false;
    close_requested_ = true;
    {
        std::lock_guard lock(mutex_);
        stop_.request_stop();
    }
    event->ignore();
    return true;
}

} // namespace fernwick::platform::ui
