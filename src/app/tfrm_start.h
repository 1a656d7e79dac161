#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QStatusBar;
class QDialog;
class TfrmSpecFormMain;
class TfrmUpdate;

namespace Quorvel {
class TVersionCheck;
}

namespace Ui {
class Tfrm_Start;
}

// The splash window: shown first, runs the version check, then hands over to
// the main window after Timer1. Its tray icon and menu reach the main
// window's settings, administration and exit while the splash is up.
class Tfrm_Start : public QWidget
{
    Q_OBJECT

public:
    explicit Tfrm_Start(QWidget *parent = nullptr);
    ~Tfrm_Start() override;

    void SetMainWindow(TfrmSpecFormMain *window);
    void SetAboutBox(QDialog *dialog);
    void SetUpdateWindow(TfrmUpdate *window);

    // Decides the user mode, shows the result and stops the program when a
    // newer major version is published. Tests may replace it.
    std::function<void()> CheckProgramVersionMethod;
    void CheckProgramVersion();
    Quorvel::TVersionCheck &VersionCheck() { return *JvProgramVersionCheck; }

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

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void centreOnScreen();

    std::unique_ptr<Ui::Tfrm_Start> ui;
    QPointer<TfrmSpecFormMain> main_;
    QPointer<QDialog> about_;
    QPointer<TfrmUpdate> update_;
    std::unique_ptr<Quorvel::TVersionCheck> JvProgramVersionCheck;
    QSystemTrayIcon *TrayIcon1 = nullptr;
    QTimer *Timer1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *administrationMenu_ = nullptr;
    QAction *editDatabase_ = nullptr;
    QAction *editProgramVersions_ = nullptr;
};
