#pragma once

#include "busyindicator.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <thread>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QStatusBar;
class QDialog;
namespace Quorvel::Forms {
class TfrmSpecFormMain;
}
namespace Quorvel::Update {
class TfrmUpdate;
class TVersionCheck;
struct TVersionCheckResult;
}
namespace Ui {
class Tfrm_Start;
}

namespace Quorvel::App {

class TStartup;

// The splash window: shown first, runs the version check, then hands over to
// the main window after Timer1. Its tray icon and menu reach the main
// window's settings, administration and exit while the splash is up.
//
// The check runs on a worker thread once the window has been painted, so the
// splash stays painted and the tray menu usable while a share or web server
// is slow to answer; its result is applied on the user-interface thread.
class Tfrm_Start : public QWidget
{
    Q_OBJECT

public:
    explicit Tfrm_Start(QWidget *parent = nullptr);
    ~Tfrm_Start() override;

    void SetMainWindow(Forms::TfrmSpecFormMain *window);
    // The settings file and the mode the check decides are the start-up's.
    void SetStartup(TStartup *startup);
    void SetAboutBox(QDialog *dialog);
    void SetUpdateWindow(Update::TfrmUpdate *window);

    // Decides the user mode, shows the result and stops the program when a
    // newer major version is published. Tests may replace it; the
    // replacement runs at once inside the show handler.
    std::function<void()> CheckProgramVersionMethod;
    // Reads the settings and starts the check; VersionCheckFinished follows
    // once its result has been applied.
    void CheckProgramVersion();
    bool VersionCheckRunning() const { return worker_.joinable(); }
    Update::TVersionCheck &VersionCheck() { return *JvProgramVersionCheck; }
    static QString CheckingStatusText();

    void SetStatusText(const QString &text);
    QString StatusText() const;
    void SetVersionText(const QString &text);

    QSystemTrayIcon *TrayIcon() const { return TrayIcon1; }
    QTimer *Timer() const { return Timer1; }
    QMenu *TrayMenu() const { return PopupMenu1; }

    void Timer1Timer();
    void Info1Click();
    void Show1Click();
    void mn_SettingsClick();
    void mn_AdministrationClick();
    void EditDatabase1Click();
    void EditProgramVersions1Click();
    void Server1Click();
    void Exit1Click();
    void HideTrayIcon();

signals:
    void VersionCheckStarted();
    void VersionCheckFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void FormShow();
    void centreOnScreen();
    void startPendingCheck();
    void applyVersionCheck(const Update::TVersionCheckResult &result);
    void handOver();
    void stopVersionCheck();

    std::unique_ptr<Ui::Tfrm_Start> ui;
    QPointer<Forms::TfrmSpecFormMain> main_;
    TStartup *startup_ = nullptr;
    QPointer<QDialog> about_;
    QPointer<Update::TfrmUpdate> update_;
    std::unique_ptr<Update::TVersionCheck> JvProgramVersionCheck;
    QSystemTrayIcon *TrayIcon1 = nullptr;
    QTimer *Timer1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *administrationMenu_ = nullptr;
    QAction *editDatabase_ = nullptr;
    QAction *editProgramVersions_ = nullptr;

    bool checkPending_ = false;   // shown, the check starts after the first paint
    bool showWhenChecked_ = false; // "Show Window" chosen while the check ran
    std::unique_ptr<Quorvel::BusyIndicator::Scope> busy_;
    std::thread worker_;
};

} // namespace Quorvel::App
