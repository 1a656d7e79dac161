#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (log-out, kill, Ctrl+C) into the program's
// own way of ending, run on the user-interface thread.
class TTerminationHandler : public QObject
{
    Q_OBJECT

public:
    explicit TTerminationHandler(std::function<void()> onTerminate, QObject *parent = nullptr);
    ~TTerminationHandler() override;

    // The Firebird client library installs SIGINT and SIGTERM handlers of its
    // own on its first attach, which tear the client down on another thread
    // while the windows still use it. Called after a connection was opened,
    // this puts ours back. Does nothing while no handler exists.
    static void Reassert();

private:
    std::function<void()> onTerminate_;
    QSocketNotifier *notifier_ = nullptr;
};
