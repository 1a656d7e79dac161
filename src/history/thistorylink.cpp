/*
 * Opens the history while the main window is set up, builds the keeper on the opened store and
 * adds the menu action. ShowHistory runs the history window on that same store. Without a store
 * there is no keeper and the action stays disabled.
 */
#include "thistorylink.h"

#include "messages.h"
#include "thistorykeeper.h"
#include "thistorystart.h"
#include "thistorywindow.h"

#include <QAction>
#include <QMenuBar>

using namespace Quorvel::History;

THistoryLink::THistoryLink(QWidget *window, Quorvel::TIniFile &settings, QMenuBar *menuBar)
    : window_(window), settings_(settings)
{
    THistoryStart start = THistoryStart::Open(settings_);
    store_ = std::move(start.Store);
    if (!start.Message.isEmpty())
        Quorvel::Messages::Show(QStringLiteral("Warning"), start.Message, Quorvel::MessageKind::Warning);
    if (store_)
        keeper_ = std::make_unique<THistoryKeeper>(*store_, settings_);

    auto *action = new QAction(tr("&History..."), window);
    action->setObjectName(QStringLiteral("mnu_History"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    action->setEnabled(store_ != nullptr);
    QAction *info = window->findChild<QAction *>(QStringLiteral("mnu_Info"));
    // findChild also finds an action deeper in the window, so the bar itself is asked; a null
    // position appends at the end.
    menuBar->insertAction(info && menuBar->actions().contains(info) ? info : nullptr, action);
    connect(action, &QAction::triggered, this, &THistoryLink::ShowHistory);
}

THistoryLink::~THistoryLink() = default;

void THistoryLink::ShowHistory()
{
    if (!store_)
        return;
    THistoryWindow history(*store_, settings_, window_);
    // The mail check runs anew at each opening.
    if (resender_)
        history.SetResender(resender_, mailCheck_ ? mailCheck_() : QString());
    history.exec();
}
