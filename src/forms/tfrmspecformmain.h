#pragma once

#include "tinifile.h"
#include "tusercontext.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QDialog;
class QTabWidget;
class IMemberEditor;
class IQuorvelDatabase;
class TCHNTab;
class TFormIssuingService;
class THistoryLink;
class TMSTab;
class TXPSTab;
class TQuorvelLogonDlg;
class TfrmMissingInfo;

namespace Ui {
class TfrmSpecFormMain;
}

// The main window: user data on top, one tab page per analysis below. It is
// the frame that composes the tabs, hands them the user context and the
// issuing service, and runs the start-up steps when it is shown and the close
// sequence.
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
    // Its "Busy" property refuses the close; a mail window of the mail layer
    // also sends the issued forms.
    void SetMailWindow(QWidget *window);
    void SetLogonDialog(TQuorvelLogonDlg *dialog);
    void SetContactDialog(TfrmMissingInfo *dialog);
    void SetDatabase(IQuorvelDatabase *database);
    // Compares every parameter with "admin" (exact case).
    void SetCommandLine(const QStringList &arguments);

    // Supplied by the administration and version-check parts.
    std::function<void()> AdministrationHandler;
    std::function<void()> EditProgramVersionsHandler;

    // What the tabs share: the user, the mode flags and the folders.
    TUserContext &Context() { return context_; }
    const TUserContext &Context() const { return context_; }

    // The window's own settings state.
    QString DefaultServerName;
    QString DefaultDatabaseName;
    bool RememberUser = false;
    QString RememberedUserName;
    QString RememberedUserID;
    QString ServerName;
    QString DatabaseName;
    bool AdminSwitch = false;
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
    TCHNTab *CHNTab() const { return chnTab_; }
    TXPSTab *XPSTab() const { return xpsTab_; }
    TFormIssuingService &IssuingService() { return *issuing_; }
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
    IQuorvelDatabase &database() const;
    QRect fittedToScreen(const QRect &wanted) const;

    std::unique_ptr<Ui::TfrmSpecFormMain> ui;
    Quorvel::TIniFile settings_;
    TUserContext context_;
    TMSTab *msTab_ = nullptr;
    QWidget *nmrTab_ = nullptr;
    TCHNTab *chnTab_ = nullptr;
    TXPSTab *xpsTab_ = nullptr;
    std::unique_ptr<TFormIssuingService> issuing_;
    std::unique_ptr<THistoryLink> history_; // after issuing_: it goes first
    QPointer<QWidget> startWindow_;
    QPointer<QDialog> settingsDialog_;
    QPointer<QDialog> aboutBox_;
    IMemberEditor *memberEditor_ = nullptr;
    QPointer<QWidget> mailWindow_;
    QPointer<TQuorvelLogonDlg> logonDialog_;
    QPointer<TfrmMissingInfo> contactDialog_;
    IQuorvelDatabase *database_ = nullptr;
    bool formShown_ = false;
};
