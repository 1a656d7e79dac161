#include "tterminationhandler.h"

#include <QSocketNotifier>
#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace Quorvel::App {

namespace {

sigset_t terminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, sig);
    return set;
}

} // namespace

void TTerminationHandler::BlockSignals()
{
    const sigset_t set = terminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A program started from here (a browser for a link) gets them back.
    static const bool once = [] {
        ::pthread_atfork(nullptr, nullptr, [] {
            const sigset_t inherited = terminationSignals();
            ::pthread_sigmask(SIG_UNBLOCK, &inherited, nullptr);
        });
        return true;
    }();
    Q_UNUSED(once);
}

TTerminationHandler::TTerminationHandler(std::function<void()> onTerminate, QObject *parent)
    : QObject(parent), onTerminate_(std::move(onTerminate))
{
    const sigset_t set = terminationSignals();
    fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        signalfd_siginfo info;
        bool received = false;
        while (::read(fd_, &info, sizeof info) == ssize_t(sizeof info))
            received = true;
        if (received && onTerminate_)
            onTerminate_();
    });
}

TTerminationHandler::~TTerminationHandler()
{
    delete notifier_;
    notifier_ = nullptr;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // The signals stay blocked: one that is still pending must not end the
    // process with its default action on the way out.
}

} // namespace Quorvel::App
