/*
 * Takes the program from the first showing of the main window to an identified user. FormShow
 * reads the settings, connects, loads the catalogue lists and then identifies the user, by the
 * logon session in internal mode and by the user's data file otherwise. Where the start cannot go
 * on, OrderlyStop::Request leaves the whole chain, and the steps after it rely on its not
 * returning. The server settings dialog can later run the connecting part again.
 */
#include "tstartup.h"

#include "iquorveldatabase.h"
#include "iversion.h"
#include "messages.h"
#include "orderlystop.h"
#include "pendingstop.h"
#include "tfrm_settings.h"
#include "tfrmspecformmain.h"
#include "tquorvellogondlg.h"
#include "tsubmission.h"

#include <QDir>

namespace Quorvel::App {

using Quorvel::MessageKind;
using Quorvel::Messages;
using Quorvel::OrderlyStop;

namespace {

// Without the check after exec, a dialog closed by a stop would look like one the user cancelled,
// and the caller would carry on with its own messages.
int execModal(QDialog *dialog)
{
    const int result = dialog->exec();
    // A stop requested inside the dialog ends the caller's work as well.
    Quorvel::PendingStop::RethrowIfSet();
    return result;
}

const QString LogonFailure = QStringLiteral("LOGON FAILURE");

} // namespace

TStartup::TStartup() : TStartup(Logon::TUserContext::ForThisRun()) {}

// The session is built from the member, not from the argument, so context_ has to stay declared
// before session_.
TStartup::TStartup(const Logon::TUserContext &context) : context_(context), session_(context_) {}

void TStartup::SetMainWindow(Forms::TfrmSpecFormMain *window)
{
    main_ = window;
    // The window and the database may be set in either order: whichever comes second passes the
    // database to the window.
    if (database_)
        window->SetDatabase(database_);
    // Both callbacks hold this object's address, so it must outlive their use by the window.
    window->SetStartup([this] {
        if (!formShown_)
            FormShow();
    });
    QObject::connect(window, &Forms::TfrmSpecFormMain::ServerSettingsRequested, window, [this] { ShowServerSettingsAndApply(); });
}

void TStartup::SetStartWindow(QWidget *window) { startWindow_ = window; }
void TStartup::SetSettingsDialog(Tfrm_Settings *dialog) { settingsDialog_ = dialog; }

void TStartup::SetLogonDialog(Logon::TQuorvelLogonDlg *dialog)
{
    logonDialog_ = dialog;
    dialog->PracticalCourseModeChanged = [this](bool on) { session_.SetPracticalCourseMode(on); };
}

void TStartup::SetDatabase(Db::IQuorvelDatabase *database)
{
    database_ = database;
    session_.SetDatabase(database);
    if (main_)
        main_->SetDatabase(database);
}

void TStartup::FormShow()
{
    // Set before any work, because the steps below can open dialogs with their own event loops,
    // and a further show of the window meanwhile must not start all this again.
    formShown_ = true;
    settings_.ReadLocalSettings();
    if (startWindow_)
        startWindow_->hide();
    // Needs the settings read above for the server name, and must precede the identification,
    // which for an external user reads through the database.
    SetupDataAndMode();
    context_.ProgramVersionText =
        Quorvel::Issuing::TSubmission::VersionText(Quorvel::VersionResource::Program().ToIVersion().FileVersion);
    main_->ShowFirstTab();
    identifyUser();
    main_->ApplySampleReturnRule();
    main_->RestorePlacement();
}

void TStartup::SetupDataAndMode()
{
    connect();
    // The database is used unchecked here: connect returns only when it is present and opened.
    main_->ShowDataAndMode(database_->LoadCatalogueLists());
}

void TStartup::connect()
{
    if (!context_.InternalMode) {
        // A database that was never set is reported just like a local file that cannot be opened.
        if (!database_ || !database_->OpenLocalDatabase())
            OrderlyStop::Request(QStringLiteral("Local Database not found. Program must exit!"), QStringLiteral("File not found!"));
        return;
    }
    // Both names are needed; if either is empty the user is asked for them.
    if (!settings_.ServerName().isEmpty() && !settings_.DatabaseName().isEmpty()) {
        try {
            // The member editor connects only for administration.
            if (database_)
                database_->SetServer(settings_.ServerName(), settings_.DatabaseName());
        } catch (const Quorvel::OrderlyStopRequest &) {
            // Passed on explicitly, as the catch-all below would swallow the stop.
            throw;
        } catch (...) {
            // Pointing the connections at the stored server may fail; the
            // connection attempt below decides.
        }
    } else {
        Messages::Show(QStringLiteral("Error"),
                       QStringLiteral("Error: No Server Entry - Please enter Server Name\rAdministrative rights are necessary!"),
                       MessageKind::Error);
        ShowServerSettings();
    }
    if (!database_) {
        Messages::Show(QStringLiteral("Quorvel Connection Error"), QStringLiteral("No database module is available."),
                       MessageKind::Error);
        OrderlyStop::Request(QString(), QStringLiteral("Quorvel Connection Error"));
    }
    if (!database_->ConnectInstitute())
        OrderlyStop::Request(QString(), QStringLiteral("Quorvel Connection Error"));
}

void TStartup::identifyUser()
{
    if (context_.InternalMode) {
        identifyInternalUser();
        return;
    }
    // The folder is handed over with a closing slash: a desktop folder /home/u/Desktop gives
    // /home/u/Desktop/QuorvelVersions/.
    const QString versions = QDir(context_.DesktopFolder).filePath(QStringLiteral("QuorvelVersions")) + u'/';
    if (database_->ReadExternalUser(versions, context_.CurrentUser)) {
        session_.ExternalUserRead();
        main_->ShowUserData();
    } else {
        // The display is cleared first, since the request leaves this method.
        main_->ClearUserData();
        OrderlyStop::Request(QStringLiteral("External User has no valid 'UserData.ini' file - Program must exit!"),
                             LogonFailure);
    }
}

void TStartup::identifyInternalUser()
{
    if (logonDialog_)
        logonDialog_->CheckUserMethod = [this](const QString &name, const QString &nameID) {
            return session_.LogonAttempt(name, nameID);
        };
    // A remembered user skips the dialog. If the check fails the program ends; it does not fall
    // back to asking for a name.
    if (settings_.RememberUser()) {
        if (!session_.CheckRememberedUser(settings_))
            OrderlyStop::Request(QStringLiteral("Program must exit!"), LogonFailure);
        return;
    }
    if (!logonDialog_)
        throw std::runtime_error("The logon dialog is missing.");
    session_.BeginLogonDialog();
    if (execModal(logonDialog_) != QDialog::Accepted)
        OrderlyStop::Request(QStringLiteral("Program must exit!"), LogonFailure);
    // Reached only after an accepted logon, so a cancelled or failed one is never remembered.
    if (logonDialog_->RememberMe())
        Logon::TLogonSession::RememberLogon(settings_, logonDialog_->EnteredName(), logonDialog_->EnteredNameID(),
                                     logonDialog_->PracticalCourse());
}

// Shows the server dialog with the stored values and, on OK, stores what the
// user confirmed; false when the dialog was cancelled.
bool TStartup::editServerSettings()
{
    if (!settingsDialog_)
        throw std::runtime_error("The server settings dialog is missing.");
    settingsDialog_->SetServer(settings_.ReadServerName(), settings_.ReadDatabaseName());
    if (execModal(settingsDialog_) != QDialog::Accepted)
        return false;
    try {
        // A failed write is reported but does not undo the user's OK: the result is still true,
        // and ShowServerSettingsAndApply takes the values from the dialog, so the new server holds
        // for this run.
        settings_.WriteServerSettings(settingsDialog_->Server(), settingsDialog_->DatabaseName());
    } catch (const Quorvel::IniWriteError &e) {
        Messages::Show(QStringLiteral("Error"), QString::fromUtf8(e.what()), MessageKind::Error);
    }
    return true;
}

void TStartup::ShowServerSettings()
{
    editServerSettings();
}

void TStartup::ShowServerSettingsAndApply()
{
    if (!editServerSettings())
        return;
    // Reconnect with what the user has just confirmed.
    settings_.UseServer(settingsDialog_->Server(), settingsDialog_->DatabaseName());
    // Only the connection and the lists are renewed; the user is not identified again.
    SetupDataAndMode();
}

} // namespace Quorvel::App
