/*
 * Routes SIGINT and SIGTERM to a watcher thread. The constructor blocks them, opens a signalfd for
 * them and an eventfd to wake the watcher, then starts the watcher. The watcher polls both
 * descriptors, records the first signal and requests the stop, and ends the process on a second
 * signal. The destructor wakes and joins the watcher before closing the descriptors and unblocking
 * the signals.
 */
#include "interruption.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace fernwick::cli {
namespace {

sigset_t interrupting_signals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

Interruption::Interruption()
{
    const sigset_t signals = interrupting_signals();
    // Blocked signals stay pending for signalfd to read instead of taking their default action.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal_descriptor_ = signalfd(-1, &signals, SFD_CLOEXEC);
    wake_descriptor_ = eventfd(0, EFD_CLOEXEC);
    watcher_ = std::thread([this] { watch(); });
}

Interruption::~Interruption()
{
    const std::uint64_t one = 1;
    static_cast<void>(::write(wake_descriptor_, &one, sizeof one));
    watcher_.join();
    ::close(signal_descriptor_);
    ::close(wake_descriptor_);
    const sigset_t signals = interrupting_signals();
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

int Interruption::exit_status() const
{
    const int signal = signal_;
    return signal == 0 ? 0 : 128 + signal;
}

void Interruption::watch()
{
    pollfd watched[] = {{signal_descriptor_, POLLIN, 0}, {wake_descriptor_, POLLIN, 0}};
    for (;;) {
        // A failed poll, such as one interrupted, is retried.
        if (::poll(watched, 2, -1) < 0)
            continue;
        if (watched[1].revents != 0)
            return;
        signalfd_siginfo arrived{};
        if (::read(signal_descriptor_, &arrived, sizeof arrived) != sizeof arrived)
            continue;
        const int signal = static_cast<int>(arrived.ssi_signo);
        // The first signal asks the work to end; one more means "now".
        if (signal_.exchange(signal) != 0)
            std::_Exit(128 + signal);
        stop_.request_stop();
    }
}

} // namespace fernwick::cli
