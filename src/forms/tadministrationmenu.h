#pragma once

#include <QObject>
#include <functional>

class QMenu;
class QMenuBar;

namespace Quorvel::Forms {

// The "Administration" menu of the menu bar, which asks for the
// administrator's login the first time it opens. The login's dialog does not
// run while the menu opens: the menu bar loses the focus to the dialog and
// drops the menu, so that it took a second click. The first opening closes
// the menu, runs the login once the opening is over, and opens the menu again
// when the login has enabled its items.
class TAdministrationMenu : public QObject
{
    Q_OBJECT

public:
    // `loggedIn` tells whether the items are enabled; `logIn` asks for the login.
    TAdministrationMenu(QMenuBar *bar, QMenu *menu, std::function<bool()> loggedIn, std::function<void()> logIn);

private:
    void aboutToShow();
    void logInAndOpen();

    QMenuBar *bar_;
    QMenu *menu_;
    std::function<bool()> loggedIn_;
    std::function<void()> logIn_;
    bool loginQueued_ = false;
};

} // namespace Quorvel::Forms
