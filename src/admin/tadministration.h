#pragma once

#include "tadminlogin.h"

#include <functional>
#include <memory>

class QWidget;

namespace Quorvel::Admin {

class TAdminLoginDlg;

// The "Administration" menu's login: the first successful administrator
// login of the run enables "Edit MS Database" and "Edit Program Versions";
// later clicks ask nothing.
class TAdministration
{
public:
    explicit TAdministration(Quorvel::Admin::TAdminLogin login, QWidget *dialogParent = nullptr);
    ~TAdministration();

    // Enables or disables the two menu items (main window and tray menu).
    std::function<void(bool enabled)> SetItemsEnabled;

    void mn_AdministrationClick();
    bool JvLoginDialog2CheckUser(const QString &user, const QString &password);
    bool LoggedIn() const { return login_.LoggedIn(); }
    TAdminLoginDlg *JvLoginDialog2() const { return dialog_.get(); }

private:
    Quorvel::Admin::TAdminLogin login_;
    std::unique_ptr<TAdminLoginDlg> dialog_;
};

} // namespace Quorvel::Admin
