#include "held_input.h"

#include <QCoreApplication>
#include <QEvent>

namespace fernwick::platform::ui {
namespace {

// A shortcut-override query is only a question the toolkit asks before a key
// press; it changes nothing, so it may be answered at once.
bool is_user_input(const QEvent& event)
{
    return (event.isInputEvent() && event.type() != QEvent::ShortcutOverride) || event.type() == QEvent::InputMethod;
}

} // namespace

HeldInput::HeldInput()
{
    QCoreApplication::instance()->installEventFilter(this);
}

HeldInput::~HeldInput()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void HeldInput::hold()
{
    ++holding_;
}

void HeldInput::release()
{
    if (--holding_ == 0 && !held_.empty())
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
}

void HeldInput::discard()
{
    held_.clear();
}

bool HeldInput::eventFilter(QObject* target, QEvent* event)
{
    // Input goes to widgets and windows. Other receivers' events may have
    // been made on another thread, so they are not even looked at.
    if (!(target->isWidgetType() || target->isWindowType()) || !is_user_input(*event))
        return false;
    // Input during a delivery goes on at once: it belongs to what the
    // delivered input opened (a modal window), not behind the rest.
    const bool hold_it = holding_ > 0 || (!held_.empty() && !delivering_);
    if (!hold_it)
        return false;
    held_.push_back({target, std::unique_ptr<QEvent>(event->clone())});
    return true;
}

void HeldInput::customEvent(QEvent*)
{
    deliver();
}

// A delivered event may start another handler, which holds what arrives while
// it runs behind what is still held here; the loop goes on after it.
void HeldInput::deliver()
{
    if (holding_ > 0 || delivering_)
        return;
    delivering_ = true;
    while (holding_ == 0 && !held_.empty()) {
        Input next = std::move(held_.front());
        held_.pop_front();
        // notify() rather than sendEvent(), which would mark the input as the
        // program's own instead of the user's.
        if (next.target)
            QCoreApplication::instance()->notify(next.target, next.event.get());
    }
    delivering_ = false;
}

} // namespace fernwick::platform::ui
