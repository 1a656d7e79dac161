// Shows the member editor or the new-coworker window on a private copy of the
// test database, filled as in use, for scripts/admin-screenshots.sh:
//   showadminwindows editor|coworker
// Runs until it is ended; SIGTERM or SIGINT end it through the event loop,
// so the windows and the database connection close in order.
#include "firebirdtestdatabase.h"
#include "messages.h"
#include "tfrmcoworker.h"
#include "tfrmdbedit.h"
#include "tgrouplookupcombo.h"
#include "tquorveldm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTableView>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace Quorvel::Admin;

namespace {

sigset_t endSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// The Firebird client installs handlers of its own for these signals that
// shut its attachments down under the running windows; blocked in every
// thread, they reach the event loop instead.
void quitOnEndSignals(QApplication &app)
{
    const sigset_t set = endSignals();
    const int fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0)
        return;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [fd, &app] {
        signalfd_siginfo info;
        while (::read(fd, &info, sizeof info) == ssize_t(sizeof info)) {
        }
        app.quit();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    const sigset_t ended = endSignals();
    ::pthread_sigmask(SIG_BLOCK, &ended, nullptr); // before any thread starts
    QApplication app(argc, argv);
    quitOnEndSignals(app);
    const QString which = app.arguments().value(1);
    FirebirdTestDatabase db;
    if (!db.Problem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.Problem()));
        return 1;
    }
    Quorvel::Messages::SetHandler([](const Quorvel::MessageRequest &r) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(r.caption), qPrintable(r.text));
        return Quorvel::MessageAnswer::Ok;
    });
    Quorvel::Db::TQuorvelDM module(db.Settings());
    module.ConnectInstitute();
    TfrmCoworker coworker;
    coworker.SetDatabaseModule(&module);
    TfrmDBEdit editor;
    editor.SetCoworkerDialog(&coworker);
    editor.OpenEditorConnection(db.Server(), db.Path());

    if (which == u"editor") {
        editor.move(0, 0);
        editor.show();
        QTableView *grid = editor.Grid();
        const int row = editor.Members().NameIDs().indexOf(QStringLiteral("ABR"));
        grid->setCurrentIndex(editor.Members().index(row, 3));
        grid->setFocus();
    } else if (which == u"coworker") {
        coworker.ServerName = db.Server();
        coworker.DatabaseName = db.Path();
        coworker.move(0, 0);
        coworker.show();
        coworker.findChild<QLineEdit *>(QStringLiteral("edVorname"))->setText(QStringLiteral("Tim"));
        coworker.findChild<QLineEdit *>(QStringLiteral("edNachname"))->setText(QStringLiteral("Becker"));
        coworker.findChild<QLineEdit *>(QStringLiteral("edEMail"))->setText(QStringLiteral("t.becker@ict.example"));
        coworker.findChild<QLineEdit *>(QStringLiteral("edPhone"))->setText(QStringLiteral("5530"));
        coworker.findChild<TGroupLookupCombo *>(QStringLiteral("cbGroupSelect"))->SetCurrentGroup(QStringLiteral("KAT"));
        coworker.findChild<QPushButton *>(QStringLiteral("btnFindNameID"))->click();
    } else {
        std::fprintf(stderr, "usage: showadminwindows editor|coworker\n");
        return 2;
    }
    return app.exec();
}
