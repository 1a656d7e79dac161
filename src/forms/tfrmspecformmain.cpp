#include "tfrmspecformmain.h"

#include "imembereditor.h"
#include "iquorveldatabase.h"
#include "iversion.h"
#include "messages.h"
#include "orderlystop.h"
#include "pendingstop.h"
#include "privatefolder.h"
#include "programfolder.h"
#include "siteconfig.h"
#include "tchntab.h"
#include "tformissuingservice.h"
#include "thistorylink.h"
#include "tfrmmailform.h"
#include "tfrmmissinginfo.h"
#include "tmstab.h"
#include "txpstab.h"
#include "tquorvellogondlg.h"
#include "ui_tfrmspecformmain.h"
#include "windowfit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QWheelEvent>
#include <QWindow>

using Quorvel::Messages;
using Quorvel::MessageKind;
using Quorvel::OrderlyStop;

namespace {

const QString kSection = QStringLiteral("Quorvel");
const QString kPlacement = QStringLiteral("frmMain");

QString desktopSuffix(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize();
    return QStringLiteral("(%1x%2)").arg(size.width()).arg(size.height());
}

} // namespace

int TfrmSpecFormMain::CheckUserCalls = 0;

TfrmSpecFormMain::TfrmSpecFormMain(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmSpecFormMain>()),
      settings_(Quorvel::TIniFile::UserSettingsFile())
{
    ui->setupUi(this);
    // Only the system menu and the minimise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(673, 936);

    msTab_ = new TMSTab;
    nmrTab_ = new QWidget;
    nmrTab_->setObjectName(QStringLiteral("TabSheet_NMR"));
    nmrTab_->setEnabled(false);
    chnTab_ = new TCHNTab;
    xpsTab_ = new TXPSTab;
    ui->PageControl1->addTab(msTab_, QStringLiteral("Mass Spectrometry"));
    ui->PageControl1->addTab(nmrTab_, QStringLiteral("NMR"));
    ui->PageControl1->addTab(chnTab_, QStringLiteral("CHN Elemental Analysis"));
    ui->PageControl1->addTab(xpsTab_, QStringLiteral("XPS Analysis"));
    ui->PageControl1->setTabVisible(1, false);
    ui->PageControl1->setTabEnabled(1, false);
    ui->PageControl1->setCurrentIndex(0);

    context_.TempFolder = Quorvel::PrivateFolder::UserTempFolder();
    context_.WorkFolder = context_.TempFolder + QStringLiteral("QuorvelMS/");
    Quorvel::PrivateFolder::Ensure(context_.WorkFolder);
    context_.DesktopFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (context_.DesktopFolder.isEmpty() || !QDir().mkpath(context_.DesktopFolder)) {
        context_.DesktopFolder = context_.TempFolder + QStringLiteral("QuorvelDesktop");
        QDir().mkpath(context_.DesktopFolder);
    }
    context_.TemplateFileMS = Quorvel::ProgramFolder::DataFile(QStringLiteral("QuorvelMS_MS.fr3"));
    context_.TemplateFileCHN = Quorvel::ProgramFolder::DataFile(QStringLiteral("QuorvelMS_CHN.fr3"));
    context_.TemplateFileXPS = Quorvel::ProgramFolder::DataFile(QStringLiteral("QuorvelMS_XPS.fr3"));
    issuing_ = std::make_unique<TFormIssuingService>(this, context_);
    for (TSampleTab *tab : std::initializer_list<TSampleTab *>{msTab_, chnTab_, xpsTab_}) {
        tab->SetContext(&context_);
        tab->SetIssuingService(issuing_.get());
    }
    msTab_->SetCheckUser([this](const QString &name, const QString &nameID) {
        bool valid = false;
        CheckUser(name, nameID, valid);
        return valid;
    });
    const auto &site = Quorvel::SiteConfig::Instance();
    DefaultServerName = site.Value(QStringLiteral("Database"), QStringLiteral("Server"), QStringLiteral("localhost"));
    DefaultDatabaseName = site.Value(QStringLiteral("Database"), QStringLiteral("Database"), QStringLiteral("ZAL-DB"));

    connect(ui->mnu_Exit, &QAction::triggered, this, [this] { mnu_ExitClick(); });
    connect(ui->mnu_Info, &QAction::triggered, this, [this] { mnu_InfoClick(); });
    connect(ui->ForgetRememberMe1, &QAction::triggered, this, [this] { ForgetRememberMe1Click(); });
    connect(ui->EditContactData1, &QAction::triggered, this, [this] { EditContactData1Click(); });
    connect(ui->Server1, &QAction::triggered, this, [this] { ShowServerSettingsAndApply(); });
    connect(ui->EditDatabase1, &QAction::triggered, this, [this] { EditDatabase1Click(); });
    connect(ui->EditProgramVersions1, &QAction::triggered, this, [this] { EditProgramVersions1Click(); });
    connect(ui->mnu_Administration, &QMenu::aboutToShow, this, [this] { mn_AdministrationClick(); });
    history_ = std::make_unique<THistoryLink>(this, *issuing_, settings_, ui->MainMenu1);

    // The window scrolls as a whole on the wheel, wherever the pointer is.
    qApp->installEventFilter(this);
}

TfrmSpecFormMain::~TfrmSpecFormMain()
{
    qApp->removeEventFilter(this);
    // Forms mailed during the run are not kept.
    Quorvel::PrivateFolder::Clear(context_.WorkFolder);
}

void TfrmSpecFormMain::SetStartWindow(QWidget *window) { startWindow_ = window; }
void TfrmSpecFormMain::SetSettingsDialog(QDialog *dialog) { settingsDialog_ = dialog; }
void TfrmSpecFormMain::SetAboutBox(QDialog *dialog) { aboutBox_ = dialog; }
void TfrmSpecFormMain::SetMemberEditor(IMemberEditor *editor) { memberEditor_ = editor; }
void TfrmSpecFormMain::SetMailWindow(QWidget *window)
{
    mailWindow_ = window;
    issuing_->SetMailWindow(qobject_cast<Quorvel::Mail::TfrmMailForm *>(window));
}

void TfrmSpecFormMain::SetLogonDialog(TQuorvelLogonDlg *dialog) { logonDialog_ = dialog; }
void TfrmSpecFormMain::SetContactDialog(TfrmMissingInfo *dialog) { contactDialog_ = dialog; }
void TfrmSpecFormMain::SetDatabase(IQuorvelDatabase *database)
{
    database_ = database;
    issuing_->SetDatabase(database);
}

void TfrmSpecFormMain::SetCommandLine(const QStringList &arguments)
{
    AdminSwitch = arguments.contains(QStringLiteral("admin"), Qt::CaseSensitive);
}

QTabWidget *TfrmSpecFormMain::PageControl() const
{
    return ui->PageControl1;
}

bool TfrmSpecFormMain::AdministrationVisible() const
{
    return ui->mnu_Administration->menuAction()->isVisible();
}

int TfrmSpecFormMain::execModal(QDialog *dialog)
{
    const int result = dialog->exec();
    // A stop requested inside the dialog ends the caller's work as well.
    Quorvel::PendingStop::RethrowIfSet();
    return result;
}

IQuorvelDatabase &TfrmSpecFormMain::database() const
{
    if (!database_)
        throw std::runtime_error("No database module is available.");
    return *database_;
}

// ---- settings file ----

void TfrmSpecFormMain::ReadLocalSettings()
{
    RememberedUserName.clear();
    RememberedUserID.clear();
    // An unreadable value counts as its default and is written back, so a
    // damaged file never stops the start.
    if (settings_.ReadBoolOrRepair(kSection, QStringLiteral("FirstStart"), true)) {
        WriteUserSettings();
        WriteServerSettings(DefaultServerName, DefaultDatabaseName);
    } else {
        if (settings_.ValueExists(kSection, QStringLiteral("RemUser")))
            RememberUser = settings_.ReadBoolOrRepair(kSection, QStringLiteral("RemUser"), false);
        if (RememberUser) {
            if (settings_.ValueExists(kSection, QStringLiteral("StoredUserName")))
                RememberedUserName = settings_.ReadString(kSection, QStringLiteral("StoredUserName"));
            if (settings_.ValueExists(kSection, QStringLiteral("StoredUserID")))
                RememberedUserID = settings_.ReadString(kSection, QStringLiteral("StoredUserID"));
        }
    }
    ServerName = ReadServerName();
    DatabaseName = ReadDatabaseName();
}

void TfrmSpecFormMain::WriteUserSettings()
{
    settings_.WriteBool(kSection, QStringLiteral("FirstStart"), false);
    settings_.WriteBool(kSection, QStringLiteral("RemUser"), RememberUser);
    settings_.WriteString(kSection, QStringLiteral("StoredUserName"), RememberedUserName);
    settings_.WriteString(kSection, QStringLiteral("StoredUserID"), RememberedUserID);
}

void TfrmSpecFormMain::WriteServerSettings(const QString &server, const QString &database)
{
    settings_.WriteString(kSection, QStringLiteral("DBServerName"), server);
    settings_.WriteString(kSection, QStringLiteral("DBName"), database);
}

QString TfrmSpecFormMain::ReadServerName()
{
    return settings_.ReadString(kSection, QStringLiteral("DBServerName"));
}

QString TfrmSpecFormMain::ReadDatabaseName()
{
    return settings_.ReadString(kSection, QStringLiteral("DBName"));
}

// Shows the server dialog with the stored values and, on OK, stores what the
// user confirmed; false when the dialog was cancelled.
bool TfrmSpecFormMain::EditServerSettings(QString &server, QString &database)
{
    if (!settingsDialog_)
        throw std::runtime_error("The server settings dialog is missing.");
    auto *serverEdit = settingsDialog_->findChild<QLineEdit *>(QStringLiteral("edServer"));
    auto *databaseEdit = settingsDialog_->findChild<QLineEdit *>(QStringLiteral("edDBName"));
    serverEdit->setText(ReadServerName());
    databaseEdit->setText(ReadDatabaseName());
    if (execModal(settingsDialog_) != QDialog::Accepted)
        return false;
    server = serverEdit->text();
    database = databaseEdit->text();
    try {
        WriteServerSettings(server, database);
    } catch (const Quorvel::IniWriteError &e) {
        Messages::Show(QStringLiteral("Error"), QString::fromUtf8(e.what()), MessageKind::Error);
    }
    return true;
}

void TfrmSpecFormMain::ShowServerSettings()
{
    QString server, database;
    EditServerSettings(server, database);
}

void TfrmSpecFormMain::ShowServerSettingsAndApply()
{
    QString server, database;
    if (!EditServerSettings(server, database))
        return;
    // Reconnect with what the user has just confirmed.
    ServerName = server;
    DatabaseName = database;
    SetupDataAndMode();
}

void TfrmSpecFormMain::ForgetRememberMe1Click()
{
    RememberUser = false;
    RememberedUserName.clear();
    RememberedUserID.clear();
}

void TfrmSpecFormMain::SavePlacement()
{
    const QRect r = isVisible() ? normalGeometry() : geometry();
    const QString pos = QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.left() + r.width()).arg(r.top() + r.height());
    const QString minMax = QStringLiteral("-1,-1,-1,-1");
    const QString suffix = desktopSuffix(this);
    const int showCmd = isMinimized() ? 2 : isMaximized() ? 3 : 1;
    settings_.WriteInteger(kPlacement, QStringLiteral("ShowCmd"), showCmd);
    settings_.WriteInteger(kPlacement, QStringLiteral("Flags"), 0);
    settings_.WriteInteger(kPlacement, QStringLiteral("PixelsPerInch"), logicalDpiY());
    settings_.WriteString(kPlacement, QStringLiteral("MinMaxPos"), minMax);
    settings_.WriteString(kPlacement, QStringLiteral("MinMaxPos") + suffix, minMax);
    settings_.WriteString(kPlacement, QStringLiteral("NormPos"), pos);
    settings_.WriteString(kPlacement, QStringLiteral("NormPos") + suffix, pos);
}

void TfrmSpecFormMain::RestorePlacement()
{
    const QString sized = QStringLiteral("NormPos") + desktopSuffix(this);
    const QString key = settings_.ValueExists(kPlacement, sized) ? sized : QStringLiteral("NormPos");
    const QStringList parts = settings_.ReadString(kPlacement, key).split(u',');
    if (parts.size() != 4)
        return;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return;
    }
    const QRect r(QPoint(v[0], v[1]), QSize(v[2] - v[0], v[3] - v[1]));
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // A placement from a larger or another screen must not leave the window out of reach.
    setGeometry(fittedToScreen(r));
    if (settings_.ReadInteger(kPlacement, QStringLiteral("ShowCmd"), 1) == 3 && isVisible())
        showMaximized();
}

// ---- start-up ----

void TfrmSpecFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous() && !formShown_) {
        resize(fittedToScreen(geometry()).size());
        FormShow();
    }
}

// The window keeps its size where the screen allows; on a smaller screen it
// fits the available area and its content scrolls.
QRect TfrmSpecFormMain::fittedToScreen(const QRect &wanted) const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // Before the window manager has framed the window its title bar is not known yet.
    if (frame.isNull())
        frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    return Quorvel::FitWindowGeometry(wanted, screen->availableGeometry(), frame);
}

void TfrmSpecFormMain::FormShow()
{
    formShown_ = true;
    ReadLocalSettings();
    if (startWindow_)
        startWindow_->hide();
    SetupDataAndMode();
    context_.ProgramVersionText = QStringLiteral("Quorvel MS Version ") + Quorvel::VersionResource::Program().ToIVersion().FileVersion;
    ui->PageControl1->setCurrentIndex(0);

    if (context_.InternalMode) {
        if (logonDialog_)
            logonDialog_->CheckUserMethod = [this](const QString &name, const QString &nameID, bool &valid) {
                CheckUser(name, nameID, valid);
            };
        if (RememberUser) {
            bool valid = false;
            CheckUser(RememberedUserName, RememberedUserID, valid);
            if (!valid)
                OrderlyStop::Request(QStringLiteral("Program must exit!"), QStringLiteral("LOGON FAILURE"));
        } else {
            if (!logonDialog_)
                throw std::runtime_error("The logon dialog is missing.");
            if (execModal(logonDialog_) != QDialog::Accepted)
                OrderlyStop::Request(QStringLiteral("Program must exit!"), QStringLiteral("LOGON FAILURE"));
            if (logonDialog_->RememberMe()) {
                RememberUser = true;
                RememberedUserID = logonDialog_->EnteredNameID();
                RememberedUserName = logonDialog_->PracticalCourse() ? QStringLiteral("PRAKTIKUM") : logonDialog_->EnteredName();
            }
        }
    } else {
        const QString versions = QDir(context_.DesktopFolder).filePath(QStringLiteral("QuorvelVersions")) + u'/';
        if (database().ReadExternalUser(versions, context_.CurrentUser)) {
            ShowUserData();
        } else {
            ClearUserData();
            OrderlyStop::Request(QStringLiteral("External User has no valid 'UserData.ini' file - Program must exit!"),
                                 QStringLiteral("LOGON FAILURE"));
        }
    }

    if (context_.PracticalCourseMode)
        msTab_->ApplySampleReturnRule(TMSTab::SampleReturn::PracticalCourse);
    else if (context_.InternalMode)
        msTab_->ApplySampleReturnRule(TMSTab::SampleReturn::Internal);
    else
        msTab_->ApplySampleReturnRule(TMSTab::SampleReturn::External);

    RestorePlacement();
}

void TfrmSpecFormMain::SetupDataAndMode()
{
    if (context_.InternalMode) {
        if (!ServerName.isEmpty() && !DatabaseName.isEmpty()) {
            try {
                // The member editor connects only for administration.
                database().SetServer(ServerName, DatabaseName);
            } catch (const Quorvel::OrderlyStopRequest &) {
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
    } else {
        if (!database_ || !database_->OpenLocalDatabase())
            OrderlyStop::Request(QStringLiteral("Local Database not found. Program must exit!"), QStringLiteral("File not found!"));
    }

    const Quorvel::TCatalogueLists catalogues = database().LoadCatalogueLists();
    for (TSampleTab *tab : std::initializer_list<TSampleTab *>{msTab_, chnTab_, xpsTab_})
        tab->SetCatalogues(catalogues);

    ui->PageControl1->setTabVisible(0, true);
    ui->PageControl1->setTabVisible(1, false);
    ui->PageControl1->setTabVisible(2, context_.InternalMode);
    ui->PageControl1->setTabVisible(3, context_.InternalMode);

    ApplyAdministrationMenu();
    ui->ForgetRememberMe1->setVisible(context_.InternalMode);
    ui->Server1->setVisible(context_.InternalMode);
    ui->mnu_Settings->menuAction()->setVisible(true);
}

void TfrmSpecFormMain::ApplyAdministrationMenu()
{
    const bool administration = AdminSwitch && context_.InternalMode;
    ui->mnu_Administration->menuAction()->setVisible(administration);
    emit AdministrationVisibilityChanged(administration);
}

// ---- user ----

void TfrmSpecFormMain::CheckUser(const QString &name, const QString &nameID, bool &valid)
{
    context_.ContactDataChanged = false;
    if (name.toUpper() == u"PRAKTIKUM") {
        context_.CurrentUser = database().FindSupervisor(nameID);
        context_.CurrentUser.Group = QStringLiteral("PRA");
        context_.CurrentUser.GroupLong = QStringLiteral("Praktikum");
    } else {
        context_.CurrentUser = database().FindMember(nameID, name);
    }
    OriginalEMail = context_.CurrentUser.EMail;
    OriginalPhone = context_.CurrentUser.Phone;
    if (context_.CurrentUser.ID <= 0) {
        valid = false;
        if (CheckUserCalls + 1 < TQuorvelLogonDlg::MaxLogonAttempts)
            Messages::Show(QStringLiteral("Logon Error"), QStringLiteral("Logon incorrect! Please try again!"), MessageKind::Error);
        ClearUserData();
    } else if (!context_.CurrentUser.ExitDate.isEmpty()) {
        Messages::Show(QStringLiteral("Logon Error"), QStringLiteral("Logon expired! Please contact the OC department!"),
                       MessageKind::Error);
        valid = false;
    } else {
        while (context_.CurrentUser.EMail.isEmpty() || context_.CurrentUser.Phone.isEmpty()) {
            if (!contactDialog_)
                throw std::runtime_error("The contact data dialog is missing.");
            contactDialog_->SetValues(context_.CurrentUser.EMail, context_.CurrentUser.Phone);
            contactDialog_->SetCancelVisible(false);
            contactDialog_->SetAskSupervisor(context_.CurrentUser.Group == u"PRA");
            execModal(contactDialog_);
            if (context_.CurrentUser.EMail.isEmpty() && !contactDialog_->EMail().isEmpty()) {
                context_.CurrentUser.EMail = contactDialog_->EMail();
                context_.ContactDataChanged = true;
            }
            if (context_.CurrentUser.Phone.isEmpty() && !contactDialog_->Phone().isEmpty()) {
                context_.CurrentUser.Phone = contactDialog_->Phone();
                context_.ContactDataChanged = true;
            }
        }
        ShowUserData();
        valid = true;
    }
    ++CheckUserCalls;
}

void TfrmSpecFormMain::ShowUserData()
{
    ui->lbl_eMail->setText(context_.CurrentUser.EMail);
    ui->lbl_Phone->setText(context_.CurrentUser.Phone);
    for (QWidget *w : {static_cast<QWidget *>(ui->lbl_eMail), static_cast<QWidget *>(ui->lbl_Phone),
                       static_cast<QWidget *>(ui->lblEmaillbl), static_cast<QWidget *>(ui->lblPhonelbl)})
        w->setVisible(true);
    ui->lblGroup->setText(context_.CurrentUser.GroupLong);
    ui->lblName->setText(context_.CurrentUser.FirstName + u' ' + context_.CurrentUser.Surname);
    ui->lblGroup->setVisible(true);
    ui->lblName->setVisible(true);
    ui->lbl_LastSpec->setText(context_.InternalMode ? context_.CurrentUser.LastMS : QString());
    ui->lbl_LastSpec->setVisible(context_.InternalMode);
    ui->lbl_ExpTitle->setVisible(context_.InternalMode);
    // The sample names start with the NameID; the tabs that carry a sample
    // name field get the prefix.
    for (const char *field : {"ed_SampleNameMS", "ed_SampleNameCHN", "ed_SampleNameXPS"})
        if (auto *edit = findChild<QLineEdit *>(QLatin1String(field)))
            edit->setText(context_.CurrentUser.NameID + u'-');
}

void TfrmSpecFormMain::ClearUserData()
{
    ui->lbl_eMail->clear();
    ui->lbl_Phone->clear();
    for (QWidget *w : {ui->lbl_eMail, ui->lbl_Phone, ui->lblPhonelbl, ui->lblEmaillbl, ui->lblGroup, ui->lblName,
                       ui->lbl_ExpTitle, ui->lbl_LastSpec})
        w->setVisible(false);
}

// ---- menus ----

void TfrmSpecFormMain::mnu_ExitClick()
{
    close();
}

void TfrmSpecFormMain::mnu_InfoClick()
{
    if (aboutBox_)
        execModal(aboutBox_);
}

void TfrmSpecFormMain::EditContactData1Click()
{
    if (!contactDialog_)
        return;
    contactDialog_->OriginalEMail = OriginalEMail;
    contactDialog_->OriginalPhone = OriginalPhone;
    contactDialog_->SetValues(context_.CurrentUser.EMail, context_.CurrentUser.Phone);
    contactDialog_->SetCancelVisible(true);
    contactDialog_->SetAskSupervisor(context_.CurrentUser.Group == u"PRA");
    if (execModal(contactDialog_) == QDialog::Accepted && contactDialog_->ContactChanged) {
        context_.CurrentUser.EMail = contactDialog_->EMail();
        context_.CurrentUser.Phone = contactDialog_->Phone();
        context_.ContactDataChanged = true;
    } else {
        context_.ContactDataChanged = false;
    }
    ui->lbl_eMail->setText(context_.CurrentUser.EMail);
    ui->lbl_Phone->setText(context_.CurrentUser.Phone);
    for (QWidget *w : {ui->lbl_eMail, ui->lbl_Phone, ui->lblEmaillbl, ui->lblPhonelbl})
        w->setVisible(true);
}

void TfrmSpecFormMain::EditDatabase1Click()
{
    if (!memberEditor_)
        return;
    memberEditor_->OpenEditorConnection(ServerName, DatabaseName);
    execModal(memberEditor_->EditorDialog());
}

void TfrmSpecFormMain::EditProgramVersions1Click()
{
    if (EditProgramVersionsHandler)
        EditProgramVersionsHandler();
}

void TfrmSpecFormMain::mn_AdministrationClick()
{
    if (AdministrationHandler)
        AdministrationHandler();
}

void TfrmSpecFormMain::SetAdministrationItemsEnabled(bool enabled)
{
    ui->EditDatabase1->setEnabled(enabled);
    ui->EditProgramVersions1->setEnabled(enabled);
    emit AdministrationItemsEnabledChanged(enabled);
}

void TfrmSpecFormMain::FormMouseWheel(int wheelDelta)
{
    QScrollBar *bar = ui->ScrollBox->verticalScrollBar();
    bar->setValue(bar->value() - wheelDelta / 5);
}

bool TfrmSpecFormMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        FormMouseWheel(static_cast<QWheelEvent *>(event)->angleDelta().y());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- close ----

void TfrmSpecFormMain::closeEvent(QCloseEvent *event)
{
    if (mailWindow_ && mailWindow_->property("Busy").toBool()) {
        event->ignore();
        return;
    }
    try {
        WriteUserSettings();
        SavePlacement();
    } catch (const Quorvel::IniWriteError &e) {
        Messages::Show(QStringLiteral("Error"), QString::fromUtf8(e.what()), MessageKind::Error);
    }
    emit HideTrayIconRequested();
    if (database_)
        database_->CloseAll();
    event->accept();
    emit ProcessEndRequested();
}
