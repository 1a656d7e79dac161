/*
 * Builds the main window on the start-up's context, settings and session, then hands the start-up
 * the window, the database and two dialogs, all before FormShow() can be called.
 */
#include "mainwindowfixture.h"

using namespace Quorvel::App;
using namespace Quorvel::Db;
using namespace Quorvel::Forms;
using namespace Quorvel::Logon;

namespace TestSupport {

MainWindowFixture::MainWindowFixture(IQuorvelDatabase *database)
    : main(std::make_unique<TfrmSpecFormMain>(startup.Context(), startup.Settings(), startup.Session())),
      serverDialog(new Tfrm_Settings(main.get())), contactDialog(new TfrmMissingInfo(main.get()))
{
    startup.SetMainWindow(main.get());
    startup.SetDatabase(database);
    startup.SetSettingsDialog(serverDialog);
    startup.SetLogonDialog(&logonDialog);
    main->SetContactDialog(contactDialog);
}

MainWindowFixture::~MainWindowFixture()
{
    // Takes the two child dialogs with it while startup and logonDialog still exist.
    main.reset();
}

} // namespace TestSupport
