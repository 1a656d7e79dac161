/*
 * Puts a login before the opening of a menu: an opening while not logged in queues the login,
 * which runs from the event loop and reopens the menu on success.
 */
#include "tadministrationmenu.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace Quorvel::Forms {

TAdministrationMenu::TAdministrationMenu(QMenuBar *bar, QMenu *menu, std::function<bool()> loggedIn,
                                         std::function<void()> logIn)
    : QObject(menu), bar_(bar), menu_(menu), loggedIn_(std::move(loggedIn)), logIn_(std::move(logIn))
{
    connect(menu_, &QMenu::aboutToShow, this, &TAdministrationMenu::aboutToShow);
}

void TAdministrationMenu::aboutToShow()
{
    if (loggedIn_() || loginQueued_)
        return;
    loginQueued_ = true;
    QTimer::singleShot(0, this, &TAdministrationMenu::logInAndOpen);
}

void TAdministrationMenu::logInAndOpen()
{
    // Cleared first, so that after a failed login the next opening asks again.
    loginQueued_ = false;
    menu_->hide();
    logIn_();
    if (loggedIn_())
        bar_->setActiveAction(menu_->menuAction());
}

} // namespace Quorvel::Forms
