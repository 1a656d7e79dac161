#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace Quorvel::App {

// Turns SIGTERM, SIGINT and SIGHUP (log-out, kill, Ctrl+C) into the program's
// own way of ending, run on the user-interface thread.
//
// The signals are blocked in every thread (BlockSignals, before the first
// thread starts) and taken from a signalfd by the event loop. So no signal
// ever interrupts a thread: the Firebird client and engine threads in
// particular do not survive being interrupted (the detach at the end then
// spins for good), and no handler of theirs runs.
class TTerminationHandler : public QObject
{
    Q_OBJECT

public:
    // First thing in main(): every thread started later inherits the mask;
    // a child process started by fork gets the signals unblocked again.
    static void BlockSignals();

    explicit TTerminationHandler(std::function<void()> onTerminate, QObject *parent = nullptr);
    ~TTerminationHandler() override;

private:
    std::function<void()> onTerminate_;
    int fd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace Quorvel::App
