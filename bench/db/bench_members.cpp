// Growth of the member steps' cost with the institute's members, on the
// local Firebird server of the test fixture. For each size (active members
// : former members) the benchmark fills a private copy of the fixture's
// database and times, as the median of several runs:
//   - connecting with the catalogue lists, as the main window does;
//   - the logon lookup of a member (NameID and surname);
//   - proposing a NameID for a new coworker ("Find Name ID": the candidates
//     tried until a free one; the data are made so that at every size the
//     first five are taken and the sixth is free);
//   - opening the member editor until its grid is shown, and sorting its
//     grid by another column;
// and beside the database steps the same statements run directly with
// isql-fb (a process: its own connect included), and the single indexed
// statement that answers the question.
// Prints a table with the ratio of the largest size to the smallest.
//
// Run from the build folder after `ctest -R firebird_setup`, as root, with
// QUORVEL_SITE_CONFIG=firebird/site.ini and QUORVEL_FIREBIRD_FIXTURE=firebird/fixture.ini.
// usage: bench_members [--runs N] [--sizes 1000:10000,10000:100000] [--sql SCRIPT]
// SCRIPT is run by the database's administrator after the members are in
// (say an index to try).
#include "benchtiming.h"
#include "firebirdtestdatabase.h"
#include "messages.h"
#include "tfrmdbedit.h"
#include "tnameid.h"
#include "tquorveldm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableView>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Quorvel;
using namespace Quorvel::Admin;
using namespace Quorvel::Db;
using Quorvel::Admin::TNameID;

namespace {

const QString GivenName = QStringLiteral("Anna");
const QString Surname = QStringLiteral("Berg");
const QString FreeNameID = QStringLiteral("7BE"); // the sixth candidate for Anna Berg

// NameIDs: a digit (9 to 1, the fastest running) and two letters, then a
// letter and two characters when the digit ones are used up (the institute
// database only asks the NameID to be unique). The seed's members stay.
QString memberFill(int active, int former)
{
    return QStringLiteral(R"(EXECUTE BLOCK AS
DECLARE i INTEGER = 0; DECLARE n INTEGER = 0; DECLARE j INTEGER; DECLARE k VARCHAR(3);
DECLARE letters CHAR(26) = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
DECLARE chars CHAR(36) = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ';
BEGIN
  WHILE (n < %1) DO BEGIN
    IF (i < 6084) THEN
      k = SUBSTRING('987654321' FROM 1 + MOD(i, 9) FOR 1) || SUBSTRING(letters FROM 1 + i / 9 / 26 FOR 1)
          || SUBSTRING(letters FROM 1 + MOD(i / 9, 26) FOR 1);
    ELSE BEGIN
      j = i - 6084;
      k = SUBSTRING(letters FROM 1 + j / 1296 FOR 1) || SUBSTRING(chars FROM 1 + MOD(j / 36, 36) FOR 1)
          || SUBSTRING(chars FROM 1 + MOD(j, 36) FOR 1);
    END
    i = i + 1;
    IF (k <> '%3' AND NOT EXISTS(SELECT 1 FROM "ACTUALMEMBERS" WHERE UPPER("KURZ") = :k)) THEN BEGIN
      INSERT INTO "ACTUALMEMBERS" ("GROUP", "KURZ", "NAME", "SURNAME", "EMAIL", "PHONE", "LOCKED", "AKTUAL", "ENTRYDATE")
        VALUES (SUBSTRING('BECHOFWALANA' FROM 1 + 3 * MOD(:n, 4) FOR 3), :k, 'Given' || :n, 'SURNAME' || :n,
                'member' || :n || '@zal.example', '4' || MOD(:n, 1000), 0, '20260101', TIMESTAMP '2020-01-01 00:00:00');
      n = n + 1;
    END
  END
  n = 0;
  WHILE (n < %2) DO BEGIN
    INSERT INTO "FORMERMEMBERS" ("ID", "GROUP", "KURZ", "NAME", "SURNAME", "EMAIL", "ENTRYDATE", "QUITTINGDATE")
      VALUES (1000000 + :n, 'OLD', SUBSTRING('987654321' FROM 1 + MOD(:n, 9) FOR 1) || 'ZZ', 'Given' || :n,
              'FORMER' || :n, 'former' || :n || '@zal.example', TIMESTAMP '1990-01-01 00:00:00', TIMESTAMP '2000-01-01 00:00:00');
    n = n + 1;
  END
END)")
        .arg(active)
        .arg(former)
        .arg(FreeNameID);
}

using Bench::median;
using Bench::timedMs;

// The statements of a step as a script of isql-fb, run as the program's
// account, its output thrown away.
class Isql
{
public:
    Isql(const FirebirdTestDatabase &db) : db_(db), settings_(db.Settings()) {}

    double RunMs(const QStringList &statements) const
    {
        QTemporaryFile script;
        if (!script.open())
            qFatal("cannot write an isql script");
        script.write((statements.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8());
        script.flush();
        QProcess isql;
        isql.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                                               QStringLiteral("UTF8"), QStringLiteral("-user"), settings_.User,
                                               QStringLiteral("-password"), settings_.Password, QStringLiteral("-i"),
                                               script.fileName(), db_.Server() + u':' + db_.Path()});
        if (!isql.waitForFinished(600000) || isql.exitCode() != 0)
            qFatal("isql-fb failed: %s", isql.readAllStandardError().constData());
        return double(timer.nsecsElapsed()) / 1e6;
    }

private:
    const FirebirdTestDatabase &db_;
    TDatabaseSettings settings_;
};

// What the connect opens (the seven queries) and what the catalogue loaders read.
const QStringList ConnectStatements{
    QStringLiteral("select * from Groups"), QStringLiteral("select * from Groups"),
    QStringLiteral("select * from \"ACTUALMEMBERS\""),
    QStringLiteral("select * from GROUPS, ACTUALMEMBERS where \"GROUPS\".\"GROUP\" = \"ACTUALMEMBERS\".\"GROUP\" "
                   "order by \"GROUPS\".\"GROUP\", \"ACTUALMEMBERS\".\"SURNAME\""),
    QStringLiteral("select * from Inst"),
    QStringLiteral("select * from Groups where \"GROUPS\".\"ACTIVE\" = 1 order by \"GROUPS\".\"FULLTEXT\" ASC"),
    QStringLiteral("select first 1 * from \"FORMERMEMBERS\"")};
const QStringList CatalogueStatements{
    QStringLiteral("select * from \"TOXICITY\" order by TOX"), QStringLiteral("select * from \"PROPERTIES\" order by PROPERTY"),
    QStringLiteral("select * from \"PROPERTIES_CHN\" order by PROPERTY"),
    QStringLiteral("select * from \"PROPERTIES_XPS\" order by PROPERTY"),
    QStringLiteral("select * from \"XPS_EXPORTS\" order by EXPORTS"),
    QStringLiteral("select * from \"PURIFICATION\" order by METHOD"),
    QStringLiteral("select * from \"XPS_ADDEXPERIMENTS\" order by METHOD"),
    QStringLiteral("select * from \"MS_SOLVENTS\" order by SOLVENT"),
    QStringLiteral("select * from \"MS_REQUEST2\" order by REQUEST"),
    QStringLiteral("select * from \"MS_METHOD\" order by METHOD"),
    QStringLiteral("select * from \"MS_SEPARATION\" order by SEPARATION")};

// As the administrator of the fixture's server, through its own isql session.
void runAsAdministrator(const FirebirdTestDatabase &db, const QString &script)
{
    const QString problem = db.RunScriptAsAdministrator(script, 600000);
    if (!problem.isEmpty())
        qFatal("%s: %s", qPrintable(script), qPrintable(problem));
}

struct Row {
    QString step;
    QList<double> ms; // one per size
};

struct Sizes {
    int active;
    int former;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Messages::SetHandler([](const MessageRequest &request) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(request.caption), qPrintable(request.text));
        return MessageAnswer::Ok;
    });
    const QStringList args = app.arguments().mid(1);
    int runs = 5;
    QList<Sizes> sizes{{1000, 10000}, {10000, 100000}};
    QString sql;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args.at(i) == u"--runs")
            runs = args.at(i + 1).toInt();
        else if (args.at(i) == u"--sql")
            sql = args.at(i + 1);
        else if (args.at(i) == u"--sizes") {
            sizes.clear();
            for (const QString &size : args.at(i + 1).split(u','))
                sizes.append({size.section(u':', 0, 0).toInt(), size.section(u':', 1, 1).toInt()});
        }
    }

    QList<Row> rows{{QStringLiteral("connect with the catalogue lists"), {}},
                    {QStringLiteral("  isql-fb: the same statements"), {}},
                    {QStringLiteral("logon lookup (NameID and surname)"), {}},
                    {QStringLiteral("  isql-fb: the same statements"), {}},
                    {QStringLiteral("  isql-fb: one indexed lookup"), {}},
                    {QStringLiteral("propose a NameID (6 candidates tried)"), {}},
                    {QStringLiteral("  isql-fb: the same statements"), {}},
                    {QStringLiteral("  isql-fb: one indexed lookup per candidate"), {}},
                    {QStringLiteral("member editor until its grid is shown"), {}},
                    {QStringLiteral("member editor: sort by given name"), {}},
                    {QStringLiteral("  isql-fb: connect only (select from rdb$database)"), {}}};
    for (const Sizes &size : sizes) {
        FirebirdTestDatabase db;
        if (!db.Problem().isEmpty()) {
            std::fprintf(stderr, "bench_members: %s\n", qPrintable(db.Problem()));
            return 1;
        }
        db.Exec(memberFill(size.active, size.former));
        if (!sql.isEmpty())
            runAsAdministrator(db, sql);
        const QString nameID = db.Scalar(QStringLiteral("SELECT MAX(\"KURZ\") FROM \"ACTUALMEMBERS\" WHERE \"KURZ\" STARTING WITH '5'")).toString();
        const QString surname = db.Scalar(QStringLiteral("SELECT \"SURNAME\" FROM \"ACTUALMEMBERS\" WHERE \"KURZ\" = '%1'").arg(nameID)).toString();
        std::fprintf(stderr, "%d active (%d in the table), %d former members; looking up %s %s\n", size.active,
                     db.Scalar(QStringLiteral("SELECT COUNT(*) FROM \"ACTUALMEMBERS\"")).toInt(), size.former,
                     qPrintable(nameID), qPrintable(surname));
        const Isql isql(db);
        const QStringList candidates = TNameID::Candidates(GivenName, Surname);
        QStringList reloads, lookups;
        for (const QString &candidate : candidates) {
            reloads << QStringLiteral("select * from \"ACTUALMEMBERS\" order by SURNAME");
            lookups << QStringLiteral("select 1 from \"ACTUALMEMBERS\" where upper(\"KURZ\") = '%1'").arg(candidate);
            if (candidate == FreeNameID)
                break;
        }
        const QString indexedLookup = QStringLiteral("select * from \"ACTUALMEMBERS\" where upper(\"KURZ\") = '%1'").arg(nameID);

        QList<double> ms[11];
        for (int run = 0; run < runs; ++run) {
            TQuorvelDM dm(db.Settings());
            ms[0] << timedMs([&] {
                if (!dm.ConnectInstitute())
                    qFatal("connect failed");
                dm.LoadCatalogues();
            });
            ms[1] << isql.RunMs(ConnectStatements + CatalogueStatements);
            ms[2] << timedMs([&] {
                if (dm.FindMember(nameID, surname).ID < 0)
                    qFatal("member %s not found", qPrintable(nameID));
            });
            ms[3] << isql.RunMs(ConnectStatements);
            ms[4] << isql.RunMs({indexedLookup});
            QString proposed;
            ms[5] << timedMs([&] {
                for (const QString &candidate : candidates)
                    if (dm.IsNameIDFree(candidate)) {
                        proposed = candidate;
                        break;
                    }
            });
            if (proposed != FreeNameID)
                qFatal("proposed %s, not %s", qPrintable(proposed), qPrintable(FreeNameID));
            ms[6] << isql.RunMs(reloads);
            ms[7] << isql.RunMs(lookups);
            std::unique_ptr<TfrmDBEdit> editor;
            ms[8] << timedMs([&] {
                editor = std::make_unique<TfrmDBEdit>();
                editor->OpenEditorConnection(db.Server(), db.Path());
                editor->show();
                QCoreApplication::processEvents();
            });
            if (editor->Grid()->model()->rowCount() < size.active)
                qFatal("the editor shows %d members", editor->Grid()->model()->rowCount());
            ms[9] << timedMs([&] {
                editor->JvDBGrid1TitleClick(Admin::TMemberTable::ColumnOf(QStringLiteral("NAME")));
                QCoreApplication::processEvents();
            });
            editor->Members().Cancel();
            editor->hide();
            ms[10] << isql.RunMs({QStringLiteral("select 1 from rdb$database")});
        }
        for (int i = 0; i < rows.size(); ++i)
            rows[i].ms << median(ms[i]);
    }

    std::printf("| step (median of %d, ms) |", runs);
    for (const Sizes &size : sizes)
        std::printf(" %s active, %s former |", qPrintable(QLocale(QLocale::English).toString(size.active)),
                    qPrintable(QLocale(QLocale::English).toString(size.former)));
    std::printf(" ratio largest/smallest |\n|---|");
    for (int i = 0; i <= sizes.size(); ++i)
        std::printf("---:|");
    std::printf("\n");
    for (const Row &row : rows) {
        std::printf("| %s |", qPrintable(row.step));
        for (double ms : row.ms)
            std::printf(" %.1f |", ms);
        std::printf(" %.1f× |\n", row.ms.first() > 0 ? row.ms.last() / row.ms.first() : 0.0);
    }
    return 0;
}
