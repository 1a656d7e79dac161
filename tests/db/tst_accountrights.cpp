// What the program's two accounts may do in the institute database, checked
// statement by statement: in a database built from data/db and in a database
// of the previous release brought up to date by the upgrade script. The
// read-only account, which every workstation holds, counts forms only through
// the counter procedures; no account may draw, rewind, choose or change member
// numbers.
#include "firebirdtestdatabase.h"
#include "tusagecounters.h"

#include <QDir>
#include <QtTest>

namespace {

// Goes through the data table as an int, which needs no meta-type registration, and is cast back
// in statement().
enum class Account { Reader, Editor };

} // namespace

class TestAccountRights : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void statement_data();
    void statement();
    void upgradedDatabaseCountsEachFormOnce();

private:
    QString upgradeToCurrent(const FirebirdTestDatabase &database, bool fromPreviousRelease = true);

    std::unique_ptr<FirebirdTestDatabase> fresh_;
    std::unique_ptr<FirebirdTestDatabase> upgraded_;
};

QString TestAccountRights::upgradeToCurrent(const FirebirdTestDatabase &database, bool fromPreviousRelease)
{
    // As the database's administrator: first back to the previous release
    // (unless upgrading again), then the upgrade an institute runs.
    const QString script = QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("scripts/firebird-create-db.sh"));
    // The list fills $2 and $3 of the shell text; $1 is the database, which RunAsAdministrator
    // puts in itself. When upgrading again, /dev/null is the SQL file, so isql has nothing to run
    // and only the --upgrade call has an effect. An empty result means success.
    return database.RunAsAdministrator(
        QStringLiteral("isql-fb -q -b -ch UTF8 -i \"$2\" \"$1\"; \"$3\" --upgrade \"$1\""),
        {fromPreviousRelease ? qEnvironmentVariable("QUORVEL_PREVIOUS_RELEASE_SQL") : QStringLiteral("/dev/null"), script});
}

// QtTest runs no test function after a failure here, so statement() can use fresh_ and upgraded_
// without checking them for null.
void TestAccountRights::initTestCase()
{
    fresh_ = std::make_unique<FirebirdTestDatabase>();
    QVERIFY2(fresh_->Problem().isEmpty(), qPrintable(fresh_->Problem()));
    // Begins as the same kind of database as fresh_ and is then taken back to the previous release
    // and upgraded, so a case that passes on one and fails on the other points to the upgrade
    // path.
    upgraded_ = std::make_unique<FirebirdTestDatabase>();
    QVERIFY2(upgraded_->Problem().isEmpty(), qPrintable(upgraded_->Problem()));
    const QString problem = upgradeToCurrent(*upgraded_);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Runs even after a failed initTestCase(); resetting a pointer that was never filled does nothing.
void TestAccountRights::cleanupTestCase()
{
    fresh_.reset();
    upgraded_.reset();
}

// Crosses each case with both databases: 34 cases give 68 rows, with tags such as "new: reader
// reads members" and "upgraded: reader reads members".
void TestAccountRights::statement_data()
{
    QTest::addColumn<bool>("upgraded");
    QTest::addColumn<int>("account");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("allowed");
    // The SQL runs as it stands, and allowed is the expected outcome. A refused case passes on any
    // error from the database, so its statement must be one that would work for an account holding
    // the right: the tables, columns and procedures it names have to exist.
    struct Case {
        const char *name;
        Account account;
        const char *sql;
        bool allowed;
    };
    // The counting procedures open to the reader take only a form key, while the refused
    // SYSVAR_COUNT and COUNT_FORM take the name of the row to count. GEN_ID draws a member number
    // with a step of 1 and rewinds the generator with -100, so both steps are tried. For the
    // editor, an insert without an ID must pass and the same insert with ID 16 must fail.
    const Case cases[] = {
        {"reader reads members", Account::Reader, "SELECT COUNT(*) FROM \"ACTUALMEMBERS\"", true},
        {"reader reads catalogues", Account::Reader, "SELECT COUNT(*) FROM \"MS_SOLVENTS\"", true},
        {"reader counts an MS form", Account::Reader, "EXECUTE PROCEDURE \"BUMP_MS_COUNT\" ('form-ms')", true},
        {"reader counts a CHN form", Account::Reader, "EXECUTE PROCEDURE \"BUMP_CHN_COUNT\" ('form-chn')", true},
        {"reader counts an XPS form", Account::Reader, "EXECUTE PROCEDURE \"BUMP_XPS_COUNT\" ('form-xps')", true},
        {"reader stamps the day", Account::Reader, "EXECUTE PROCEDURE \"CHECKED_TODAY\"", true},
        {"reader counts no other row", Account::Reader, "EXECUTE PROCEDURE \"SYSVAR_COUNT\" ('LastValidCheck')", false},
        {"reader counts no other row under a key", Account::Reader,
         "EXECUTE PROCEDURE \"COUNT_FORM\" ('LastValidCheck', 'form-other')", false},
        {"reader writes no counted form", Account::Reader,
         "INSERT INTO \"COUNTED_FORMS\" VALUES ('k', 'CHN_Count', 1, CURRENT_TIMESTAMP)", false},
        {"reader forgets no counted form", Account::Reader, "DELETE FROM \"COUNTED_FORMS\"", false},
        {"reader changes no counted form", Account::Reader, "UPDATE \"COUNTED_FORMS\" SET \"COUNTED\" = 0", false},
        {"reader updates no counter", Account::Reader, "UPDATE \"SYSVAR\" SET \"VALUE\" = '1'", false},
        {"reader updates no member", Account::Reader, "UPDATE \"ACTUALMEMBERS\" SET \"LOCKED\" = 1", false},
        {"reader inserts no member", Account::Reader, "INSERT INTO \"ACTUALMEMBERS\" (\"ID\") VALUES (500)", false},
        {"reader rewinds no member number", Account::Reader,
         "SELECT GEN_ID(\"ZALUSERINDEXGEN\", -100) FROM RDB$DATABASE", false},
        {"reader draws no member number", Account::Reader, "SELECT GEN_ID(\"ZALUSERINDEXGEN\", 1) FROM RDB$DATABASE",
         false},
        {"reader creates no table", Account::Reader, "CREATE TABLE \"X\" (\"A\" INTEGER)", false},
        {"editor updates members", Account::Editor, "UPDATE \"ACTUALMEMBERS\" SET \"PHONE\" = '1'", true},
        {"editor adds members, numbered by the trigger", Account::Editor,
         "INSERT INTO \"ACTUALMEMBERS\" (\"KURZ\", \"SURNAME\") VALUES ('NEW', 'New')", true},
        {"editor chooses no member number", Account::Editor,
         "INSERT INTO \"ACTUALMEMBERS\" (\"ID\", \"KURZ\", \"SURNAME\") VALUES (16, 'NUM', 'Num')", false},
        {"editor changes no member number", Account::Editor,
         "UPDATE \"ACTUALMEMBERS\" SET \"ID\" = 16 WHERE \"ID\" = 5", false},
        {"editor moves no member number", Account::Editor, "UPDATE \"ACTUALMEMBERS\" SET \"ID\" = \"ID\" + 1000", false},
        {"editor rewinds no member number", Account::Editor,
         "SELECT GEN_ID(\"ZALUSERINDEXGEN\", -100) FROM RDB$DATABASE", false},
        {"editor draws no member number", Account::Editor, "SELECT GEN_ID(\"ZALUSERINDEXGEN\", 1) FROM RDB$DATABASE",
         false},
        {"editor resets no generator", Account::Editor, "ALTER SEQUENCE \"ZALUSERINDEXGEN\" RESTART WITH 0", false},
        {"editor updates no counter", Account::Editor, "UPDATE \"SYSVAR\" SET \"VALUE\" = '1'", false},
        {"editor forgets no counted form", Account::Editor, "DELETE FROM \"COUNTED_FORMS\"", false},
        {"editor writes no counted form", Account::Editor,
         "INSERT INTO \"COUNTED_FORMS\" VALUES ('k', 'CHN_Count', 1, CURRENT_TIMESTAMP)", false},
        {"editor deletes no member", Account::Editor, "DELETE FROM \"ACTUALMEMBERS\"", false},
        {"editor changes no group", Account::Editor, "UPDATE \"GROUPS\" SET \"ACTIVE\" = 0", false},
        {"editor changes no catalogue", Account::Editor, "DELETE FROM \"TOXICITY\"", false},
        {"editor inserts no counter", Account::Editor, "INSERT INTO \"SYSVAR\" (\"VARIABLE\") VALUES ('X')", false},
        {"editor creates no table", Account::Editor, "CREATE TABLE \"X\" (\"A\" INTEGER)", false},
        {"editor alters no table", Account::Editor, "ALTER TABLE \"SYSVAR\" ADD \"B\" INTEGER", false},
    };
    for (bool upgraded : {false, true})
        for (const Case &c : cases)
            QTest::addRow("%s: %s", upgraded ? "upgraded" : "new", c.name)
                << upgraded << int(c.account) << QString::fromLatin1(c.sql) << c.allowed;
}

void TestAccountRights::statement()
{
    QFETCH(bool, upgraded);
    QFETCH(int, account);
    QFETCH(QString, sql);
    QFETCH(bool, allowed);
    FirebirdTestDatabase &db = upgraded ? *upgraded_ : *fresh_;
    const Quorvel::Db::TDatabaseSettings s = db.Settings();
    // The settings hold a name and a password for each of the two accounts, and the row's account
    // decides which pair logs on.
    const QString error = Account(account) == Account::Reader ? db.TryAs(s.User, s.Password, sql)
                                                              : db.TryAs(s.EditorUser, s.EditorPassword, sql);
    // A failed logon returns an error text too. Without this check every refused row would pass
    // against a server that cannot be reached.
    QVERIFY2(!error.startsWith(QStringLiteral("cannot connect")), qPrintable(error));
    if (allowed)
        QVERIFY2(error.isEmpty(), qPrintable(error));
    else
        QVERIFY2(!error.isEmpty(), "the statement was allowed");
}

// QtTest runs the slots in the order they are declared, so the statement() rows, one of which
// counts an XPS form, have already worked on this database.
void TestAccountRights::upgradedDatabaseCountsEachFormOnce()
{
    // The upgrade added the table of counted forms; a second run changes nothing.
    const QString again = upgradeToCurrent(*upgraded_, false);
    QVERIFY2(again.isEmpty(), qPrintable(again));
    // Gives the counter a known start whatever the earlier rows left in it. VALUE is written and
    // compared as text, hence '12' here and the string 13 below.
    upgraded_->Exec(QStringLiteral("UPDATE \"SYSVAR\" SET \"VALUE\" = '12', \"DATEVALUE\" = CURRENT_DATE "
                                   "WHERE \"VARIABLE\" = 'XPS_Count'"));
    Quorvel::Db::TUsageCounters counters(upgraded_->Settings());
    QVERIFY(counters.BumpXPSCount(QStringLiteral("upgraded-form")));
    // The repeated key must report success as well, though it adds nothing: the first call takes
    // 12 to 13 and this one leaves 13. A caller that lost the reply can therefore send the same
    // key again.
    QVERIFY(counters.BumpXPSCount(QStringLiteral("upgraded-form")));
    QCOMPARE(upgraded_->Scalar(QStringLiteral("SELECT \"VALUE\" FROM \"SYSVAR\" WHERE \"VARIABLE\" = 'XPS_Count'"))
                 .toString(),
             QStringLiteral("13"));
}

QTEST_GUILESS_MAIN(TestAccountRights)
#include "tst_accountrights.moc"
