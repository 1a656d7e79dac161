#include "mainwindowfixture.h"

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
    main.reset();
}

} // namespace TestSupport
