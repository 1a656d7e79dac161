#pragma once

#include <QApplication>

namespace Quorvel::App {

// The application object. Exceptions leaving an event handler end here: an
// orderly stop ends the event loop with exit code 0, any other exception is
// shown in a message box and the program goes on.
class TQuorvelApplication : public QApplication
{
    Q_OBJECT

public:
    TQuorvelApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the text of an exception that escaped a handler.
    static void ShowException(const QString &text);
    // Messages::Show through QMessageBox.
    static void InstallMessageBoxHandler();
    // For unattended runs: with QUORVEL_WINDOW_LOG set, the objectName of
    // every window that is shown is appended to that file, one a line.
    void InstallWindowLog();
};

} // namespace Quorvel::App
