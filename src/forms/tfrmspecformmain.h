#pragma once

#include "tdatabasesteps.h"
#include "tinifile.h"
#include "tuser.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QDialog;
class QTabWidget;
class IMemberEditor;
class TMSTab;
class TQuorvelLogonDlg;
class TfrmMissingInfo;

namespace Ui {
class TfrmSpecFormMain;
}

// The main window: user data on top, one tab page per analysis below. It
// keeps what the tabs share (user record, mode flags, folders, settings) and
// runs the start-up steps when it is shown and the close sequence.
class TfrmSpecFormMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmSpecFormMain(QWidget *parent = nullptr);
    ~TfrmSpecFormMain() override;

    // The other singletons this window works with (created before or after it).
    void SetStartWindow(QWidget *window);
    void SetSettingsDialog(QDialog *dialog); // fields found by "edServer", "edDBName"
    void SetAboutBox(QDialog *dialog);
    void SetMemberEditor(IMemberEditor *editor);
    void SetMailWindow(QWidget *window); // its "Busy" property refuses the close
    void SetLogonDialog(TQuorvelLogonDlg *dialog);
    void SetContactDialog(TfrmMissingInfo *dialog);
    void SetDatabaseSteps(TDatabaseSteps steps);
    // Compares every parameter with "admin" (exact case).
    void SetCommandLine(const QStringList &arguments);

    // Supplied by the administration and version-check parts.
    std::function<void()> AdministrationHandler;
    std::function<void()> EditProgramVersionsHandler;

    // State shared by the tabs.
    QString ProgramVersionText;
    QString TempFolder;
    QString WorkFolder;
    QString DesktopFolder;
    QString TemplateFileMS;
    QString TemplateFileCHN;
    QString TemplateFileXPS;
    QString DefaultServerName;
    QString DefaultDatabaseName;
    bool RememberUser = false;
    QString RememberedUserName;
    QString RememberedUserID;
    QString ServerName;
    QString DatabaseName;
    bool AdminSwitch = false;
    bool InternalMode = false;
    bool PracticalCourseMode = false;
    bool ContactDataChanged = false;
    Quorvel::TUser CurrentUser;
    QString OriginalEMail;
    QString OriginalPhone;
    static int CheckUserCalls;

    // Settings file.
    Quorvel::TIniFile &Settings() { return settings_; }
    void ReadLocalSettings();
    void WriteUserSettings();
    void WriteServerSettings(const QString &server, const QString &database);
    QString ReadServerName();
    QString ReadDatabaseName();
    void ShowServerSettings();
    void ShowServerSettingsAndApply();
    void ForgetRememberMe1Click();
    void SavePlacement();
    void RestorePlacement();

    // Start-up and user.
    void FormShow();
    void SetupDataAndMode();
    void CheckUser(const QString &name, const QString &nameID, bool &valid);
    void ShowUserData();
    void ClearUserData();

    // Menu handlers.
    void mnu_ExitClick();
    void mnu_InfoClick();
    void EditContactData1Click();
    void EditDatabase1Click();
    void EditProgramVersions1Click();
    void mn_AdministrationClick();
    void SetAdministrationItemsEnabled(bool enabled);
    // Shows "Administration" (main and tray menu) exactly for AdminSwitch in
    // internal use.
    void ApplyAdministrationMenu();
    void FormMouseWheel(int wheelDelta);

    TMSTab *MSTab() const { return msTab_; }
    QTabWidget *PageControl() const;
    bool AdministrationVisible() const;

signals:
    void AdministrationVisibilityChanged(bool visible);
    void AdministrationItemsEnabledChanged(bool enabled);
    // The close sequence has run: the tray icon goes and the process ends.
    void HideTrayIconRequested();
    void ProcessEndRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int execModal(QDialog *dialog);
    bool EditServerSettings(QString &server, QString &database);
    void requireStep(bool present, const char *name) const;

    std::unique_ptr<Ui::TfrmSpecFormMain> ui;
    Quorvel::TIniFile settings_;
    TMSTab *msTab_ = nullptr;
    QWidget *nmrTab_ = nullptr;
    QWidget *chnTab_ = nullptr;
    QWidget *xpsTab_ = nullptr;
    QPointer<QWidget> startWindow_;
    QPointer<QDialog> settingsDialog_;
    QPointer<QDialog> aboutBox_;
    IMemberEditor *memberEditor_ = nullptr;
    QPointer<QWidget> mailWindow_;
    QPointer<TQuorvelLogonDlg> logonDialog_;
    QPointer<TfrmMissingInfo> contactDialog_;
    TDatabaseSteps db_;
    bool formShown_ = false;
};
