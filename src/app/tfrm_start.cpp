/*
 * Shows the splash with its tray menu, runs the version check on a worker thread and then brings
 * up the main window. Showing the window sets checkPending_; the first paint or a 500 ms timer
 * starts the check, whose result comes back through a queued call to applyVersionCheck, and
 * handOver then starts Timer1 or shows the main window at once. worker_ stays joinable from the
 * start of the check until its result is applied, and several menu handlers use that as their
 * "still running" test. SetStartup has to come before the check, which is skipped without it.
 */
#include "tfrm_start.h"

#include "iversion.h"
#include "orderlystop.h"
#include "pendingstop.h"
#include "tappsiteconfig.h"
#include "tfrmspecformmain.h"
#include "tstartup.h"
#include "tfrmupdate.h"
#include "tversioncheck.h"
#include "ui_tfrm_start.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPaintEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

namespace Quorvel::App {

Tfrm_Start::Tfrm_Start(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::Tfrm_Start>()),
      JvProgramVersionCheck(std::make_unique<Update::TVersionCheck>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(574, 225);
    ui->lblDepartmentLink->setText(
        TAppSiteConfig::LinkText(QStringLiteral("in the Organic Chemistry Department"), TAppSiteConfig::DepartmentPage(), QStringLiteral("navy")));
    ui->lblServiceLink->setText(
        TAppSiteConfig::LinkText(TAppSiteConfig::ServicePageCaption(), TAppSiteConfig::ServicePage(), QStringLiteral("navy")));
    ui->StatusBar1->setStyleSheet(QStringLiteral("QStatusBar { border-top: 1px solid palette(mid); }"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer would repeat; Timer1Timer stops it on the first tick, so the main window comes two
    // seconds after handOver.
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [this](QMenu *menu, const char *name, const QString &text, void (Tfrm_Start::*handler)()) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    add(PopupMenu1, "Info1", QStringLiteral("Info"), &Tfrm_Start::Info1Click);
    add(PopupMenu1, "Show1", QStringLiteral("Show Window"), &Tfrm_Start::Show1Click);
    add(PopupMenu1, "mn_Settings", QStringLiteral("Settings..."), &Tfrm_Start::mn_SettingsClick);
    administrationMenu_ = PopupMenu1->addMenu(QStringLiteral("Administration"));
    administrationMenu_->setObjectName(QStringLiteral("mn_Administration"));
    administrationMenu_->menuAction()->setObjectName(QStringLiteral("mn_AdministrationAction"));
    connect(administrationMenu_, &QMenu::aboutToShow, this, [this] { mn_AdministrationClick(); });
    editDatabase_ = add(administrationMenu_, "EditDatabase1", QStringLiteral("Edit MS Database"), &Tfrm_Start::EditDatabase1Click);
    editProgramVersions_ = add(administrationMenu_, "EditProgramVersions1", QStringLiteral("Edit Program Versions"),
                               &Tfrm_Start::EditProgramVersions1Click);
    // Both stay disabled until the main window signals AdministrationItemsEnabledChanged(true).
    editDatabase_->setEnabled(false);
    editProgramVersions_->setEnabled(false);
    add(PopupMenu1, "Server1", QStringLiteral("Server..."), &Tfrm_Start::Server1Click);
    PopupMenu1->addSeparator();
    add(PopupMenu1, "Exit1", QStringLiteral("Exit"), &Tfrm_Start::Exit1Click);

    TrayIcon1 = new QSystemTrayIcon(this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                           : QApplication::windowIcon();
    TrayIcon1->setIcon(icon);
    TrayIcon1->setToolTip(QStringLiteral("Quorvel MS"));
    // The tray icon does not take ownership of the menu, which lives as a child of this window.
    TrayIcon1->setContextMenu(PopupMenu1);
    // Without a system tray the program works the same, only without the icon.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        TrayIcon1->show();
}

Tfrm_Start::~Tfrm_Start()
{
    // The worker uses this window and JvProgramVersionCheck through plain pointers, and a
    // std::thread destroyed while joinable ends the program, so it is joined first.
    stopVersionCheck();
}

QString Tfrm_Start::CheckingStatusText()
{
    return QStringLiteral("checking the program version ...");
}

// Call it once per window: each call adds its connections again. main_ is a QPointer and turns
// null when the window is deleted, hence the tests before its uses.
void Tfrm_Start::SetMainWindow(Forms::TfrmSpecFormMain *window)
{
    main_ = window;
    if (!window)
        return;
    connect(window, &Forms::TfrmSpecFormMain::AdministrationVisibilityChanged, this,
            [this](bool visible) { administrationMenu_->menuAction()->setVisible(visible); });
    connect(window, &Forms::TfrmSpecFormMain::AdministrationItemsEnabledChanged, this, [this](bool enabled) {
        editDatabase_->setEnabled(enabled);
        editProgramVersions_->setEnabled(enabled);
    });
    connect(window, &Forms::TfrmSpecFormMain::HideTrayIconRequested, this, [this] { HideTrayIcon(); });
}

// A plain pointer: startup must outlive this window.
void Tfrm_Start::SetStartup(TStartup *startup)
{
    startup_ = startup;
}

void Tfrm_Start::SetAboutBox(QDialog *dialog)
{
    about_ = dialog;
}

void Tfrm_Start::SetUpdateWindow(Update::TfrmUpdate *window)
{
    update_ = window;
}

// Subtracts the window's own centre from the screen's. On a free area of 1920 x 1040 at 0,0 the
// centres are 959,519 and 286,112, so the 574 x 225 window goes to 673,407.
void Tfrm_Start::centreOnScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Tfrm_Start::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimized window,
    // and must not start the check again.
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_Start::FormShow()
{
    centreOnScreen();
    if (main_)
        main_->hide();
    // The replacement runs synchronously. A stop request leaves without handOver, so the main
    // window does not appear; any other exception still hands over before it goes on.
    if (CheckProgramVersionMethod) {
        try {
            CheckProgramVersionMethod();
        } catch (const Quorvel::OrderlyStopRequest &) {
            throw;
        } catch (...) {
            handOver();
            throw;
        }
        handOver();
        return;
    }
    SetStatusText(CheckingStatusText());
    // The check starts once the splash is on screen; should no paint come
    // (a platform that never exposes the window), it starts anyway.
    checkPending_ = true;
    QTimer::singleShot(500, this, [this] { startPendingCheck(); });
}

void Tfrm_Start::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // Deferred to the event loop, so that this paint is finished first. Several paints may queue
    // several calls; checkPending_ lets only the first start a check.
    if (checkPending_)
        QTimer::singleShot(0, this, [this] { startPendingCheck(); });
}

void Tfrm_Start::startPendingCheck()
{
    if (!checkPending_)
        return;
    checkPending_ = false;
    try {
        CheckProgramVersion();
    } catch (const Quorvel::OrderlyStopRequest &) {
        throw;
    } catch (...) {
        // A settings file that cannot be written is reported by the caller;
        // the splash must still hand over to the main window.
        handOver();
        throw;
    }
}

void Tfrm_Start::CheckProgramVersion()
{
    // Also true when the thread has ended but its result still waits in the event queue.
    if (VersionCheckRunning())
        return;
    if (!startup_) {
        handOver();
        emit VersionCheckFinished();
        return;
    }
    // On the very first start this writes the settings file's defaults.
    startup_->Settings().ReadLocalSettings();
    // Read here on the user-interface thread and copied into the worker, which therefore never
    // touches startup_.
    const QString host = startup_->Settings().ReadServerName();
    const QString localFolder = QDir(startup_->Context().DesktopFolder).filePath(QStringLiteral("QuorvelVersions"));
    SetStatusText(CheckingStatusText());
    // Held in a member and not on the stack, as the busy state has to last until applyVersionCheck
    // or stopVersionCheck.
    busy_ = std::make_unique<Quorvel::BusyIndicator::Scope>();
    Update::TVersionCheck *check = JvProgramVersionCheck.get();
    worker_ = std::thread([this, check, host, localFolder] {
        const Update::TVersionCheckResult result = check->CheckProgramVersion(host, localFolder);
        // The result is copied into the queued call, because the worker's own copy is gone when it
        // runs. With this as context object, Qt drops the call if the window is destroyed first.
        QMetaObject::invokeMethod(this, [this, result] { applyVersionCheck(result); }, Qt::QueuedConnection);
    });
    emit VersionCheckStarted();
}

// Without a running check there is nothing to do. Cancel comes before join, which would otherwise
// wait for a whole download.
void Tfrm_Start::stopVersionCheck()
{
    if (!worker_.joinable())
        return;
    // Bounded by the share's time-out: a download gives up at once.
    JvProgramVersionCheck->Cancel();
    worker_.join();
    busy_.reset();
}

void Tfrm_Start::applyVersionCheck(const Update::TVersionCheckResult &result)
{
    // Posting the result was the worker's last act, so the wait is short. After it
    // VersionCheckRunning is false, which Show1Click needs when handOver calls it.
    if (worker_.joinable())
        worker_.join();
    busy_.reset();
    try {
        SetStatusText(result.statusText);
        // Must be set before handOver, since the main window needs the mode.
        if (startup_)
            startup_->Context().InternalMode = result.internalMode;
        SetVersionText(result.versionLabel);
        if (startup_)
            for (const auto &[key, value] : result.versionCheckSettings)
                startup_->Settings().File().WriteString(Update::TVersionCheck::SettingsSection, key, value);
        // Both end the program after the update window.
        if (result.mandatoryUpdate && update_)
            update_->ShowMandatoryUpdate(*JvProgramVersionCheck);
        if (result.mandatoryUpdate)
            Update::TfrmUpdate::RunMandatoryUpdate(*JvProgramVersionCheck, this);
        if (!result.newerOptionalVersion.isEmpty())
            Update::TfrmUpdate::OfferOptionalUpdate(result.newerOptionalVersion, result.versionLabel,
                                                    JvProgramVersionCheck->Site().downloadPage, this);
    } catch (const Quorvel::OrderlyStopRequest &) {
        // No handOver here: the program is ending and the main window must not come up.
        throw;
    } catch (...) {
        handOver();
        emit VersionCheckFinished();
        throw;
    }
    handOver();
    emit VersionCheckFinished();
}

// After the check: the timer ends the splash, or the main window comes at
// once when "Show Window" was chosen while the check ran.
void Tfrm_Start::handOver()
{
    if (showWhenChecked_) {
        showWhenChecked_ = false;
        Show1Click();
        return;
    }
    Timer1->start();
}

void Tfrm_Start::SetStatusText(const QString &text)
{
    ui->StatusBar1->showMessage(text);
}

QString Tfrm_Start::StatusText() const
{
    return ui->StatusBar1->currentMessage();
}

void Tfrm_Start::SetVersionText(const QString &text)
{
    ui->lblVersion->setText(text);
}

void Tfrm_Start::HideTrayIcon()
{
    TrayIcon1->hide();
}

void Tfrm_Start::Timer1Timer()
{
    Timer1->stop();
    HideTrayIcon();
    if (main_)
        main_->show();
}

void Tfrm_Start::Info1Click()
{
    if (about_) {
        about_->exec();
        Quorvel::PendingStop::RethrowIfSet();
    }
}

// A choice made too early is only remembered; handOver comes back here when the check is over.
void Tfrm_Start::Show1Click()
{
    // The main window needs the mode the check decides.
    if (checkPending_ || VersionCheckRunning()) {
        showWhenChecked_ = true;
        return;
    }
    HideTrayIcon();
    if (main_)
        main_->show();
}

void Tfrm_Start::mn_SettingsClick()
{
    if (!startup_)
        return;
    // Before the check has decided the mode there is nothing to apply them
    // to: they are stored, and the main window's start-up reads them.
    if (checkPending_ || VersionCheckRunning())
        startup_->ShowServerSettings();
    else
        startup_->ShowServerSettingsAndApply();
}

void Tfrm_Start::mn_AdministrationClick()
{
    if (main_)
        main_->mn_AdministrationClick();
}

void Tfrm_Start::EditDatabase1Click()
{
    if (main_)
        main_->EditDatabase1Click();
}

void Tfrm_Start::EditProgramVersions1Click()
{
    // The history is the check's until it has finished.
    if (main_ && !VersionCheckRunning())
        main_->EditProgramVersions1Click();
}

// Unlike "Settings...", this calls ShowServerSettings whether or not the check has finished.
void Tfrm_Start::Server1Click()
{
    if (startup_)
        startup_->ShowServerSettings();
}

void Tfrm_Start::Exit1Click()
{
    // Qt sends the close event to a hidden window too, so the main window's own close handling
    // runs even while only the splash is up.
    if (main_)
        main_->close();
}

} // namespace Quorvel::App
