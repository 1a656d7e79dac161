/*
 * Wraps the event loop so that exceptions from event handlers end at one place, and decides how
 * messages reach the user. notify turns an orderly stop into a pending stop plus an exit of the
 * event loop, and shows other exceptions through Messages. The handler installed here answers
 * those messages with a message box, or with a log file in unattended runs. The pending stop is
 * the shared state: once it is set, exceptions are no longer shown and message boxes no longer
 * open.
 */
#include "tquorvelapplication.h"

#include "messages.h"
#include "orderlystop.h"
#include "pendingstop.h"
#include "programicon.h"

#include <QFile>
#include <QMessageBox>
#include <QWidget>

namespace Quorvel::App {

namespace {

// Appends the objectName of each window as it is shown.
class TWindowLog : public QObject
{
public:
    TWindowLog(QString fileName, QObject *parent) : QObject(parent), fileName_(std::move(fileName)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Child widgets get Show events too, so isWindow keeps the log to top-level windows. The
        // isWidgetType test must come before the cast.
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            // Opened and closed for each window, so a name is in the file as soon as the window is
            // shown.
            QFile file(fileName_);
            if (file.open(QIODevice::Append | QIODevice::Text))
                file.write(watched->objectName().toUtf8() + '\n');
        }
        // False passes the event on; the filter only watches.
        return false;
    }

private:
    QString fileName_;
};

} // namespace

TQuorvelApplication::TQuorvelApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quorvel"));
    setOrganizationName(QStringLiteral("QuorvelMS"));
    // Windows, dialogs and the tray take this icon; the desktop file name
    // lets the desktop match the windows to the menu entry.
    setWindowIcon(ProgramIcon::Icon());
    setDesktopFileName(QStringLiteral(QUORVEL_DESKTOP_ID));
}

bool TQuorvelApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Quorvel::OrderlyStopRequest &request) {
        // Set before the exit, because code returning from a nested dialog loop checks the pending
        // stop to learn that it must not go on. This handler stands before the general ones, which
        // would show the request as an error.
        Quorvel::PendingStop::Set(request);
        QCoreApplication::exit(Quorvel::OrderlyStop::ExitCode);
    } catch (const std::exception &e) {
        if (!Quorvel::PendingStop::IsSet())
            ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        if (!Quorvel::PendingStop::IsSet())
            ShowException(QString());
    }
    // Reached only after an exception; the event then counts as not handled.
    return false;
}

void TQuorvelApplication::InstallWindowLog()
{
    const QString logFile = qEnvironmentVariable("QUORVEL_WINDOW_LOG");
    if (!logFile.isEmpty())
        installEventFilter(new TWindowLog(logFile, this));
}

void TQuorvelApplication::ShowException(const QString &text)
{
    Quorvel::Messages::Show(QStringLiteral("Quorvel"), text, Quorvel::MessageKind::Error);
}

void TQuorvelApplication::InstallMessageBoxHandler()
{
    // For unattended runs (scripts, process tests): messages are appended to
    // this file and answered with their first button instead of being shown.
    const QString logFile = qEnvironmentVariable("QUORVEL_MESSAGE_LOG");
    if (!logFile.isEmpty()) {
        // The file name is captured by value, since the handler is called long after this function
        // has returned.
        Quorvel::Messages::SetHandler([logFile](const Quorvel::MessageRequest &request) {
            QFile file(logFile);
            if (file.open(QIODevice::Append | QIODevice::Text)) {
                QString text = request.text;
                // Line breaks become visible escapes so that each message takes exactly one line:
                // caption, tab, text.
                text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
                file.write((request.caption + u'\t' + text + u'\n').toUtf8());
            }
            // The first button is Yes for both Yes/No forms and Ok for the other two.
            return request.buttons == Quorvel::MessageButtons::YesNo || request.buttons == Quorvel::MessageButtons::YesNoCancel
                       ? Quorvel::MessageAnswer::Yes
                       : Quorvel::MessageAnswer::Ok;
        });
        return;
    }
    // While a stop is pending, every form except a plain Ok is answered with Cancel. That includes
    // YesNo, which has no such button, so a caller asking yes or no can still receive Cancel.
    Quorvel::Messages::SetHandler([](const Quorvel::MessageRequest &request) {
        using Quorvel::MessageAnswer;
        // Once the program is stopping, nothing more is asked.
        if (Quorvel::PendingStop::IsSet())
            return request.buttons == Quorvel::MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
        QMessageBox::Icon icon = QMessageBox::Information;
        switch (request.kind) {
        case Quorvel::MessageKind::Information: icon = QMessageBox::Information; break;
        case Quorvel::MessageKind::Warning: icon = QMessageBox::Warning; break;
        case Quorvel::MessageKind::Error: icon = QMessageBox::Critical; break;
        case Quorvel::MessageKind::Question: icon = QMessageBox::Question; break;
        }
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        switch (request.buttons) {
        case Quorvel::MessageButtons::Ok: buttons = QMessageBox::Ok; break;
        case Quorvel::MessageButtons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
        case Quorvel::MessageButtons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
        case Quorvel::MessageButtons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        }
        QString text = request.text;
        // The pair is replaced first, otherwise it would give two line breaks. A lone carriage
        // return, as in the message about the missing server entry, becomes a line break as well.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        QMessageBox box(icon, request.caption, text, buttons, QApplication::activeWindow());
        switch (box.exec()) {
        case QMessageBox::Cancel: return MessageAnswer::Cancel;
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        default: return MessageAnswer::Ok;
        }
    });
}

} // namespace Quorvel::App
