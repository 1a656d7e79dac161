#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QDialog;
class QTabWidget;
class THistoryLink;
namespace Quorvel::Db {
class IQuorvelDatabase;
struct TCatalogueLists;
}
namespace Quorvel::Logon {
class TLogonSession;
class TfrmMissingInfo;
struct TUserContext;
}
namespace Quorvel {
class TLocalSettings;
}
namespace Quorvel::Mail {
class IFormSender;
}
namespace Ui {
class TfrmSpecFormMain;
}

namespace Quorvel::Forms {

class TCHNTab;
class TFormIssuingService;
class TMSTab;
class TXPSTab;

// The main window: user data on top, one tab page per analysis below. It
// composes the tabs, the menus and the dialogs; the run's context, the
// settings file and the logon session are handed in, and the start-up runs
// when the window is first shown. Menu items whose work lies outside the
// window are requested by signals.
class TfrmSpecFormMain : public QMainWindow
{
    Q_OBJECT

public:
    TfrmSpecFormMain(Logon::TUserContext &context, Quorvel::TLocalSettings &settings, Logon::TLogonSession &session,
                     QWidget *parent = nullptr);
    ~TfrmSpecFormMain() override;

    // Runs when the window is shown for the first time.
    void SetStartup(std::function<void()> formShow);
    void SetAboutBox(QDialog *dialog);
    // Sends the issued forms; the window does not close while it is busy.
    void SetMailWindow(Quorvel::Mail::IFormSender *sender);
    void SetContactDialog(Logon::TfrmMissingInfo *dialog);
    void SetDatabase(Db::IQuorvelDatabase *database);
    // Compares every parameter with "admin" (exact case).
    void SetCommandLine(const QStringList &arguments);
    void SetAdminSwitch(bool on);

    const Logon::TUserContext &Context() const { return context_; }
    // The start-up has run: the user works with the window.
    bool InUse() const { return inUse_; }

    // The start-up's steps that show on the window.
    void ShowDataAndMode(const Db::TCatalogueLists &catalogues);
    void ShowFirstTab();
    void ApplySampleReturnRule();
    void ShowUserData();
    void ClearUserData();
    void SavePlacement();
    void RestorePlacement();

    // Menu handlers.
    void mnu_ExitClick();
    void mnu_InfoClick();
    void EditContactData1Click();
    void EditDatabase1Click();
    void EditProgramVersions1Click();
    void mn_AdministrationClick();
    void SetAdministrationItemsEnabled(bool enabled);
    // Shows "Administration" (main and tray menu) exactly for the "admin"
    // switch in internal use.
    void ApplyAdministrationMenu();
    bool AdministrationVisible() const;
    void FormMouseWheel(int wheelDelta);

    TMSTab *MSTab() const { return msTab_; }
    TCHNTab *CHNTab() const { return chnTab_; }
    TXPSTab *XPSTab() const { return xpsTab_; }
    TFormIssuingService &IssuingService() { return *issuing_; }
    QTabWidget *PageControl() const;

signals:
    void AdministrationVisibilityChanged(bool visible);
    void AdministrationItemsEnabledChanged(bool enabled);
    void AdministrationRequested();
    void EditDatabaseRequested();
    void EditProgramVersionsRequested();
    void ServerSettingsRequested();
    // The close sequence has run: the tray icon goes and the process ends.
    void HideTrayIconRequested();
    void ProcessEndRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createTabs();
    void connectMenus();
    void showContactData();
    int execModal(QDialog *dialog);

    std::unique_ptr<Ui::TfrmSpecFormMain> ui;
    Logon::TUserContext &context_;
    Quorvel::TLocalSettings &settings_;
    Logon::TLogonSession &session_;
    std::function<void()> startup_;
    TMSTab *msTab_ = nullptr;
    TCHNTab *chnTab_ = nullptr;
    TXPSTab *xpsTab_ = nullptr;
    std::unique_ptr<TFormIssuingService> issuing_;
    std::unique_ptr<THistoryLink> history_; // after issuing_: it goes first
    QPointer<QDialog> aboutBox_;
    Quorvel::Mail::IFormSender *mailWindow_ = nullptr;
    QPointer<Logon::TfrmMissingInfo> contactDialog_;
    Db::IQuorvelDatabase *database_ = nullptr;
    bool adminSwitch_ = false;
    bool shown_ = false;
    bool inUse_ = false;
};

} // namespace Quorvel::Forms
