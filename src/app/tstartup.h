#pragma once

#include "tlocalsettings.h"
#include "tlogonsession.h"
#include "tusercontext.h"

#include <QPointer>

class QWidget;
namespace Quorvel::Db {
class IQuorvelDatabase;
}
namespace Quorvel::Forms {
class TfrmSpecFormMain;
}
namespace Quorvel::Logon {
class TQuorvelLogonDlg;
}

namespace Quorvel::App {

class Tfrm_Settings;

// The run's start-up and connection: what the main window does when it is
// first shown (settings, mode, database, catalogues, identification) and the
// server settings dialog with which the connection can be changed. It owns
// the run's user context, the settings file and the logon session, which it
// hands to the main window.
class TStartup
{
public:
    // The context of this run (folders created), the user's settings file.
    TStartup();
    explicit TStartup(const Logon::TUserContext &context);
    TStartup(const TStartup &) = delete;
    TStartup &operator=(const TStartup &) = delete;

    Logon::TUserContext &Context() { return context_; }
    Quorvel::TLocalSettings &Settings() { return settings_; }
    Logon::TLogonSession &Session() { return session_; }

    // The window runs FormShow when it is first shown, and asks for the
    // server settings through its "Settings" menu.
    void SetMainWindow(Forms::TfrmSpecFormMain *window);
    void SetStartWindow(QWidget *window);
    void SetSettingsDialog(Tfrm_Settings *dialog);
    // Its checks go through the session.
    void SetLogonDialog(Logon::TQuorvelLogonDlg *dialog);
    void SetDatabase(Db::IQuorvelDatabase *database);

    // Each ends the process with an orderly stop where the start cannot go on.
    void FormShow();
    void SetupDataAndMode();
    // The server dialog; stores what the user confirms.
    void ShowServerSettings();
    // The same, then connects anew with the confirmed values.
    void ShowServerSettingsAndApply();

private:
    void connect();
    void identifyUser();
    void identifyInternalUser();
    bool editServerSettings();

    Logon::TUserContext context_;
    Quorvel::TLocalSettings settings_;
    Logon::TLogonSession session_;
    QPointer<Forms::TfrmSpecFormMain> main_;
    QPointer<QWidget> startWindow_;
    QPointer<Tfrm_Settings> settingsDialog_;
    QPointer<Logon::TQuorvelLogonDlg> logonDialog_;
    Db::IQuorvelDatabase *database_ = nullptr;
    bool formShown_ = false;
};

} // namespace Quorvel::App
