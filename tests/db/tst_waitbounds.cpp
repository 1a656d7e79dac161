// Every wait on the institute database ends within the bound of the site
// configuration: a server that falls silent during the attach, after it,
// in the middle of a query or at the commit (a relay on loopback that stops
// passing bytes stands in for it), and a counter row that another
// workstation holds locked. Each case prints the time until the error.
#include "databaseerror.h"
#include "firebirdtestdatabase.h"
#include "messages.h"
#include "stallingproxy.h"
#include "tquorveldm.h"
#include "tusagecounters.h"

#include <QElapsedTimer>
#include <QThread>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <thread>

using namespace Quorvel;
using namespace Quorvel::Db;

namespace {

constexpr int Bound = 3; // seconds, for connect, statement and lock alike

class MessageRecorder
{
public:
    MessageRecorder()
    {
        previous_ = Messages::SetHandler([this](const MessageRequest &request) {
            requests.append(request);
            return MessageAnswer::Ok;
        });
    }
    ~MessageRecorder() { Messages::SetHandler(previous_); }
    QList<MessageRequest> requests;

private:
    Messages::Handler previous_;
};

// The wait must end, and not long after its bound: the client library
// alone would wait for minutes or for ever.
void checkEnded(const char *what, qint64 elapsedMs, int boundSeconds)
{
    qInfo("%s: ended after %.1f s (bound %d s)", what, elapsedMs / 1000.0, boundSeconds);
    QVERIFY2(elapsedMs < boundSeconds * 1000 + 3000, qPrintable(QString::number(elapsedMs)));
}

} // namespace

class TestWaitBounds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void silentAttach_data();
    void silentAttach();
    void serverSilentAfterTheAttach();
    void serverSilentInTheMiddleOfAQuery();
    void serverSilentAtTheCommit();
    void counterRowHeldByAnotherWorkstation();
    void counterOnASilentServer();
    void countEndsWithinItsDocumentedBound();
    void countWhoseLinkDiesAnywhereCountsOnceWhenRetried();

private:
    TDatabaseSettings settings(const StallingProxy &proxy) const;
    int chnCount() const;

    std::unique_ptr<FirebirdTestDatabase> db_;
    QString serverHost_;
    int serverPort_ = 3050;
};

void TestWaitBounds::initTestCase()
{
    db_ = std::make_unique<FirebirdTestDatabase>();
    if (!db_->Problem().isEmpty())
        QFAIL(qPrintable(db_->Problem()));
    const QStringList server = db_->Server().split(u'/');
    serverHost_ = server.value(0);
    if (server.size() > 1)
        serverPort_ = server.at(1).toInt();
}

void TestWaitBounds::cleanupTestCase()
{
    db_.reset();
}

TDatabaseSettings TestWaitBounds::settings(const StallingProxy &proxy) const
{
    TDatabaseSettings s = db_->Settings();
    s.Server = proxy.ServerName();
    s.ConnectTimeoutSeconds = Bound;
    s.StatementTimeoutSeconds = Bound;
    s.LockTimeoutSeconds = Bound;
    return s;
}

void TestWaitBounds::silentAttach_data()
{
    QTest::addColumn<int>("silentFrom");
    // The module checks with a link of its own whether the server answers
    // before the client library attaches on a second link.
    QTest::newRow("silent from the start") << 1;
    QTest::newRow("answers the check, then silent") << 2;
}

void TestWaitBounds::silentAttach()
{
    QFETCH(int, silentFrom);
    StallingProxy proxy(serverHost_, serverPort_);
    QVERIFY(proxy.Listening());
    proxy.SilenceFromConnection(silentFrom);
    TQuorvelDM dm(settings(proxy));
    MessageRecorder messages;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!dm.ConnectInstitute());
    checkEnded(QTest::currentDataTag(), timer.elapsed(), Bound);
    QCOMPARE(messages.requests.size(), 1);
    QCOMPARE(messages.requests.first().caption, QStringLiteral("Quorvel Connection Error"));
    QCOMPARE(messages.requests.first().text,
             QStringLiteral("The database server %1 did not answer within %2 seconds.").arg(proxy.ServerName()).arg(Bound));
    QVERIFY(!dm.Connected());
    QCOMPARE(proxy.Connections(), silentFrom);
}

void TestWaitBounds::serverSilentAfterTheAttach()
{
    StallingProxy proxy(serverHost_, serverPort_);
    TQuorvelDM dm(settings(proxy));
    QVERIFY(dm.ConnectInstitute());
    QVERIFY(!dm.LoadToxicity().isEmpty());
    proxy.Silence();
    QElapsedTimer timer;
    timer.start();
    try {
        dm.LoadToxicity();
        QFAIL("the list was read from a silent server");
    } catch (const DatabaseError &e) {
        checkEnded("statement", timer.elapsed(), Bound);
        QVERIFY2(e.IsServerSilent(), qPrintable(e.Text()));
        QVERIFY2(e.Text().contains(QStringLiteral("did not answer within 3 seconds")), qPrintable(e.Text()));
    }
    // The link is given up; closing the module does not wait again.
    timer.restart();
    dm.CloseAll();
    QVERIFY(!dm.Connected());
    checkEnded("close afterwards", timer.elapsed(), 0);
}

void TestWaitBounds::serverSilentInTheMiddleOfAQuery()
{
    StallingProxy proxy(serverHost_, serverPort_);
    TConnection connection(QStringLiteral("wait-fetch"));
    connection.SetFirebird(proxy.ServerName(), db_->Path());
    const TDatabaseSettings s = settings(proxy);
    connection.SetLogin(s.User, s.Password);
    connection.SetStatementTimeout(Bound);
    QString error;
    QVERIFY2(connection.Open(Bound, &error), qPrintable(error));
    // Far more rows than one fetch brings.
    TQuery query(connection, {QStringLiteral("SELECT a.RDB$FIELD_NAME, b.RDB$FIELD_NAME FROM RDB$FIELDS a, RDB$FIELDS b")});
    query.Open();
    QVERIFY(!query.Eof());
    proxy.Silence();
    QElapsedTimer timer;
    timer.start();
    int rows = 1;
    try {
        while (query.Next())
            ++rows;
        QFAIL("the end of the rows was reported from a silent server");
    } catch (const DatabaseError &e) {
        checkEnded("fetch", timer.elapsed(), Bound);
        QVERIFY2(e.IsServerSilent(), qPrintable(e.Text()));
    }
    QVERIFY2(rows > 1, "the first fetch should have brought several rows");
    query.Close();
    connection.Close();
}

void TestWaitBounds::serverSilentAtTheCommit()
{
    StallingProxy proxy(serverHost_, serverPort_);
    TConnection connection(QStringLiteral("wait-commit"));
    connection.SetFirebird(proxy.ServerName(), db_->Path());
    const TDatabaseSettings s = settings(proxy);
    connection.SetLogin(s.User, s.Password);
    connection.SetStatementTimeout(Bound);
    QString error;
    QVERIFY2(connection.Open(Bound, &error), qPrintable(error));
    QElapsedTimer timer;
    try {
        connection.Atomically([&] {
            TQuery query(connection, {QStringLiteral("SELECT COUNT(*) FROM \"GROUPS\"")});
            query.Open();
            proxy.Silence();
            timer.start();
        });
        QFAIL("the commit succeeded on a silent server");
    } catch (const DatabaseError &e) {
        checkEnded("commit", timer.elapsed(), Bound);
        QVERIFY2(e.IsServerSilent(), qPrintable(e.Text()));
    }
    QVERIFY(!connection.IsOpen());
}

void TestWaitBounds::counterRowHeldByAnotherWorkstation()
{
    db_->Exec(QStringLiteral("UPDATE \"SYSVAR\" SET \"VALUE\" = '5', \"DATEVALUE\" = CURRENT_DATE "
                             "WHERE \"VARIABLE\" = 'CHN_Count'"));
    TDatabaseSettings s = db_->Settings();
    s.LockTimeoutSeconds = Bound;
    TUsageCounters counters(s);
    // Another workstation changed the row and stopped before its commit.
    const QString holderName = QStringLiteral("wait-holder");
    {
        QSqlDatabase holder = db_->OpenAsTestAccount(holderName);
        QVERIFY2(holder.isOpen(), qPrintable(holder.lastError().text()));
        QVERIFY(holder.transaction());
        QSqlQuery hold(holder);
        QVERIFY2(hold.exec(QStringLiteral("UPDATE \"SYSVAR\" SET \"VALUE\" = '6' WHERE \"VARIABLE\" = 'CHN_Count'")),
                 qPrintable(hold.lastError().text()));

        QElapsedTimer timer;
        timer.start();
        try {
            counters.BumpCHNCount(QStringLiteral("held-1"));
            QFAIL("counted past a held row");
        } catch (const DatabaseError &e) {
            checkEnded("counter row held", timer.elapsed(), Bound);
            // It waited for the row instead of failing at once.
            QVERIFY2(timer.elapsed() >= 1000, "gave up without waiting for the row");
            QVERIFY2(e.Text().contains(QStringLiteral("another workstation holds the row")), qPrintable(e.Text()));
            QVERIFY(!e.IsServerSilent());
        }
        QVERIFY(!counters.Connection().IsOpen());

        // Once the other workstation lets go, counting works again.
        QVERIFY(holder.rollback());
        holder.close();
    }
    QSqlDatabase::removeDatabase(holderName);
    QVERIFY(counters.BumpCHNCount(QStringLiteral("held-2")));
    QCOMPARE(db_->Scalar(QStringLiteral("SELECT \"VALUE\" FROM \"SYSVAR\" WHERE \"VARIABLE\" = 'CHN_Count'")).toString(),
             QStringLiteral("6"));
}

void TestWaitBounds::counterOnASilentServer()
{
    StallingProxy proxy(serverHost_, serverPort_);
    proxy.SilenceFromConnection(2);
    TUsageCounters counters(settings(proxy));
    QElapsedTimer timer;
    timer.start();
    try {
        counters.BumpXPSCount(QStringLiteral("silent-1"));
        QFAIL("counted on a silent server");
    } catch (const DatabaseError &e) {
        checkEnded("counter on a silent server", timer.elapsed(), Bound);
        QCOMPARE(e.Text(),
                 QStringLiteral("The database server %1 did not answer within %2 seconds.").arg(proxy.ServerName()).arg(Bound));
    }
}

void TestWaitBounds::countEndsWithinItsDocumentedBound()
{
    // The worst case of a count: it waits for the workstation counting
    // before it, and meanwhile the server falls silent. The site
    // configuration promises an end within the connect, lock and statement
    // time-outs together.
    db_->Exec(QStringLiteral("UPDATE \"SYSVAR\" SET \"VALUE\" = '5', \"DATEVALUE\" = CURRENT_DATE "
                             "WHERE \"VARIABLE\" = 'CHN_Count'"));
    const QString holderName = QStringLiteral("bound-holder");
    {
        QSqlDatabase holder = db_->OpenAsTestAccount(holderName);
        QVERIFY2(holder.isOpen(), qPrintable(holder.lastError().text()));
        QVERIFY(holder.transaction());
        QSqlQuery hold(holder);
        QVERIFY2(hold.exec(QStringLiteral("UPDATE \"SYSVAR\" SET \"VALUE\" = '6' WHERE \"VARIABLE\" = 'CHN_Count'")),
                 qPrintable(hold.lastError().text()));

        StallingProxy proxy(serverHost_, serverPort_);
        const TDatabaseSettings s = settings(proxy);
        QString outcome;
        bool silent = false;
        QElapsedTimer timer;
        timer.start();
        std::thread counting([&] {
            TUsageCounters counters(s);
            try {
                counters.BumpCHNCount(QStringLiteral("bound-1"));
                outcome = QStringLiteral("counted");
            } catch (const DatabaseError &e) {
                outcome = e.Text();
                silent = e.IsServerSilent();
            }
        });
        QThread::msleep(1000);
        proxy.Silence();
        counting.join();
        checkEnded("count waiting for a row on a server that falls silent", timer.elapsed(),
                   s.ConnectTimeoutSeconds + s.LockTimeoutSeconds + s.StatementTimeoutSeconds);
        QVERIFY2(silent, qPrintable(outcome));
        QVERIFY(holder.rollback());
        holder.close();
    }
    QSqlDatabase::removeDatabase(holderName);
    QCOMPARE(db_->Scalar(QStringLiteral("SELECT \"VALUE\" FROM \"SYSVAR\" WHERE \"VARIABLE\" = 'CHN_Count'")).toString(),
             QStringLiteral("5"));
}

int TestWaitBounds::chnCount() const
{
    return db_->Scalar(QStringLiteral("SELECT \"VALUE\" FROM \"SYSVAR\" WHERE \"VARIABLE\" = 'CHN_Count'")).toInt();
}

void TestWaitBounds::countWhoseLinkDiesAnywhereCountsOnceWhenRetried()
{
    // The link dies after each request of a count in turn, among them the
    // commit: the server counts, and the workstation hears nothing. Counting
    // the form again under its key, as the history's resend does, must
    // leave it counted exactly once whichever request was the last.
    db_->Exec(QStringLiteral("UPDATE \"SYSVAR\" SET \"VALUE\" = '0', \"DATEVALUE\" = CURRENT_DATE "
                             "WHERE \"VARIABLE\" = 'CHN_Count'"));
    int requests = 0;
    {
        StallingProxy proxy(serverHost_, serverPort_);
        TUsageCounters counters(settings(proxy));
        QVERIFY(counters.BumpCHNCount(QStringLiteral("cut-learn")));
        requests = proxy.ClientChunks();
    }
    QVERIFY(requests > 2);
    TUsageCounters direct(db_->Settings());
    int countedUnheard = 0;
    for (int cut = 1; cut <= requests; ++cut) {
        const QString key = QStringLiteral("cut-%1").arg(cut);
        const int before = chnCount();
        bool reported = false;
        bool uncertain = false;
        {
            StallingProxy proxy(serverHost_, serverPort_);
            proxy.CutAfterClientChunk(cut);
            TUsageCounters counters(settings(proxy));
            try {
                reported = counters.BumpCHNCount(key);
            } catch (const DatabaseError &e) {
                uncertain = e.MayHaveTakenEffect();
            }
        }
        // The error says "maybe counted" exactly when the count was made unheard.
        const bool unheard = !reported && chnCount() == before + 1;
        QCOMPARE(uncertain, unheard);
        countedUnheard += unheard;
        QVERIFY(direct.BumpCHNCount(key));
        QCOMPARE(chnCount(), before + 1);
    }
    qInfo("%d requests per count; the count was made but not heard after %d of them", requests, countedUnheard);
    QVERIFY2(countedUnheard > 0, "no cut fell between the commit and its answer");
}

QTEST_GUILESS_MAIN(TestWaitBounds)
#include "tst_waitbounds.moc"
