// The database module against a real Firebird server on loopback: connecting,
// the catalogue loaders and the member lookups (the accounts' privileges are
// checked by tst_accountrights).
#include "databaseerror.h"
#include "firebirdtestdatabase.h"
#include "messagerecorder.h"
#include "messages.h"
#include "orderlystop.h"
#include "tquorveldm.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QtTest>

using namespace Quorvel;
using namespace Quorvel::Db;

namespace {

using TestSupport::MessageRecorder;

// Reduces the records to their Request texts, in loaded order, so that a failing order check can
// print them.
QStringList requestTexts(const QList<TMSRequest> &requests)
{
    QStringList texts;
    for (const TMSRequest &r : requests)
        texts << r.Request;
    return texts;
}

// Starts at the first row wherever the cursor stood, and leaves it past the last one. Call First
// or Locate before reading a field afterwards. A query without rows gives an empty list, because
// First returns false.
QStringList memberIDs(TQuery &query)
{
    QStringList ids;
    for (bool more = query.First(); more; more = query.Next())
        ids << query.AsString(QStringLiteral("KURZ"));
    return ids;
}

} // namespace

// The slots share one test database and one module and run in the order declared, so a row that
// one test changes is seen by the later ones unless it is put back. Tests that need other
// settings, such as a silent server, build a module of their own and leave dm_ alone.
class TestQuorvelDM : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectActivatesAllQueries();
    void connectTwiceReopens();
    void connectLeavesNoTransactionOpen();
    void wrongPasswordGivesOneMessage();
    void silentServerEndsWithinBound();
    void silentServerLetsTheProgramEnd();
    void refusedPortGivesOneMessage();
    void setServerStopsWhenUnreachable();
    void setServerOpensControlConnectionOnlyWithAccount();

    void catalogueSeedOrder();
    void textCataloguesKeepDuplicatesAndReload();
    void nullTextsBecomeEmpty();
    void organisationParameters();
    void missingTableRaises();
    void allCataloguesInOneTransaction();

    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row defined there.
    void findMember_data();
    void findMember();
    void findMemberCopiesTheRecord();
    void findSupervisorUsesMsDate();
    void isNameIDFree_data();
    void isNameIDFree();
    void reloadMembersSortsBySurname();
    void selectOtherInstitutes_data();
    void selectOtherInstitutes();
    void selectOtherInstitutesRefusesUnknownSortColumn_data();
    void selectOtherInstitutesRefusesUnknownSortColumn();

private:
    // Declared before dm_ so that it is destroyed after it: the module holds a connection to this
    // database.
    std::unique_ptr<FirebirdTestDatabase> db_;
    std::unique_ptr<TQuorvelDM> dm_;
};

// If the test database could not be set up, QFAIL here reports the reason and Qt Test skips the
// other slots.
void TestQuorvelDM::initTestCase()
{
    db_ = std::make_unique<FirebirdTestDatabase>();
    if (!db_->Problem().isEmpty())
        QFAIL(qPrintable(db_->Problem()));
    // Rows that only the tests need: a stored surname with a trailing blank,
    // a member whose group does not exist, a duplicate catalogue row.
    db_->Exec(QStringLiteral("INSERT INTO \"ACTUALMEMBERS\" (\"ID\", \"GROUP\", \"KURZ\", \"NAME\", \"SURNAME\", \"LOCKED\") "
                             "VALUES (101, 'BEC', 'TRB', 'Tanja', 'Fischer ', 0)"));
    // The group ZZZ has no row in GROUPS. This member shows what happens when the group lookup
    // finds nothing.
    db_->Exec(QStringLiteral("INSERT INTO \"ACTUALMEMBERS\" (\"ID\", \"GROUP\", \"KURZ\", \"NAME\", \"SURNAME\", \"LOCKED\") "
                             "VALUES (102, 'ZZZ', 'NGR', 'Nils', 'Gruber', 0)"));
    // Together with the seed's own row this makes two "flammable" entries, which
    // textCataloguesKeepDuplicatesAndReload counts.
    db_->Exec(QStringLiteral("INSERT INTO \"TOXICITY\" (\"TOX\") VALUES ('flammable')"));
    dm_ = std::make_unique<TQuorvelDM>(db_->Settings());
}

// The module goes first, so that its connection is gone before the database it points to.
void TestQuorvelDM::cleanupTestCase()
{
    dm_.reset();
    db_.reset();
}

void TestQuorvelDM::connectActivatesAllQueries()
{
    MessageRecorder messages;
    // Starts from a closed state, so the active queries found below come from this connect and not
    // from an earlier test.
    dm_->CloseAll();
    QVERIFY(!dm_->Connected());
    QVERIFY(!dm_->FDQueryGroup().Active());
    QVERIFY(dm_->ConnectInstitute());
    QVERIFY(dm_->Connected());
    // The loop checks the seven queries that a connect has to open. A failure prints the SQL text,
    // which tells them apart.
    for (TQuery *q : {&dm_->FDQueryGroup(), &dm_->FDQueryLists(), &dm_->FDQueryActiveMember(),
                      &dm_->FDQueryFormerMembers(), &dm_->FDQueryReport(), &dm_->FDQueryReportInst(),
                      &dm_->FDQueryReportGroups()})
        QVERIFY2(q->Active(), qPrintable(q->SQLText()));
    // The report query joins members to their groups; the report groups are the active ones.
    QCOMPARE(memberIDs(dm_->FDQueryReport()).size(), 15);
    int activeGroups = 0;
    for (bool more = dm_->FDQueryReportGroups().First(); more; more = dm_->FDQueryReportGroups().Next())
        ++activeGroups;
    QCOMPARE(activeGroups, 6);
    // A connect that succeeds shows no message.
    QVERIFY(messages.requests.isEmpty());
    dm_->CloseAll();
    QVERIFY(!dm_->Connected());
    QVERIFY(!dm_->FDQueryActiveMember().Active());
}

// Connecting while connected must neither fail nor set up a connection under a second name. The
// Locate shows that the member rows can be read again after the reopen, not merely that the query
// reports itself active.
void TestQuorvelDM::connectTwiceReopens()
{
    QVERIFY(dm_->ConnectInstitute());
    const QString before = dm_->FDConnection1().ConnectionName();
    QVERIFY(dm_->ConnectInstitute());
    QCOMPARE(dm_->FDConnection1().ConnectionName(), before);
    QVERIFY(dm_->FDQueryActiveMember().Active());
    QVERIFY(dm_->FDQueryActiveMember().Locate(QStringLiteral("KURZ"), QStringLiteral("KBE"), {}));
}

// The seven queries are read in one transaction that ends with the connect;
// their rows stay readable. Transactions left open for as long as a window
// keeps its connection hold back the server's garbage collection.
void TestQuorvelDM::connectLeavesNoTransactionOpen()
{
    QVERIFY(dm_->ConnectInstitute());
    QCOMPARE(memberIDs(dm_->FDQueryActiveMember()).size(), 16);
    // memberIDs has just moved the cursor past the last row; Locate finds a row again although the
    // transaction that read it has ended.
    QVERIFY(dm_->FDQueryActiveMember().Locate(QStringLiteral("KURZ"), QStringLiteral("NGR"), {}));
    // Read without First: after the connect the cursor already stands on a row.
    QVERIFY(!dm_->FDQueryFormerMembers().AsString(QStringLiteral("KURZ")).isEmpty());
    TQuery &lists = dm_->FDQueryLists();
    // MON$TRANSACTIONS lists the transactions active on the server, here narrowed to this
    // connection. Reading it needs a transaction too, so the count is 1 when nothing else is open;
    // one left over from the connect would make it 2. The query borrowed for this is the general
    // one for lists, whose SQL is replaced.
    lists.SetSQL({QStringLiteral("select count(*) as N from MON$TRANSACTIONS"),
                  QStringLiteral("where MON$ATTACHMENT_ID = CURRENT_CONNECTION")});
    lists.Open();
    QCOMPARE(lists.AsInteger(QStringLiteral("N")), 1); // this statement's own
}

// The module is connected when this starts, if the slots run in order. A failed Connect must leave
// it disconnected with its queries closed, not working on under the previous account. Later tests
// that use the shared module's catalogues therefore call ConnectInstitute first.
void TestQuorvelDM::wrongPasswordGivesOneMessage()
{
    MessageRecorder messages;
    QVERIFY(!dm_->Connect(QStringLiteral("QUORVEL"), QStringLiteral("not-the-password")));
    QVERIFY(!dm_->Connected());
    QCOMPARE(messages.requests.size(), 1);
    QCOMPARE(messages.requests.first().caption, QStringLiteral("Quorvel Connection Error"));
    QVERIFY2(messages.requests.first().text.contains(QStringLiteral("password"), Qt::CaseInsensitive),
             qPrintable(messages.requests.first().text));
    QVERIFY(!dm_->FDQueryGroup().Active());
}

void TestQuorvelDM::silentServerEndsWithinBound()
{
    // Accepts connections and never answers: the client would wait for ever.
    QTcpServer silent;
    // The system picks a free port. It also completes the TCP handshake by itself, so the client
    // gets its connection although nothing here ever accepts or reads it.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    TDatabaseSettings settings = db_->Settings();
    settings.Server = QStringLiteral("127.0.0.1/%1").arg(silent.serverPort());
    // The elapsed time checked below follows from this value: 2 s is 2000 ms, and the lower limit
    // of 1900 leaves 100 ms for timer tolerance. A quicker return would mean that something other
    // than the timeout ended the attempt. Change the two together.
    settings.ConnectTimeoutSeconds = 2;
    TQuorvelDM dm(settings);
    MessageRecorder messages;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!dm.ConnectInstitute());
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(messages.requests.size(), 1);
    QCOMPARE(messages.requests.first().caption, QStringLiteral("Quorvel Connection Error"));
    QVERIFY2(messages.requests.first().text.contains(QStringLiteral("did not answer")),
             qPrintable(messages.requests.first().text));
    // Seconds, not the minutes the client library would wait.
    QVERIFY2(elapsed >= 1900 && elapsed < 10000, qPrintable(QString::number(elapsed)));
    QVERIFY(!dm.Connected());
}

void TestQuorvelDM::silentServerLetsTheProgramEnd()
{
    // A whole program (quorvel-cli) facing a silent server: one message, a
    // failure, and the process ends promptly instead of hanging in the client
    // library on its way out.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("site.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Text));
    // The settings reach the program through a file, since it is a separate process. The markers
    // are filled in order: %1 is the port of the silent server, %2 the path of the test database.
    ini.write(QStringLiteral("[Database]\nServer = 127.0.0.1/%1\nDatabase = %2\nConnectTimeoutSeconds = 1\n")
                  .arg(silent.serverPort())
                  .arg(db_->Path())
                  .toUtf8());
    // Closing writes the buffered text to disk; the program started below would otherwise read an
    // empty or partial file.
    ini.close();
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Starts from the full system environment and adds one variable, because the program still
    // needs the others, for instance to find its libraries.
    env.insert(QStringLiteral("QUORVEL_SITE_CONFIG"), ini.fileName());
    cli.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    cli.start(QDir(qEnvironmentVariable("QUORVEL_BIN_DIR")).filePath(QStringLiteral("quorvel-cli")),
              {QStringLiteral("catalogues")});
    // The 30 seconds keep a hanging program from blocking the test run for ever. The stricter
    // limit of 10 seconds is checked next.
    QVERIFY(cli.waitForFinished(30000));
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    // exitCode is meaningful only after a normal exit, so a crash is ruled out first.
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 1);
    const QString errors = QString::fromUtf8(cli.readAllStandardError());
    // Exactly one: neither silence nor the same error reported again on the way out.
    QCOMPARE(errors.count(QStringLiteral("Quorvel Connection Error")), 1);
    QVERIFY(cli.readAllStandardOutput().isEmpty());
}

void TestQuorvelDM::refusedPortGivesOneMessage()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // Read while the server still listens, because serverPort returns 0 after close.
    const quint16 port = probe.serverPort();
    probe.close(); // nothing listens there any more
    TDatabaseSettings settings = db_->Settings();
    settings.Server = QStringLiteral("127.0.0.1/%1").arg(port);
    TQuorvelDM dm(settings);
    MessageRecorder messages;
    // Unlike the silent server, a closed port is refused by the system at once. The user must
    // still get one message with the same caption.
    QVERIFY(!dm.ConnectInstitute());
    QCOMPARE(messages.requests.size(), 1);
    QCOMPARE(messages.requests.first().caption, QStringLiteral("Quorvel Connection Error"));
    QVERIFY(!messages.requests.first().text.isEmpty());
}

// SetServer takes the server and database as arguments, but the timeout still comes from the
// module's settings. When the connection fails it does not return false as Connect does: it throws
// OrderlyStopRequest after the message has been shown.
void TestQuorvelDM::setServerStopsWhenUnreachable()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    TDatabaseSettings settings = db_->Settings();
    settings.ConnectTimeoutSeconds = 1;
    TQuorvelDM dm(settings);
    MessageRecorder messages;
    // Tells a thrown stop from a normal return, which would skip the catch block and otherwise
    // pass unnoticed.
    bool stopped = false;
    try {
        dm.SetServer(QStringLiteral("127.0.0.1/%1").arg(silent.serverPort()), db_->Path());
    } catch (const OrderlyStopRequest &stop) {
        stopped = true;
        QCOMPARE(stop.Caption(), QStringLiteral("Quorvel Connection Error"));
    }
    QVERIFY(stopped);
    // The connection error is the one message; the stop adds none.
    QCOMPARE(messages.requests.size(), 1);
}

void TestQuorvelDM::setServerOpensControlConnectionOnlyWithAccount()
{
    MessageRecorder messages;
    TDatabaseSettings settings = db_->Settings();
    // Names under .invalid are reserved and never resolve. The connections below can therefore
    // succeed only if SetServer's arguments replace this server.
    settings.Server = QStringLiteral("no-such-host.invalid");
    // An empty control user means that no control connection is opened, and this is not an error.
    settings.ControlUser.clear();
    {
        TQuorvelDM dm(settings);
        dm.SetServer(db_->Server(), db_->Path());
        QVERIFY(dm.Connected());
        QVERIFY(!dm.ControlConnected());
        QCOMPARE(dm.FDConnection1().Server(), db_->Server());
        // Start-up connects once more right after SetServer.
        QVERIFY(dm.ConnectInstitute());
        QVERIFY(dm.FDQueryFormerMembers().Active());
        QCOMPARE(dm.FDConnection1().DatabaseName(), db_->Path());
    }
    // The institute account serves as control account here; what counts is that a user name is
    // present.
    settings.ControlUser = settings.User;
    settings.ControlPassword = settings.Password;
    {
        TQuorvelDM dm(settings);
        dm.SetServer(db_->Server(), db_->Path());
        QVERIFY(dm.Connected());
        QVERIFY(dm.ControlConnected());
    }
    settings.ControlPassword = QStringLiteral("wrong");
    {
        // Its failure is not handled by SetServer, and the institute connection is not tried.
        TQuorvelDM dm(settings);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, dm.SetServer(db_->Server(), db_->Path()));
        QVERIFY(!dm.Connected());
    }
    // Covers all three cases. In the last one the wrong control password surfaces as an exception
    // and not as a message, unlike a failed institute connection.
    QVERIFY(messages.requests.isEmpty());
}

void TestQuorvelDM::catalogueSeedOrder()
{
    QVERIFY(dm_->ConnectInstitute());
    const QStringList requests = requestTexts(dm_->LoadMSRequests());
    // Comes before the at calls, which must not be given an index outside the list.
    QVERIFY(requests.size() >= 3);
    QVERIFY2(requests.at(0).contains(QStringLiteral("Publication")), qPrintable(requests.join(u'|')));
    QVERIFY2(requests.at(1).contains(QStringLiteral("nominal")), qPrintable(requests.join(u'|')));
    QVERIFY2(requests.at(2).contains(QStringLiteral("Structural")), qPrintable(requests.join(u'|')));

    const QList<TMSSeparation> &separations = dm_->LoadMSSeparations();
    QVERIFY(!separations.isEmpty());
    QVERIFY(separations.first().Separation.startsWith(QStringLiteral("GC")));

    // Keyed by the short name. The default of -1 in the lookups below keeps a solvent that is
    // missing apart from one whose Applicable is 0.
    QHash<QString, qint32> applicable;
    for (const TMSSolvent &s : dm_->LoadMSSolvents())
        applicable.insert(s.Short, s.Applicable);
    QCOMPARE(applicable.value(QStringLiteral("MeOH"), -1), 1);
    QCOMPARE(applicable.value(QStringLiteral("DMSO"), -1), 0);
    QCOMPARE(applicable.value(QStringLiteral("DMF"), -1), 0);
    int methanol = 0;
    for (const TMSSolvent &s : dm_->LoadMSSolvents())
        methanol += s.Solvent.contains(QStringLiteral("Methanol"));
    // contains gives true or false, added up as 1 or 0, so the sum is the number of solvents with
    // Methanol in their name. A seed loaded twice would give 2.
    QCOMPARE(methanol, 1);

    const QStringList purification = dm_->LoadPurification();
    // Sorts a copy by QString's own comparison, which goes by character code, and expects the
    // loader's order to be the same. Capitals therefore come before small letters.
    QStringList sorted = purification;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(purification, sorted);
    for (const QStringList &list : {dm_->LoadProperties(), dm_->LoadPropertiesCHN(), dm_->LoadPropertiesXPS(),
                                    dm_->LoadXPSExports()})
        QVERIFY(!list.isEmpty());
    QVERIFY(!dm_->LoadMSMethods().isEmpty());
    QVERIFY(!dm_->LoadXPSAddExperiments().isEmpty());
}

void TestQuorvelDM::textCataloguesKeepDuplicatesAndReload()
{
    QVERIFY(dm_->ConnectInstitute());
    const QStringList &first = dm_->LoadToxicity();
    // Has to be a copy: first refers to the module's own list, which the next load refills.
    // Comparing second with first would compare a list with itself.
    const QStringList copy = first;
    QCOMPARE(copy.count(QStringLiteral("flammable")), 2);
    // The two equal rows stand next to each other, as in a sorted list.
    QCOMPARE(copy.indexOf(QStringLiteral("flammable")) + 1, copy.lastIndexOf(QStringLiteral("flammable")));
    // The module keeps one list per catalogue and refills it.
    const QStringList &second = dm_->LoadToxicity();
    QCOMPARE(&second, &first);
    QCOMPARE(second, copy);
    const QList<TMSSolvent> &solvents = dm_->LoadMSSolvents();
    const qsizetype count = solvents.size();
    // A load that appended to the kept list instead of refilling it would double this count.
    QCOMPARE(dm_->LoadMSSolvents().size(), count);
    QCOMPARE(&dm_->LoadMSSolvents(), &solvents);
}

void TestQuorvelDM::nullTextsBecomeEmpty()
{
    // Names one column, so the others are left unset. They have to arrive as empty texts and, for
    // the solvent, with Applicable 0. The ZZ prefix marks rows of this test for the deletes at the
    // end.
    db_->Exec(QStringLiteral("INSERT INTO \"MS_SEPARATION\" (\"SEPARATION\") VALUES ('ZZ all null')"));
    db_->Exec(QStringLiteral("INSERT INTO \"MS_SOLVENTS\" (\"SOLVENT\") VALUES ('ZZ no short')"));
    QVERIFY(dm_->ConnectInstitute());
    QVERIFY(dm_->LoadMSSeparations().contains(TMSSeparation{QStringLiteral("ZZ all null"), QString(), QString(), QString()}));
    QVERIFY(dm_->LoadMSSolvents().contains(TMSSolvent{QStringLiteral("ZZ no short"), QString(), 0}));
    // The seed has a request starting with "Unknown" that carries no comment, so nothing needs to
    // be inserted for this case.
    bool sawNullRequestComment = false;
    for (const TMSRequest &r : dm_->LoadMSRequests())
        sawNullRequestComment |= r.Request.startsWith(QStringLiteral("Unknown")) && r.ReqComment.isEmpty();
    QVERIFY(sawNullRequestComment);
    // Puts the shared database back, since later tests compare the catalogues too.
    db_->Exec(QStringLiteral("DELETE FROM \"MS_SEPARATION\" WHERE \"SEPARATION\" STARTING WITH 'ZZ'"));
    db_->Exec(QStringLiteral("DELETE FROM \"MS_SOLVENTS\" WHERE \"SOLVENT\" STARTING WITH 'ZZ'"));
}

void TestQuorvelDM::organisationParameters()
{
    QVERIFY(dm_->ConnectInstitute());
    QHash<QString, QString> values;
    for (const TParameter &p : dm_->LoadOrganisation())
        values.insert(p.Name, p.Value);
    // The login and password parameters are in this list: reading from the institute database
    // filters nothing out, whereas the local file built for external users leaves them out.
    for (const char *name : {"SendMail_MS", "SendMail_CHN", "SendMail_MS_Login", "SendMail_MS_Pass", "HomePage_MS",
                             "HomePage_NMR", "HomePage_CHN", "HomePage_XPS", "Phone_CHN", "Email_CHN",
                             "Department_CHN", "Email_MS", "Email_XPS"})
        QVERIFY2(values.contains(QLatin1String(name)), name);
    QCOMPARE(values.value(QStringLiteral("Phone_CHN")), QStringLiteral("4720"));
}

// The lists of one load agree with the single loaders, and the transaction
// ends with the load: a row added by another client meanwhile shows in the
// next load, and the module's other queries go on working.
void TestQuorvelDM::allCataloguesInOneTransaction()
{
    QVERIFY(dm_->ConnectInstitute());
    // Held by value, so the single loaders called below cannot change it while the two results are
    // compared.
    const TCatalogueLists lists = dm_->LoadCatalogues();
    QVERIFY(!lists.Toxicity.isEmpty());
    QCOMPARE(lists.Toxicity, dm_->LoadToxicity());
    QCOMPARE(lists.Properties, dm_->LoadProperties());
    QCOMPARE(lists.PropertiesCHN, dm_->LoadPropertiesCHN());
    QCOMPARE(lists.PropertiesXPS, dm_->LoadPropertiesXPS());
    QCOMPARE(lists.XPSExports, dm_->LoadXPSExports());
    QCOMPARE(lists.Purification, dm_->LoadPurification());
    QCOMPARE(lists.XPSAddExperiments, dm_->LoadXPSAddExperiments());
    QCOMPARE(lists.MSSolvents, dm_->LoadMSSolvents());
    QCOMPARE(lists.MSRequests, dm_->LoadMSRequests());
    QCOMPARE(lists.MSMethods, dm_->LoadMSMethods());
    QCOMPARE(lists.MSSeparations, dm_->LoadMSSeparations());

    // Firebird numbers transactions one after another: a load between two
    // single-statement transactions takes one number, not one per list.
    const auto currentTransaction = [this] {
        dm_->FDQueryLists().SetSQL({QStringLiteral("select CURRENT_TRANSACTION as T from RDB$DATABASE")});
        dm_->FDQueryLists().Open();
        return dm_->FDQueryLists().AsInteger(QStringLiteral("T"));
    };
    // Example: if the first call runs in transaction 100, the load takes 101 and the second call
    // 102, so used is 2. With one transaction for each of the eleven lists compared above it would
    // be 12, well outside the limit.
    const qint64 before = currentTransaction();
    dm_->LoadCatalogues();
    const qint64 used = currentTransaction() - before;
    QVERIFY2(used >= 1 && used <= 3, qPrintable(QString::number(used))); // 2 but for a server-side one

    // Not deleted afterwards. The tests that look at the contents of TOXICITY are declared before
    // this one; a new one placed after it would see this row.
    db_->Exec(QStringLiteral("INSERT INTO \"TOXICITY\" (\"TOX\") VALUES ('ZZ added meanwhile')"));
    QVERIFY(dm_->LoadCatalogues().Toxicity.contains(QStringLiteral("ZZ added meanwhile")));
    QVERIFY(!dm_->LoadOrganisation().isEmpty());
}

void TestQuorvelDM::missingTableRaises()
{
    QVERIFY(dm_->ConnectInstitute());
    // Setting the text raises nothing; the missing table is noticed when the query is opened.
    dm_->FDQueryLists().SetSQL({QStringLiteral("select *"), QStringLiteral("from \"NO_SUCH_TABLE\"")});
    QVERIFY_THROWS_EXCEPTION(DatabaseError, dm_->FDQueryLists().Open());
    // A missing column is an error too, not an empty text.
    dm_->FDQueryLists().SetSQL({QStringLiteral("select \"TOX\" from \"TOXICITY\"")});
    // Opening succeeds here, because the statement itself is valid. The error comes from asking
    // for a field that the result does not have.
    dm_->FDQueryLists().Open();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, dm_->FDQueryLists().AsString(QStringLiteral("PROPERTY")));
}

// An id of -1 stands for "not found", and groupLong is then empty. Members 101 and 102 are the
// rows added in initTestCase; the other members come with the test database.
void TestQuorvelDM::findMember_data()
{
    QTest::addColumn<QString>("nameID");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("groupLong");
    const QString becker = QStringLiteral("Becker Group, Heterocycles");
    QTest::newRow("exact") << "KBE" << "Becker" << 1 << becker;
    QTest::newRow("lower-case NameID") << "kbe" << "Becker" << 1 << becker;
    QTest::newRow("surname with blanks, other case") << "KBE" << "  bEcKeR \t" << 1 << becker;
    // The literal is split in two on purpose. A hex escape takes every hex digit that follows, so
    // "\x01Becker" would swallow B, e and c as well.
    QTest::newRow("surname with control character") << "kBe" << "\x01" "Becker\r\n" << 1 << becker;
    QTest::newRow("wrong surname") << "KBE" << "Brandt" << -1 << "";
    QTest::newRow("unknown NameID") << "XYZ" << "Becker" << -1 << "";
    // Contrast with IsNameIDFree, where two characters match part of a stored NameID. A lookup of
    // a person needs the whole one.
    QTest::newRow("NameID prefix is no match") << "KB" << "Becker" << -1 << "";
    QTest::newRow("empty") << "" << "" << -1 << "";
    QTest::newRow("apostrophe") << "SOB" << "o'brien" << 5 << "Hofmann Group, Total Synthesis";
    QTest::newRow("non-ASCII") << "mue" << QString::fromUtf8("MÜLLER") << 3 << becker;
    QTest::newRow("locked") << "LOR" << "Lorenz" << -1 << "";
    QTest::newRow("stored trailing blank never matches") << "TRB" << "Fischer" << -1 << "";
    // The typed surname is trimmed before the comparison, the stored one is not. "Fischer " typed
    // becomes "Fischer" and still differs from the stored "Fischer ".
    QTest::newRow("stored trailing blank, typed too") << "TRB" << "Fischer " << -1 << "";
    // The member is found with its own ID even though the group has no row; just the long group
    // name stays empty.
    QTest::newRow("group without row") << "NGR" << "Gruber" << 102 << "";
    // Having left does not prevent a match, while being locked, as LOR is, does.
    QTest::newRow("member who left is found") << "HAR" << "Hartmann" << 8 << "Walther Group, Organometallics";
    QTest::newRow("SQL in the surname is text") << "KBE" << "'; drop table \"GROUPS\"; --" << -1 << "";
    QTest::newRow("SQL in the NameID is text") << "' OR '1'='1" << "Becker" << -1 << "";
}

void TestQuorvelDM::findMember()
{
    QFETCH(QString, nameID);
    QFETCH(QString, surname);
    QFETCH(int, id);
    QFETCH(QString, groupLong);
    MessageRecorder messages;
    const TUser user = dm_->FindMember(nameID, surname);
    QCOMPARE(user.ID, id);
    QCOMPARE(user.GroupLong, groupLong);
    // A miss must not hand back parts of a record, such as the details of the member whose surname
    // was wrong. Everything but the ID equals a default TUser.
    if (id < 0) {
        TUser empty;
        empty.ID = -1;
        QCOMPARE(user, empty);
    }
    QVERIFY(messages.requests.isEmpty());
    // Checked after each row, so the drop statement typed as a surname is shown not to have run.
    QCOMPARE(db_->Scalar(QStringLiteral("SELECT COUNT(*) FROM \"GROUPS\"")).toInt(), 8);
}

void TestQuorvelDM::findMemberCopiesTheRecord()
{
    const TUser user = dm_->FindMember(QStringLiteral("kbe"), QStringLiteral("becker"));
    // The fields are given by position. Adding or reordering members of TUser shifts these values,
    // so the list has to follow that declaration. The empty text before the ID is the exit date of
    // someone who has not left.
    QCOMPARE(user, (TUser{QStringLiteral("Becker"), QStringLiteral("Klaus"), QStringLiteral("KBE"),
                          QStringLiteral("k.becker@zal.example"), QStringLiteral("4101"), QStringLiteral("BEC"),
                          QStringLiteral("Becker Group, Heterocycles"), QStringLiteral("20260112"),
                          QStringLiteral("20260108"), QString(), 1}));
    const TUser left = dm_->FindMember(QStringLiteral("HAR"), QStringLiteral("Hartmann"));
    // The exit date comes with dashes, whereas LastMS is eight plain digits. Code that compares
    // the two as text has to allow for that.
    QCOMPARE(left.ExitDate, QStringLiteral("2025-09-30"));
    const TUser noMail = dm_->FindMember(QStringLiteral("NOW"), QStringLiteral("Nowak"));
    QCOMPARE(noMail.ID, 6);
    QVERIFY(noMail.EMail.isEmpty());
    QCOMPARE(noMail.Phone, QStringLiteral("4216"));
}

void TestQuorvelDM::findSupervisorUsesMsDate()
{
    // Gives SOB two different dates to tell the sources apart: FindMember fills LastMS from AKTUAL
    // and returns 20250101, while FindSupervisor returns 20251120 from the MS date. The change
    // stays in the database for the tests that follow.
    db_->Exec(QStringLiteral("UPDATE \"ACTUALMEMBERS\" SET \"AKTUAL\" = '20250101' WHERE \"KURZ\" = 'SOB'"));
    const TUser supervisor = dm_->FindSupervisor(QStringLiteral("sob"));
    QCOMPARE(supervisor.ID, 5);
    QCOMPARE(supervisor.Surname, QStringLiteral("O'Brien"));
    QCOMPARE(supervisor.LastMS, QStringLiteral("20251120"));
    QCOMPARE(dm_->FindMember(QStringLiteral("SOB"), QStringLiteral("O'Brien")).LastMS, QStringLiteral("20250101"));
    // Supervisors follow the same rules as members here: a locked one is not found, and a missing
    // group row leaves the long name empty.
    QCOMPARE(dm_->FindSupervisor(QStringLiteral("LOR")).ID, -1);
    QCOMPARE(dm_->FindSupervisor(QStringLiteral("NGR")).GroupLong, QString());
}

// Three characters are compared whole, so KBX is free beside KBE. Two characters count as taken
// when they match part of a stored one: KB through KBE, ab through ABR in either letter case. QQ
// matches nothing and is free.
void TestQuorvelDM::isNameIDFree_data()
{
    QTest::addColumn<QString>("nameID");
    QTest::addColumn<bool>("free");
    QTest::newRow("taken") << "KBE" << false;
    QTest::newRow("taken, lower case") << "kbe" << false;
    QTest::newRow("two characters, partial match") << "KB" << false;
    QTest::newRow("two characters, lower case") << "ab" << false;
    QTest::newRow("free") << "KBX" << true;
    QTest::newRow("free two characters") << "QQ" << true;
    QTest::newRow("quote is text") << "K'" << true;
}

void TestQuorvelDM::isNameIDFree()
{
    QFETCH(QString, nameID);
    QFETCH(bool, free);
    QVERIFY(dm_->ConnectInstitute());
    QCOMPARE(dm_->IsNameIDFree(nameID), free);
}

void TestQuorvelDM::reloadMembersSortsBySurname()
{
    QVERIFY(dm_->ConnectInstitute());
    dm_->ReloadMembers();
    QStringList surnames;
    for (bool more = dm_->FDQueryActiveMember().First(); more; more = dm_->FDQueryActiveMember().Next())
        surnames << dm_->FDQueryActiveMember().AsString(QStringLiteral("SURNAME"));
    // The same number as after a plain connect, so sorting drops nobody, not even NGR without a
    // group row.
    QCOMPARE(surnames.size(), 16);
    QCOMPARE(surnames.first(), QStringLiteral("Bauer"));
    QCOMPARE(surnames.last(), QStringLiteral("Zeller"));
}

// The institute passed in is the one to leave out, so "ZAL" lists the members and groups of the
// other institutes. Members are expected in sort order, which makes the order part of the check.
void TestQuorvelDM::selectOtherInstitutes_data()
{
    QTest::addColumn<QString>("institute");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<bool>("includeLeft");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("groups");
    const QStringList others{QStringLiteral("KAT"), QStringLiteral("POL")};
    QTest::newRow("as the new-coworker window asks")
        << "ZAL" << "\"ACTUALMEMBERS\".\"SURNAME\"" << true << true << QStringList{"BAU", "ENG", "CZE"} << others;
    // BAU has left and drops out when includeLeft is false; the other two keep their order.
    QTest::newRow("without members who left")
        << "ZAL" << "\"ACTUALMEMBERS\".\"SURNAME\"" << true << false << QStringList{"ENG", "CZE"} << others;
    QTest::newRow("descending") << "ZAL" << "SURNAME" << false << true << QStringList{"CZE", "ENG", "BAU"} << others;
    QTest::newRow("by first name") << "ZAL" << "\"NAME\"" << true << true << QStringList{"CZE", "BAU", "ENG"} << others;
    // ENG and POL appear here as well as in the rows for ZAL, since they belong to neither of the
    // two institutes.
    QTest::newRow("other institute excluded")
        << "ICT" << "SURNAME" << true << false << QStringList{"KBE", "ABR", "ENG", "TRB", "FHO", "MSL", "MUE", "NOW", "SOB", "TWA"}
        << QStringList{"ANA", "BEC", "HOF", "POL", "WAL"};
    // The two empty lists in this row and the next are not compared. The test recognises an
    // institute text of more than three characters and checks counts instead.
    QTest::newRow("quote in the institute code is text")
        << "ZAL' OR '1'='1" << "SURNAME" << true << false << QStringList{} << QStringList{};
    QTest::newRow("code longer than the column")
        << "ZALX" << "SURNAME" << true << false << QStringList{} << QStringList{};
}

void TestQuorvelDM::selectOtherInstitutes()
{
    QFETCH(QString, institute);
    QFETCH(QString, sort);
    QFETCH(bool, ascending);
    QFETCH(bool, includeLeft);
    QFETCH(QStringList, members);
    QFETCH(QStringList, groups);
    QVERIFY(dm_->ConnectInstitute());
    dm_->SelectOtherInstitutes(institute, sort, ascending, includeLeft);
    const QStringList found = memberIDs(dm_->FDQueryActiveMember());
    QStringList foundGroups;
    for (bool more = dm_->FDQueryGroup().First(); more; more = dm_->FDQueryGroup().Next())
        foundGroups << dm_->FDQueryGroup().AsString(QStringLiteral("GROUP"));
    // The totals follow from the rows above. Without those who left, excluding ZAL gives 2 members
    // and excluding ICT gives 10, with ENG in both: 2 + 10 - 1 = 11. For the groups, 2 + 5 with
    // POL in both makes 6.
    if (institute.size() > 3) {
        // Every institute differs from that text: all active groups, all members not locked and not left.
        QCOMPARE(foundGroups.size(), 6);
        QCOMPARE(found.size(), 11);
        return;
    }
    QCOMPARE(found, members);
    QCOMPARE(foundGroups, groups);
}

// A sort column becomes part of the SQL text, because a name cannot be passed as a bound value.
// Hence a text that is not a known member column has to be refused, even "1", which SQL would
// accept in an ORDER BY as the number of a column.
void TestQuorvelDM::selectOtherInstitutesRefusesUnknownSortColumn_data()
{
    QTest::addColumn<QString>("sort");
    QTest::newRow("not a column") << "NOSUCH";
    QTest::newRow("injection") << "SURNAME); DELETE FROM \"SYSVAR\"; --";
    QTest::newRow("other table") << "\"GROUPS\".\"FULLTEXT\"";
    QTest::newRow("expression") << "1";
    QTest::newRow("empty") << "";
}

void TestQuorvelDM::selectOtherInstitutesRefusesUnknownSortColumn()
{
    QFETCH(QString, sort);
    QVERIFY(dm_->ConnectInstitute());
    // Kept to show that the refusal comes before anything is changed: the member query must still
    // have the SQL it had, not a half-built one.
    const QString before = dm_->FDQueryActiveMember().SQLText();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, dm_->SelectOtherInstitutes(QStringLiteral("ZAL"), sort, true, true));
    QCOMPARE(dm_->FDQueryActiveMember().SQLText(), before);
}

// As this main sets up no GUI application, messages have to be observed through MessageRecorder
// and not through windows.
QTEST_GUILESS_MAIN(TestQuorvelDM)
#include "tst_quorveldm.moc"
