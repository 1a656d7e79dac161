#pragma once

#include "tfrm_settings.h"
#include "tfrmmissinginfo.h"
#include "tfrmspecformmain.h"
#include "tquorvellogondlg.h"
#include "tstartup.h"

#include <memory>

namespace Quorvel::Db {
class IQuorvelDatabase;
}

namespace TestSupport {

// The main window as the program composes it, on the database a test hands
// in: the start-up with the run's context, the user's settings file (as
// XDG_CONFIG_HOME points when the fixture is made) and the logon session,
// and the server settings, logon and contact data dialogs, the two of them
// that open over the main window as its children. Showing the
// window runs the start-up; FormShow runs it at once.
class MainWindowFixture
{
public:
    explicit MainWindowFixture(Quorvel::Db::IQuorvelDatabase *database);
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    Quorvel::Logon::TUserContext &Context() { return startup.Context(); }
    Quorvel::TLocalSettings &Settings() { return startup.Settings(); }
    Quorvel::Logon::TLogonSession &Session() { return startup.Session(); }
    void FormShow() { startup.FormShow(); }

    Quorvel::App::TStartup startup;
    Quorvel::Logon::TQuorvelLogonDlg logonDialog;
    // Goes first: it holds the start-up's context, settings and session.
    std::unique_ptr<Quorvel::Forms::TfrmSpecFormMain> main;
    // Centred on the main window, which owns them.
    Quorvel::App::Tfrm_Settings *serverDialog = nullptr;
    Quorvel::Logon::TfrmMissingInfo *contactDialog = nullptr;
};

} // namespace TestSupport
