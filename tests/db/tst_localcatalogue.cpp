// The catalogue seed is one source for the institute database and the
// external users' SQLite database: the same loaders run on an SQLite file
// built from it and on the embedded-engine demo database, and give the same
// lists.
#include "databaseerror.h"
#include "tlocaldatabaseexport.h"
#include "tquorveldm.h"
#include "tfirebirdscript.h"
#include "tsqlscript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quorvel;
using namespace Quorvel::Db;

namespace {

// Holds copies of the lists, not references into a TQuorvelDM. The module keeps one list per
// catalogue and refills it on the next load, so the copies let a result outlive its module and be
// compared with the lists of another database.
struct Catalogues {
    QStringList toxicity, properties, propertiesCHN, propertiesXPS, xpsExports, purification;
    QList<TXPSAddExperiment> xpsAddExperiments;
    QList<TMSSolvent> solvents;
    QList<TMSRequest> requests;
    QList<TMSMethod> methods;
    QList<TMSSeparation> separations;
    QList<TParameter> organisation;
};

// Needs a module whose database is already open. Each assignment copies the list a loader returns;
// a DatabaseError from a loader passes through to the calling test.
Catalogues loadAll(TQuorvelDM &dm)
{
    Catalogues c;
    c.purification = dm.LoadPurification();
    c.toxicity = dm.LoadToxicity();
    c.properties = dm.LoadProperties();
    c.propertiesXPS = dm.LoadPropertiesXPS();
    c.xpsExports = dm.LoadXPSExports();
    c.propertiesCHN = dm.LoadPropertiesCHN();
    c.methods = dm.LoadMSMethods();
    c.requests = dm.LoadMSRequests();
    c.separations = dm.LoadMSSeparations();
    c.solvents = dm.LoadMSSolvents();
    c.xpsAddExperiments = dm.LoadXPSAddExperiments();
    c.organisation = dm.LoadOrganisation();
    return c;
}

// The build has to set QUORVEL_SOURCE_DIR for the test run. Without it the variable reads as empty
// and the path becomes "/data/db/catalogue.sql" at the root of the file system.
QString seedFile()
{
    return qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/data/db/catalogue.sql");
}

// SQLite has no accounts, so the user name is emptied; the other settings keep their defaults. The
// file itself is named later, in OpenLocalDatabaseFile.
TDatabaseSettings localSettings()
{
    TDatabaseSettings settings;
    settings.User.clear();
    return settings;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and this order matters.
// initTestCase builds the SQLite file, loadersRunOnSQLite fills fromSQLite_, and several later
// slots compare against that. A later slot started on its own by name finds fromSQLite_ empty, so
// keep loadersRunOnSQLite ahead of the others.
class TestLocalCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadersRunOnSQLite();
    void sqlite3ShellAcceptsTheSeed();
    void embeddedDemoDatabaseGivesTheSameLists();
    void cliListsTheLocalFile();
    void builtLocalDatabaseWithholdsTheMailAccount();
    void missingFileIsNotOpened();
    void missingTableRaises();
    void scriptSplitting_data();
    void scriptSplitting();

private:
    // Holds the SQLite files these tests create and removes them when the test object is
    // destroyed. The database the build placed beside the programs lies elsewhere and is only
    // read.
    QTemporaryDir dir_;
    QString sqlitePath_;
    Catalogues fromSQLite_;
};

// A failed check here makes Qt Test skip the remaining slots, which is right because they need the
// file built from the seed.
void TestLocalCatalogue::initTestCase()
{
    QVERIFY(dir_.isValid());
    sqlitePath_ = dir_.filePath(QStringLiteral("QuorvelMS.s3db"));
    {
        // The handle lives in its own block so that it is gone before removeDatabase is called. Qt
        // warns that a connection is still in use, and leaves its queries unusable, if a
        // QSqlDatabase copy outlives the removal.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("build"));
        db.setDatabaseName(sqlitePath_);
        QVERIFY(db.open());
        TSqlScript::RunFile(db, seedFile());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("build"));
}

void TestLocalCatalogue::loadersRunOnSQLite()
{
    TQuorvelDM dm(localSettings());
    QVERIFY(dm.OpenLocalDatabaseFile(sqlitePath_));
    QVERIFY(dm.Connected());
    // Opening a local file makes the module connected without opening the group query: the file
    // carries catalogues, not the institute's members.
    QVERIFY(!dm.FDQueryGroup().Active());
    fromSQLite_ = loadAll(dm);
    // The counts and positions below are those of the seed file. Adding, removing or renaming a
    // seed row that they touch means changing them here too.
    QCOMPARE(fromSQLite_.requests.size(), 4);
    QCOMPARE(fromSQLite_.requests.at(0).Request, QStringLiteral("Accurate Mass for Publication"));
    QCOMPARE(fromSQLite_.requests.at(1).Request, QStringLiteral("Mass (nominal)"));
    QCOMPARE(fromSQLite_.requests.at(2).Request, QStringLiteral("Structural Information (MS/MS)"));
    // The fourth request has no comment. QCOMPARE treats a null and an empty QString as equal, so
    // this holds for either.
    QCOMPARE(fromSQLite_.requests.at(3).ReqComment, QString());
    QVERIFY(fromSQLite_.separations.first().Separation.startsWith(QStringLiteral("GC")));
    QCOMPARE(fromSQLite_.separations.last().Hint, QString());
    const TMSSolvent dmso{QStringLiteral("Dimethyl sulfoxide"), QStringLiteral("DMSO"), 0};
    QVERIFY(fromSQLite_.solvents.contains(dmso));
    QCOMPARE(fromSQLite_.solvents.size(), 12);
    QCOMPARE(fromSQLite_.toxicity.size(), 10);
    QCOMPARE(fromSQLite_.organisation.first(), (TParameter{QStringLiteral("SendMail_MS"), QStringLiteral("false")}));
    const auto methanol = std::find_if(fromSQLite_.solvents.cbegin(), fromSQLite_.solvents.cend(),
                                       [](const TMSSolvent &s) { return s.Solvent == u"Methanol"; });
    // Has to come before the next line, which would otherwise dereference the end iterator if the
    // solvent were gone.
    QVERIFY(methanol != fromSQLite_.solvents.cend());
    QCOMPARE(methanol->Applicable, 1);
    // Non-ASCII text survives.
    bool degree = false;
    // One hint with a degree sign is enough. If the seed were read in the wrong encoding, the two
    // UTF-8 bytes of the sign would turn into other characters and no hint would match.
    for (const TMSSeparation &s : fromSQLite_.separations)
        degree |= s.Hint.contains(QString::fromUtf8("°C"));
    QVERIFY(degree);
}

// Checks that the seed is plain SQL which SQLite's own shell can run without TSqlScript. The
// resulting file is then read through the module and must give the same solvents and parameters as
// the file built in initTestCase.
void TestLocalCatalogue::sqlite3ShellAcceptsTheSeed()
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        QSKIP("the sqlite3 shell is not installed");
    QProcess process;
    process.setStandardInputFile(seedFile());
    // With -bail the shell stops at the first failing statement instead of carrying on, so an
    // error shows in the exit code.
    process.start(shell, {QStringLiteral("-bail"), dir_.filePath(QStringLiteral("shell.s3db"))});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(process.readAllStandardError().isEmpty(), "sqlite3 reported errors");
    TQuorvelDM dm(localSettings());
    QVERIFY(dm.OpenLocalDatabaseFile(dir_.filePath(QStringLiteral("shell.s3db"))));
    QCOMPARE(dm.LoadMSSolvents(), fromSQLite_.solvents);
    QCOMPARE(dm.LoadOrganisation(), fromSQLite_.organisation);
}

void TestLocalCatalogue::embeddedDemoDatabaseGivesTheSameLists()
{
    // If the variable is unset the path is empty, QFile::exists returns false and the test fails
    // rather than being skipped.
    const QString demo = qEnvironmentVariable("QUORVEL_EMBEDDED_DEMO_DB");
    QVERIFY2(QFile::exists(demo), qPrintable(demo));
    TDatabaseSettings settings;
    settings.Server.clear(); // the embedded engine: no server
    settings.Database = demo;
    settings.User = QStringLiteral("QUORVEL");
    TQuorvelDM dm(settings);
    QVERIFY(dm.ConnectInstitute());
    const Catalogues fromFirebird = loadAll(dm);
    // QList equality includes the order, so these comparisons also catch the two engines sorting
    // the same rows differently.
    QCOMPARE(fromFirebird.toxicity, fromSQLite_.toxicity);
    QCOMPARE(fromFirebird.properties, fromSQLite_.properties);
    QCOMPARE(fromFirebird.propertiesCHN, fromSQLite_.propertiesCHN);
    QCOMPARE(fromFirebird.propertiesXPS, fromSQLite_.propertiesXPS);
    QCOMPARE(fromFirebird.xpsExports, fromSQLite_.xpsExports);
    QCOMPARE(fromFirebird.purification, fromSQLite_.purification);
    QCOMPARE(fromFirebird.xpsAddExperiments, fromSQLite_.xpsAddExperiments);
    QCOMPARE(fromFirebird.solvents, fromSQLite_.solvents);
    QCOMPARE(fromFirebird.requests, fromSQLite_.requests);
    QCOMPARE(fromFirebird.methods, fromSQLite_.methods);
    QCOMPARE(fromFirebird.separations, fromSQLite_.separations);
    QCOMPARE(fromFirebird.organisation, fromSQLite_.organisation);
    // The demo file has the members too.
    QCOMPARE(dm.FindMember(QStringLiteral("abr"), QStringLiteral(" brandt ")).ID, 2);
}

void TestLocalCatalogue::cliListsTheLocalFile()
{
    const QString cli = QDir(qEnvironmentVariable("QUORVEL_BIN_DIR")).filePath(QStringLiteral("quorvel-cli"));
    QProcess process;
    process.start(cli, {QStringLiteral("catalogues"), QStringLiteral("--local"), sqlitePath_, QStringLiteral("--json")});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    // Output that is not valid JSON gives an empty object here, so the size comparisons below fail
    // instead of passing by accident.
    const QJsonObject all = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    QCOMPARE(all.value(QStringLiteral("MS_REQUEST2")).toArray().size(), fromSQLite_.requests.size());
    QCOMPARE(all.value(QStringLiteral("MS_SEPARATION")).toArray().first().toObject().value(QStringLiteral("SEPARATION")).toString(),
             fromSQLite_.separations.first().Separation);
    QCOMPARE(all.value(QStringLiteral("TOXICITY")).toArray().size(), fromSQLite_.toxicity.size());
    // Parameter values can be secrets: only names are listed.
    const QJsonArray organisation = all.value(QStringLiteral("ORGANISATION")).toArray();
    QVERIFY(organisation.contains(QStringLiteral("SendMail_MS_Pass")));
    // contains on a QJsonArray compares whole elements, so this rules out an entry that is exactly
    // this value.
    QVERIFY(!organisation.contains(QStringLiteral("ms-forms")));

    QProcess missing;
    // A local file that does not exist must end the program with exit code 1.
    missing.start(cli, {QStringLiteral("catalogues"), QStringLiteral("--local"), dir_.filePath(QStringLiteral("none.s3db"))});
    QVERIFY(missing.waitForFinished(30000));
    QCOMPARE(missing.exitCode(), 1);
}

// The file the build places beside the programs (and the package ships)
// leaves the institute like an exported one: same lists, no mail account.
void TestLocalCatalogue::builtLocalDatabaseWithholdsTheMailAccount()
{
    const QString built = QDir(qEnvironmentVariable("QUORVEL_BIN_DIR")).filePath(QStringLiteral("QuorvelMS.s3db"));
    QVERIFY2(QFile::exists(built), qPrintable(built));
    TQuorvelDM dm(localSettings());
    QVERIFY(dm.OpenLocalDatabaseFile(built));
    const Catalogues shipped = loadAll(dm);
    QList<TParameter> expected;
    // Keeps the seed's order, because the comparison below depends on it. The same
    // IsWithheldParameter decides here what the export leaves out.
    for (const TParameter &p : fromSQLite_.organisation)
        if (!TLocalDatabaseExport::IsWithheldParameter(p.Name))
            expected << p;
    QVERIFY(expected.size() < fromSQLite_.organisation.size()); // the seed has a mail account to withhold
    QCOMPARE(shipped.organisation, expected);
    QCOMPARE(shipped.requests, fromSQLite_.requests);
    QCOMPARE(shipped.solvents, fromSQLite_.solvents);

    // Read with the sqlite3 shell as well: no parameter name ends in _Login
    // or _Pass in any letter case, and no value of the seed's account.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        QSKIP("the sqlite3 shell is not installed");
    QProcess process;
    // With -readonly the shell cannot alter the built file. Joining name and value with '=' lets
    // the checks below recognise the end of a name: a row SendMail_MS_Login would print as
    // "SendMail_MS_Login=..." and match "_login=".
    process.start(shell, {QStringLiteral("-readonly"), built,
                          QStringLiteral("SELECT \"PARAMETER_NAME\" || '=' || \"PARAMETER\" FROM \"ORGANISATION\";")});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const QString all = QString::fromUtf8(process.readAllStandardOutput());
    // Shows that the query returned rows; on empty output the three negative checks after it would
    // pass without proving anything.
    QVERIFY(all.contains(QStringLiteral("SendMail_MS=false")));
    QVERIFY(!all.contains(QStringLiteral("_login="), Qt::CaseInsensitive));
    QVERIFY(!all.contains(QStringLiteral("_pass="), Qt::CaseInsensitive));
    QVERIFY(!all.contains(QStringLiteral("ms-forms")));
}

void TestLocalCatalogue::missingFileIsNotOpened()
{
    TQuorvelDM dm(localSettings());
    QVERIFY(!dm.OpenLocalDatabaseFile(dir_.filePath(QStringLiteral("absent.s3db"))));
    QVERIFY(!dm.Connected());
    // SQLite by default creates a file that is opened but does not exist. A mistyped path must not
    // leave an empty database behind.
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("absent.s3db"))));
}

void TestLocalCatalogue::missingTableRaises()
{
    const QString path = dir_.filePath(QStringLiteral("partial.s3db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("partial"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // Three cases in one file: TOXICITY exists but is empty, MS_SOLVENTS lacks a column the
        // loader reads, and the purification table is missing altogether.
        TSqlScript::Run(db, QStringLiteral("CREATE TABLE \"TOXICITY\" (\"TOX\" VARCHAR(60));"
                                           "CREATE TABLE \"MS_SOLVENTS\" (\"SOLVENT\" VARCHAR(60), \"SHORT\" VARCHAR(20));"
                                           "INSERT INTO \"MS_SOLVENTS\" VALUES ('Water', 'H2O');"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("partial"));
    TQuorvelDM dm(localSettings());
    QVERIFY(dm.OpenLocalDatabaseFile(path));
    // An existing table without rows is a valid empty list; only a missing table or column raises.
    QVERIFY(dm.LoadToxicity().isEmpty());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, dm.LoadPurification());
    // A column the table lacks is an error, not 0.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, dm.LoadMSSolvents());
}

// Each row gives a script and the statements expected from it, without their terminators.
// Semicolons inside quotes or comments do not split.
void TestLocalCatalogue::scriptSplitting_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("two") << "A;\nB;" << QStringList{"A", "B"};
    QTest::newRow("semicolon in text") << "INSERT 'a;b';C" << QStringList{"INSERT 'a;b'", "C"};
    QTest::newRow("doubled quote") << "X 'O''Brien; x';" << QStringList{"X 'O''Brien; x'"};
    // The semicolons in both comments are ignored, and the comment after the last statement does
    // not produce an empty one.
    QTest::newRow("comment") << "-- a; b\nA; -- c;\n" << QStringList{"A"};
    QTest::newRow("dashes in text") << "A '--';B" << QStringList{"A '--'", "B"};
    QTest::newRow("quoted name") << "\"A;B\";" << QStringList{"\"A;B\""};
    QTest::newRow("block comment") << "A /* b; c */;B" << QStringList{"A", "B"};
    QTest::newRow("isql's own commands left out") << "SET SQL DIALECT 3;\nA;\nCOMMIT WORK;" << QStringList{"A"};
    // SET TERM makes ^ the terminator, so the semicolons of the body stay inside one statement.
    // The second SET TERM is itself ended by ^ and restores the semicolon, after which B is split
    // off as usual.
    QTest::newRow("procedure body") << "SET TERM ^ ;\nP AS BEGIN X; Y; END^\nSET TERM ; ^\nB;"
                                    << QStringList{"P AS BEGIN X; Y; END", "B"};
}

// Pure text work: no database is opened, and the result must agree in number, order and text.
void TestLocalCatalogue::scriptSplitting()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(TFirebirdScript::Statements(script), statements);
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file is
// included because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLocalCatalogue)
#include "tst_localcatalogue.moc"
