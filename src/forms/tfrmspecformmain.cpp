/*
 * Builds the main window and joins its parts: the tabs share one context and one issuing service,
 * the session's signals fill and clear the user labels, and the database, mail window and dialogs
 * are handed in by setters. The first show runs the start-up function once. ShowDataAndMode fills
 * the tabs with the catalogues and shows what the current mode allows. Modal dialogs go through
 * execModal, which passes on a pending stop. Closing is refused while the mail window is busy;
 * otherwise it saves the settings, closes the database and asks for the process to end.
 */
#include "tfrmspecformmain.h"

#include "iquorveldatabase.h"
#include "messages.h"
#include "pendingstop.h"
#include "tadministrationmenu.h"
#include "privatefolder.h"
#include "tchntab.h"
#include "tformissuingservice.h"
#include "iformsender.h"
#include "tfrmmissinginfo.h"
#include "thistorylink.h"
#include "tlocalsettings.h"
#include "tlogonsession.h"
#include "tmstab.h"
#include "tusercontext.h"
#include "txpstab.h"
#include "ui_tfrmspecformmain.h"
#include "twidgetplacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace Quorvel::Forms {

namespace {
// Saving and restoring must use the same key, or the stored position is not found again.
const QString kPlacement = QStringLiteral("frmMain");
}

TfrmSpecFormMain::TfrmSpecFormMain(Logon::TUserContext &context, Quorvel::TLocalSettings &settings, Logon::TLogonSession &session,
                                   QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmSpecFormMain>()), context_(context), settings_(settings),
      session_(session)
{
    ui->setupUi(this);
    // Only the system menu and the minimise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(673, 936);
    // Creates issuing_ as well, which the history lines below use.
    createTabs();
    connectMenus();
    connect(&session_, &Logon::TLogonSession::UserShown, this, &TfrmSpecFormMain::ShowUserData);
    connect(&session_, &Logon::TLogonSession::UserCleared, this, &TfrmSpecFormMain::ClearUserData);
    history_ = std::make_unique<THistoryLink>(this, settings_.File(), ui->MainMenu1);
    issuing_->SetHistory(history_->Keeper());
    history_->SetResender(
        [this](Quorvel::Issuing::TFormKind kind, const QString &pdfPath) { return issuing_->Resend(kind, pdfPath); },
        [this] { return issuing_->MailUnavailable(); });
    // The window scrolls as a whole on the wheel, wherever the pointer is.
    qApp->installEventFilter(this);
}

TfrmSpecFormMain::~TfrmSpecFormMain()
{
    qApp->removeEventFilter(this);
    // Detaches the keeper before the members are destroyed, so the issuing service holds no
    // pointer to it during teardown.
    issuing_->SetHistory(nullptr);
    // Forms mailed during the run are not kept.
    Quorvel::PrivateFolder::Clear(context_.WorkFolder);
}

void TfrmSpecFormMain::createTabs()
{
    msTab_ = new TMSTab;
    // An empty page holds index 1, so CHN stays at 2 and XPS at 3, the numbers ShowDataAndMode
    // uses.
    auto *nmrTab = new QWidget;
    nmrTab->setObjectName(QStringLiteral("TabSheet_NMR"));
    nmrTab->setEnabled(false);
    chnTab_ = new TCHNTab;
    xpsTab_ = new TXPSTab;
    ui->PageControl1->addTab(msTab_, QStringLiteral("Mass Spectrometry"));
    ui->PageControl1->addTab(nmrTab, QStringLiteral("NMR"));
    ui->PageControl1->addTab(chnTab_, QStringLiteral("CHN Elemental Analysis"));
    ui->PageControl1->addTab(xpsTab_, QStringLiteral("XPS Analysis"));
    ui->PageControl1->setTabVisible(1, false);
    ui->PageControl1->setTabEnabled(1, false);
    ui->PageControl1->setCurrentIndex(0);

    // Must exist before the loop, which hands each tab a plain pointer to it; the window keeps
    // ownership.
    issuing_ = std::make_unique<TFormIssuingService>(this, context_);
    for (TSampleTab *tab : std::initializer_list<TSampleTab *>{msTab_, chnTab_, xpsTab_}) {
        tab->SetContext(&context_);
        tab->SetIssuingService(issuing_.get());
    }
    msTab_->SetPracticalCourseSwitch([this](bool on) { session_.SwitchPracticalCourse(on); });
}

void TfrmSpecFormMain::connectMenus()
{
    connect(ui->mnu_Exit, &QAction::triggered, this, &TfrmSpecFormMain::mnu_ExitClick);
    connect(ui->mnu_Info, &QAction::triggered, this, &TfrmSpecFormMain::mnu_InfoClick);
    connect(ui->ForgetRememberMe1, &QAction::triggered, this, [this] { settings_.ForgetRememberMe(); });
    connect(ui->EditContactData1, &QAction::triggered, this, &TfrmSpecFormMain::EditContactData1Click);
    connect(ui->Server1, &QAction::triggered, this, &TfrmSpecFormMain::ServerSettingsRequested);
    connect(ui->EditDatabase1, &QAction::triggered, this, &TfrmSpecFormMain::EditDatabase1Click);
    connect(ui->EditProgramVersions1, &QAction::triggered, this, &TfrmSpecFormMain::EditProgramVersions1Click);
    new TAdministrationMenu(ui->MainMenu1, ui->mnu_Administration, [this] { return ui->EditDatabase1->isEnabled(); },
                            [this] { mn_AdministrationClick(); });
}

void TfrmSpecFormMain::SetStartup(std::function<void()> formShow) { startup_ = std::move(formShow); }
void TfrmSpecFormMain::SetAboutBox(QDialog *dialog) { aboutBox_ = dialog; }

void TfrmSpecFormMain::SetMailWindow(Quorvel::Mail::IFormSender *sender)
{
    mailWindow_ = sender;
    issuing_->SetSender(sender);
}

void TfrmSpecFormMain::SetContactDialog(Logon::TfrmMissingInfo *dialog)
{
    contactDialog_ = dialog;
    // The session asks through this function, which reads contactDialog_ at the time of the
    // question. With Cancel hidden, the dialog's fields are returned whatever result exec gives; a
    // pending stop leaves by exception and returns no contact data.
    session_.SetContactQuestion([this](const Logon::TLogonSession::TContactData &current, bool askSupervisor) {
        if (!contactDialog_)
            throw std::runtime_error("The contact data dialog is missing.");
        contactDialog_->SetValues(current.EMail, current.Phone);
        contactDialog_->SetCancelVisible(false);
        contactDialog_->SetAskSupervisor(askSupervisor);
        execModal(contactDialog_);
        return Logon::TLogonSession::TContactData{contactDialog_->EMail(), contactDialog_->Phone()};
    });
}

void TfrmSpecFormMain::SetDatabase(Db::IQuorvelDatabase *database)
{
    database_ = database;
    issuing_->SetDatabase(database);
}

void TfrmSpecFormMain::SetCommandLine(const QStringList &arguments)
{
    // Matches a whole argument exactly: "admin" counts, "Admin" or "-admin" does not. The menu
    // changes only with the next ApplyAdministrationMenu.
    adminSwitch_ = arguments.contains(QStringLiteral("admin"), Qt::CaseSensitive);
}

void TfrmSpecFormMain::SetAdminSwitch(bool on) { adminSwitch_ = on; }
QTabWidget *TfrmSpecFormMain::PageControl() const { return ui->PageControl1; }
bool TfrmSpecFormMain::AdministrationVisible() const { return ui->mnu_Administration->menuAction()->isVisible(); }

int TfrmSpecFormMain::execModal(QDialog *dialog)
{
    const int result = dialog->exec();
    // A stop requested inside the dialog ends the caller's work as well.
    Quorvel::PendingStop::RethrowIfSet();
    return result;
}

void TfrmSpecFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous() && !shown_) {
        // Set before start-up runs, because start-up may run an event loop that brings further
        // show events; it also stays set when startup_ throws, so start-up is not repeated.
        shown_ = true;
        resize(WidgetPlacement::FittedToScreen(*this, geometry()).size());
        if (startup_)
            startup_();
        // The lists are filled now.
        WidgetPlacement::GrowToContent(*this, *ui->ScrollBox, [this](bool wide) { msTab_->SetWide(wide); });
        inUse_ = true;
    }
}

void TfrmSpecFormMain::ShowDataAndMode(const Db::TCatalogueLists &catalogues)
{
    for (TSampleTab *tab : std::initializer_list<TSampleTab *>{msTab_, chnTab_, xpsTab_})
        tab->SetCatalogues(catalogues);
    ui->PageControl1->setTabVisible(0, true);
    ui->PageControl1->setTabVisible(1, false);
    // CHN and XPS are for internal mode; an external user is left with the mass spectrometry tab.
    ui->PageControl1->setTabVisible(2, context_.InternalMode);
    ui->PageControl1->setTabVisible(3, context_.InternalMode);
    ApplyAdministrationMenu();
    ui->ForgetRememberMe1->setVisible(context_.InternalMode);
    ui->Server1->setVisible(context_.InternalMode);
    ui->mnu_Settings->menuAction()->setVisible(true);
}

void TfrmSpecFormMain::ShowFirstTab() { ui->PageControl1->setCurrentIndex(0); }

void TfrmSpecFormMain::ApplySampleReturnRule()
{
    // Tested first, so the practical course rule wins even when InternalMode is set too.
    if (context_.PracticalCourseMode)
        msTab_->ApplySampleReturnRule(TMSTab::SampleReturn::PracticalCourse);
    else if (context_.InternalMode)
        msTab_->ApplySampleReturnRule(TMSTab::SampleReturn::Internal);
    else
        msTab_->ApplySampleReturnRule(TMSTab::SampleReturn::External);
}

void TfrmSpecFormMain::ApplyAdministrationMenu()
{
    // The switch alone is not enough: admin in external mode keeps the menu hidden. The signal
    // goes out on each call, changed or not.
    const bool administration = adminSwitch_ && context_.InternalMode;
    ui->mnu_Administration->menuAction()->setVisible(administration);
    emit AdministrationVisibilityChanged(administration);
}

void TfrmSpecFormMain::SavePlacement() { WidgetPlacement::Save(*this, settings_.File(), kPlacement); }
void TfrmSpecFormMain::RestorePlacement() { WidgetPlacement::Restore(*this, settings_.File(), kPlacement); }

void TfrmSpecFormMain::ShowUserData()
{
    const auto &user = context_.CurrentUser;
    showContactData();
    ui->lblGroup->setText(user.GroupLong);
    ui->lblName->setText(user.FirstName + u' ' + user.Surname);
    ui->lblGroup->setVisible(true);
    ui->lblName->setVisible(true);
    // External mode empties the text as well as hiding it, so a value from an earlier internal
    // user does not remain.
    ui->lbl_LastSpec->setText(context_.InternalMode ? user.LastMS : QString());
    ui->lbl_LastSpec->setVisible(context_.InternalMode);
    ui->lbl_ExpTitle->setVisible(context_.InternalMode);
    // A user with NameID AB gets the prefix "AB-" on each tab.
    for (TSampleTab *tab : std::initializer_list<TSampleTab *>{msTab_, chnTab_, xpsTab_})
        tab->SetSampleNamePrefix(user.NameID + u'-');
}

void TfrmSpecFormMain::ClearUserData()
{
    ui->lbl_eMail->clear();
    ui->lbl_Phone->clear();
    // Group and name are only hidden; ShowUserData sets their texts anew before showing them.
    for (QWidget *w : {ui->lbl_eMail, ui->lbl_Phone, ui->lblPhonelbl, ui->lblEmaillbl, ui->lblGroup, ui->lblName,
                       ui->lbl_ExpTitle, ui->lbl_LastSpec})
        w->setVisible(false);
}

void TfrmSpecFormMain::mnu_ExitClick() { close(); }

void TfrmSpecFormMain::mnu_InfoClick()
{
    if (aboutBox_)
        execModal(aboutBox_);
}

void TfrmSpecFormMain::EditContactData1Click()
{
    if (!contactDialog_)
        return;
    const auto &user = context_.CurrentUser;
    contactDialog_->OriginalEMail = session_.OriginalEMail();
    contactDialog_->OriginalPhone = session_.OriginalPhone();
    contactDialog_->SetValues(user.EMail, user.Phone);
    contactDialog_->SetCancelVisible(true);
    contactDialog_->SetAskSupervisor(session_.AskSupervisor());
    const bool confirmed = execModal(contactDialog_) == QDialog::Accepted;
    // Called after a cancel too, with false; true needs both acceptance and a changed contact.
    session_.ApplyEditedContactData(confirmed && contactDialog_->ContactChanged,
                                    {contactDialog_->EMail(), contactDialog_->Phone()});
    showContactData();
}

void TfrmSpecFormMain::showContactData()
{
    ui->lbl_eMail->setText(context_.CurrentUser.EMail);
    ui->lbl_Phone->setText(context_.CurrentUser.Phone);
    for (QWidget *w : {ui->lbl_eMail, ui->lbl_Phone, ui->lblEmaillbl, ui->lblPhonelbl})
        w->setVisible(true);
}

void TfrmSpecFormMain::EditDatabase1Click() { emit EditDatabaseRequested(); }
void TfrmSpecFormMain::EditProgramVersions1Click() { emit EditProgramVersionsRequested(); }
void TfrmSpecFormMain::mn_AdministrationClick() { emit AdministrationRequested(); }

void TfrmSpecFormMain::SetAdministrationItemsEnabled(bool enabled)
{
    ui->EditDatabase1->setEnabled(enabled);
    ui->EditProgramVersions1->setEnabled(enabled);
    emit AdministrationItemsEnabledChanged(enabled);
}

void TfrmSpecFormMain::FormMouseWheel(int wheelDelta)
{
    QScrollBar *bar = ui->ScrollBox->verticalScrollBar();
    // One usual wheel step of 120 moves the bar by 24; turning towards the user gives -120 and
    // scrolls down. setValue keeps the result within the bar's range.
    bar->setValue(bar->value() - wheelDelta / 5);
}

bool TfrmSpecFormMain::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees events of every object in the application, so the widget check must come
    // before the cast. Comparing window() leaves dialogs to scroll by themselves.
    if (event->type() == QEvent::Wheel && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        FormMouseWheel(static_cast<QWheelEvent *>(event)->angleDelta().y());
        // Swallowing the event keeps a combo box or list under the pointer from reacting to the
        // wheel as well.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmSpecFormMain::closeEvent(QCloseEvent *event)
{
    // Closing now would take the database and the window away while the mail window is busy, so
    // the request is dropped and the user has to close again later.
    if (mailWindow_ && mailWindow_->Busy()) {
        event->ignore();
        return;
    }
    try {
        // Settings that cannot be written are reported but do not keep the window open; if
        // WriteUserSettings fails, the placement is not saved either.
        settings_.WriteUserSettings();
        SavePlacement();
    } catch (const Quorvel::IniWriteError &e) {
        Messages::Show(QStringLiteral("Error"), QString::fromUtf8(e.what()), MessageKind::Error);
    }
    emit HideTrayIconRequested();
    if (database_)
        database_->CloseAll();
    event->accept();
    // Last, so the database is already closed and the event accepted when the application is told
    // to end.
    emit ProcessEndRequested();
}

} // namespace Quorvel::Forms
