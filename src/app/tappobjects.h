#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace Quorvel::Update {
class TfrmUpdate;
}
namespace MS {
class TPSEDModul;
}
namespace Quorvel::Mail {
class TfrmMailForm;
}
namespace Quorvel::Db {
class TQuorvelDM;
class IQuorvelDatabase;
class TQuorvelDatabase;
}
namespace Quorvel::Admin {
class TfrmDBEdit;
class TfrmCoworker;
class TAdministration;
}
namespace Quorvel::Forms {
class TfrmSpecFormMain;
class TfrmPublicationRequest;
class TfrmStructInfo;
class TfrmGCPrep;
class TfrmElementSelection;
}
namespace Quorvel::Logon {
class TQuorvelLogonDlg;
class TfrmMissingInfo;
}

namespace Quorvel::App {

class TAppInstances;
class Tfrm_Start;
class Tfrm_Settings;
class TAboutBox;
class TStartup;

// The program's singletons, created in their fixed order and destroyed in the
// reverse order at the end of the run.
class TAppObjects
{
public:
    struct Options
    {
        QStringList Parameters;   // the command line without the program
        bool SingleInstance = true;
        QString InstanceKey;      // empty: TAppInstances::DefaultKey()
        QString TableFolder;      // empty: the program folder
    };

    TAppObjects();
    ~TAppObjects();
    TAppObjects(const TAppObjects &) = delete;
    TAppObjects &operator=(const TAppObjects &) = delete;

    // Step 1, the database module. Left empty, the institute database module
    // TQuorvelDM is created; tests return their own, which outlives the objects.
    std::function<Db::IQuorvelDatabase *()> CreateDatabaseModule;

    // Throws OrderlyStopRequest when another instance took over or a table
    // file is missing.
    void Create(const Options &options);

    // Class names in the order the objects were created.
    QStringList CreationLog;

    std::unique_ptr<Db::TQuorvelDM> QuorvelDM;
    std::unique_ptr<Db::TQuorvelDatabase> Database; // the operations on QuorvelDM the windows use
    // The start-up with the run's context, settings file and logon session,
    // which the main window is given.
    std::unique_ptr<TStartup> Startup;
    std::unique_ptr<TAppInstances> JvAppInstances1;
    std::unique_ptr<Tfrm_Start> frm_Start;
    std::unique_ptr<Admin::TfrmDBEdit> frmDBEdit;
    std::unique_ptr<Forms::TfrmSpecFormMain> frmSpecFormMain;
    std::unique_ptr<Tfrm_Settings> frm_Settings;
    std::unique_ptr<Update::TfrmUpdate> frmUpdate;
    std::unique_ptr<TAboutBox> AboutBox;
    std::unique_ptr<Logon::TQuorvelLogonDlg> QuorvelLogonDlg;
    std::unique_ptr<Logon::TfrmMissingInfo> frmMissingInfo;
    std::unique_ptr<Forms::TfrmPublicationRequest> frmPublicationRequest;
    std::unique_ptr<Forms::TfrmStructInfo> frmStructInfo;
    std::unique_ptr<Forms::TfrmGCPrep> frmGCPrep;
    std::unique_ptr<MS::TPSEDModul> PSEDModul;
    std::unique_ptr<Admin::TfrmCoworker> frmCoworker;
    std::unique_ptr<Quorvel::Mail::TfrmMailForm> frmMailForm;
    std::unique_ptr<Forms::TfrmElementSelection> frmElementSelection;
    // The main window's administrator login (its "Administration" handler).
    std::unique_ptr<Admin::TAdministration> Administration;

    // A later start handed its command line over: the running instance
    // comes to the front, and "admin" there gives it the administration menu.
    void CmdLineReceived(const QStringList &commandLine);

private:
    void bringToFront();
    void editDatabase();
};

} // namespace Quorvel::App
