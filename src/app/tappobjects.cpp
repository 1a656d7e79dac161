/*
 * Builds the program's long-lived windows and services in one fixed sequence, links them with
 * plain pointers and signal connections, and takes them down in an order those links allow. Create
 * starts with the database module, then the instance guard and the splash, then the main window,
 * which many later dialogs take as parent or are handed to. After that the object reacts to
 * events: the guard's signal leads to CmdLineReceived and bringToFront, the main window's menu
 * signal to editDatabase.
 */
#include "tappobjects.h"

#include "orderlystop.h"
#include "pendingstop.h"
#include "taboutbox.h"
#include "tappinstances.h"
#include "tadministration.h"
#include "tappsiteconfig.h"
#include "tfrm_settings.h"
#include "tfrm_start.h"
#include "tfrmcoworker.h"
#include "tfrmdbedit.h"
#include "tfrmelementselection.h"
#include "tfrmgcprep.h"
#include "tfrmmissinginfo.h"
#include "tfrmpublicationrequest.h"
#include "tfrmspecformmain.h"
#include "tfrmstructinfo.h"
#include "tfrmmailform.h"
#include "tfrmupdate.h"
#include "tfrmversionhistoryeditor.h"
#include "tmstab.h"
#include "tversioncheck.h"
#include "tpsedmodul.h"
#include "tquorveldatabase.h"
#include "tquorveldm.h"
#include "txpstab.h"
#include "tquorvellogondlg.h"
#include "tstartup.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace Quorvel::App {

namespace {
Q_LOGGING_CATEGORY(lcInstances, "quorvel.instances")
}

// Defaulted here and not in the header, which only forward-declares the member types: unique_ptr
// needs the complete types in the constructor and destructor.
TAppObjects::TAppObjects() = default;

// Two objects leave the strict reverse order: Administration goes early, while the main window its
// callback captures still exists, and Startup goes after frm_Start, which keeps a plain pointer to
// it. After a Create that stopped half-way the later members are still null, and reset does
// nothing on them.
TAppObjects::~TAppObjects()
{
    // Reverse order of creation; the members are declared in creation order,
    // but the main window's links must go before the windows they point to.
    frmElementSelection.reset();
    Administration.reset();
    // Null when Create stopped before step 4.
    if (frmSpecFormMain)
        frmSpecFormMain->SetMailWindow(nullptr);
    frmMailForm.reset();
    frmCoworker.reset();
    PSEDModul.reset();
    frmGCPrep.reset();
    frmStructInfo.reset();
    frmPublicationRequest.reset();
    frmMissingInfo.reset();
    QuorvelLogonDlg.reset();
    AboutBox.reset();
    frmUpdate.reset();
    // A Qt child of the main window as well as owned by this unique_ptr: it must be deleted before
    // frmSpecFormMain, or the parent would delete it first and the unique_ptr a second time.
    frm_Settings.reset();
    frmSpecFormMain.reset();
    frmDBEdit.reset();
    // Its destructor joins the version check's worker, so no check is running when Startup and the
    // database go.
    frm_Start.reset();
    Startup.reset();
    JvAppInstances1.reset();
    Database.reset();
    QuorvelDM.reset();
}

void TAppObjects::Create(const Options &options)
{
    // 1. database module
    Db::IQuorvelDatabase *database = nullptr;
    // A supplied module is only borrowed: QuorvelDM and Database then stay null, which the later
    // steps must allow for.
    if (CreateDatabaseModule) {
        database = CreateDatabaseModule();
    } else {
        QuorvelDM = std::make_unique<Db::TQuorvelDM>();
        Database = std::make_unique<Db::TQuorvelDatabase>(*QuorvelDM, nullptr);
        database = Database.get();
    }
    CreationLog << QStringLiteral("TQuorvelDM");

    // 2. start window, with the single-instance guard run while it loads
    if (options.SingleInstance) {
        JvAppInstances1 = std::make_unique<TAppInstances>();
        const QString key = options.InstanceKey.isEmpty() ? TAppInstances::DefaultKey() : options.InstanceKey;
        // The program path is put in front so that the receiver, which skips the first entry,
        // finds the parameters from the second on. When Check returns false, Request throws, and
        // none of the windows below is created.
        if (!JvAppInstances1->Check(QStringList(QCoreApplication::applicationFilePath()) + options.Parameters, key))
            Quorvel::OrderlyStop::Request(QString(), QString());
        QObject::connect(JvAppInstances1.get(), &TAppInstances::CmdLineReceived,
                         [this](const QStringList &commandLine) { CmdLineReceived(commandLine); });
    }
    frm_Start = std::make_unique<Tfrm_Start>();
    CreationLog << QStringLiteral("Tfrm_Start");

    // 3. member database editor
    frmDBEdit = std::make_unique<Admin::TfrmDBEdit>();
    // Only the institute module has an operations object to give the editor's counters to.
    if (Database)
        Database->SetCounters(&frmDBEdit->Data().Counters());
    CreationLog << QStringLiteral("TfrmDBEdit");

    // 4. main window, with the start-up that runs when it is first shown
    Startup = std::make_unique<TStartup>();
    // Takes the context, settings and session from Startup, so Startup must be created first and
    // outlive it.
    frmSpecFormMain = std::make_unique<Forms::TfrmSpecFormMain>(Startup->Context(), Startup->Settings(), Startup->Session());
    Forms::TfrmSpecFormMain *main = frmSpecFormMain.get();
    main->SetCommandLine(options.Parameters);
    Startup->SetMainWindow(main);
    Startup->SetDatabase(database);
    Startup->SetStartWindow(frm_Start.get());
    QObject::connect(main, &Forms::TfrmSpecFormMain::EditDatabaseRequested, main, [this] { editDatabase(); });
    QObject::connect(main, &Forms::TfrmSpecFormMain::EditProgramVersionsRequested, main, [this] {
        Update::TfrmVersionHistoryEditor::EditProgramVersions(frm_Start->VersionCheck(), frmSpecFormMain.get());
    });
    frm_Start->SetMainWindow(main);
    frm_Start->SetStartup(Startup.get());
    Administration = std::make_unique<Admin::TAdministration>(Quorvel::Admin::TAdminLogin::FromSiteConfig(), main);
    Administration->SetItemsEnabled = [main](bool enabled) { main->SetAdministrationItemsEnabled(enabled); };
    QObject::connect(main, &Forms::TfrmSpecFormMain::AdministrationRequested, main,
                     [this] { Administration->mn_AdministrationClick(); });
    CreationLog << QStringLiteral("TfrmSpecFormMain");

    // 5. server settings dialog, centred on the main window
    frm_Settings = std::make_unique<Tfrm_Settings>(frmSpecFormMain.get());
    Startup->SetSettingsDialog(frm_Settings.get());
    CreationLog << QStringLiteral("Tfrm_Settings");

    // 6. update window
    frmUpdate = std::make_unique<Update::TfrmUpdate>();
    frm_Start->SetUpdateWindow(frmUpdate.get());
    CreationLog << QStringLiteral("TfrmUpdate");

    // 7. about box
    AboutBox = std::make_unique<TAboutBox>();
    frmSpecFormMain->SetAboutBox(AboutBox.get());
    frm_Start->SetAboutBox(AboutBox.get());
    CreationLog << QStringLiteral("TAboutBox");

    // 8. logon dialog
    QuorvelLogonDlg = std::make_unique<Logon::TQuorvelLogonDlg>();
    Startup->SetLogonDialog(QuorvelLogonDlg.get());
    CreationLog << QStringLiteral("TQuorvelLogonDlg");

    // 9. contact data dialog, centred on the main window
    frmMissingInfo = std::make_unique<Logon::TfrmMissingInfo>(frmSpecFormMain.get());
    frmSpecFormMain->SetContactDialog(frmMissingInfo.get());
    CreationLog << QStringLiteral("TfrmMissingInfo");

    // 10.-12. the MS dialogs, centred on the main window
    frmPublicationRequest = std::make_unique<Forms::TfrmPublicationRequest>(frmSpecFormMain.get());
    CreationLog << QStringLiteral("TfrmPublicationRequest");
    frmStructInfo = std::make_unique<Forms::TfrmStructInfo>(frmSpecFormMain.get());
    CreationLog << QStringLiteral("TfrmStructInfo");
    frmGCPrep = std::make_unique<Forms::TfrmGCPrep>(frmSpecFormMain.get());
    frmGCPrep->SetPreparationPage(TAppSiteConfig::SamplePreparationPage());
    CreationLog << QStringLiteral("TfrmGCPrep");
    frmSpecFormMain->MSTab()->SetRequestDialogs(frmPublicationRequest.get(), frmStructInfo.get(), frmGCPrep.get());
    frmSpecFormMain->MSTab()->SetPreparationPage(TAppSiteConfig::SamplePreparationPage());

    // 13. element and isotope tables; a missing file stops the program
    PSEDModul = std::make_unique<MS::TPSEDModul>(options.TableFolder);
    CreationLog << QStringLiteral("TPSEDModul");

    // 14. new coworker window
    frmCoworker = std::make_unique<Admin::TfrmCoworker>();
    // Null when CreateDatabaseModule supplied the database.
    frmCoworker->SetDatabaseModule(QuorvelDM.get());
    frmDBEdit->SetCoworkerDialog(frmCoworker.get());
    CreationLog << QStringLiteral("TfrmCoworker");

    // 15. mail window
    frmMailForm = std::make_unique<Quorvel::Mail::TfrmMailForm>();
    frmSpecFormMain->SetMailWindow(frmMailForm.get());
    CreationLog << QStringLiteral("TfrmMailForm");

    // 16. element picker, centred on the main window
    frmElementSelection = std::make_unique<Forms::TfrmElementSelection>(frmSpecFormMain.get());
    CreationLog << QStringLiteral("TfrmElementSelection");
    frmSpecFormMain->XPSTab()->SetElementSelection(frmElementSelection.get());
}

// Looks for a whole entry equal to "admin", in lower case, after the program path. From
// {"quorvel", "admin"} mid(1) leaves {"admin"} and the switch is set; {"quorvel", "Admin"} or
// {"quorvel"} only brings the window forward.
void TAppObjects::CmdLineReceived(const QStringList &commandLine)
{
    Forms::TfrmSpecFormMain *main = frmSpecFormMain.get();
    if (main && commandLine.mid(1).contains(QStringLiteral("admin"), Qt::CaseSensitive)) {
        main->SetAdminSwitch(true);
        // Before the version check the mode is not known yet; the main
        // window's start-up applies the switch then.
        main->ApplyAdministrationMenu();
        qCInfo(lcInstances, "A second start with \"admin\": administration menu %s",
               main->AdministrationVisible() ? "shown" : "hidden (external use or mode not yet known)");
    }
    bringToFront();
}

// "Edit MS Database": the editor account points at the server of the settings.
void TAppObjects::editDatabase()
{
    // Read at every call, so the editor gets the server and database the settings hold at that
    // moment.
    const Quorvel::TLocalSettings &settings = Startup->Settings();
    frmDBEdit->OpenEditorConnection(settings.ServerName(), settings.DatabaseName());
    frmDBEdit->exec();
    // Comes after exec so that a stop left pending while the dialog was open is raised here,
    // outside its event loop.
    Quorvel::PendingStop::RethrowIfSet();
}

// Picks the main window once it is visible and the splash before that. When neither is on screen
// nothing happens, so a second start does not force a hidden window open.
void TAppObjects::bringToFront()
{
    QWidget *target = frmSpecFormMain && frmSpecFormMain->isVisible() ? static_cast<QWidget *>(frmSpecFormMain.get())
                                                                       : static_cast<QWidget *>(frm_Start.get());
    if (!target || !target->isVisible())
        return;
    // Qt counts a minimized window as visible, so it passes the test above and has to be restored
    // first.
    if (target->isMinimized())
        target->showNormal();
    target->raise();
    target->activateWindow();
}

} // namespace Quorvel::App
