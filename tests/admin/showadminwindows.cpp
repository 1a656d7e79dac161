// Shows the member editor or the new-coworker window on a private copy of the
// test database, filled as in use, for scripts/admin-screenshots.sh:
//   showadminwindows editor|coworker
// Runs until it is ended.
#include "firebirdtestdatabase.h"
#include "messages.h"
#include "tfrmcoworker.h"
#include "tfrmdbedit.h"
#include "tgrouplookupcombo.h"
#include "tquorveldm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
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
    Quorvel::TQuorvelDM module(db.Settings());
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
