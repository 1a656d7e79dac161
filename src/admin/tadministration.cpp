/*
 * Joins the login dialog to the login state: the dialog hands each attempt to a callback, and
 * login_ checks it and remembers a success. A click opens the dialog only when the configuration
 * allows a login. The menu items then follow login_, not the dialog's result.
 */
#include "tadministration.h"

#include "messages.h"
#include "pendingstop.h"
#include "tadminlogindlg.h"

namespace Quorvel::Admin {

TAdministration::TAdministration(Quorvel::Admin::TAdminLogin login, QWidget *dialogParent)
    : login_(std::move(login)), dialog_(std::make_unique<TAdminLoginDlg>(dialogParent))
{
    dialog_->setObjectName(QStringLiteral("JvLoginDialog2"));
    dialog_->CheckUserMethod = [this](const QString &user, const QString &password) {
        return JvLoginDialog2CheckUser(user, password);
    };
}

// Defined here because unique_ptr needs the complete TAdminLoginDlg to delete it.
TAdministration::~TAdministration() = default;

bool TAdministration::JvLoginDialog2CheckUser(const QString &user, const QString &password)
{
    return login_.CheckUser(user, password);
}

void TAdministration::mn_AdministrationClick()
{
    if (login_.LoggedIn())
        return;
    const QString problem = login_.ConfigurationProblem();
    if (!problem.isEmpty()) {
        Quorvel::Messages::Show(dialog_->windowTitle(), problem, Quorvel::MessageKind::Error);
    } else {
        dialog_->exec();
        Quorvel::PendingStop::RethrowIfSet();
    }
    if (SetItemsEnabled)
        SetItemsEnabled(login_.LoggedIn());
}

} // namespace Quorvel::Admin
