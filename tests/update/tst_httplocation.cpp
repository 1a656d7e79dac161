/*
 * Tests downloads over HTTPS against local servers: a plain success, a redirect, refusals, servers
 * that fall silent and a file that is too large. The tests share the options from trusting() and
 * the history file that initTestCase() puts into the web folder; where a case needs other options
 * it changes its own copy. Some go through HTTPLocationLoadFileFromRemote(), which leaves a local
 * file, others through Get(), which writes to an open device. The fixture's request log shows what
 * the server was really asked for.
 */
#include "thttplocation.h"
#include "updatetestsupport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::Update;
using namespace UpdateTest;

class TestHttpLocation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void downloadWithTestCa();
    void redirectFollowed();
    void refusedDownloads_data();
    void refusedDownloads();
    void silentServersEndWithinBound_data();
    void silentServersEndWithinBound();
    void sizeLimit();

private:
    // Trusts the test CA and sets short limits, so that a download from a silent server ends
    // within seconds instead of holding up the run.
    THTTPLocation::Options trusting() const
    {
        THTTPLocation::Options options;
        options.caFile = testCaFile();
        options.connectTimeoutSeconds = 2;
        options.totalTimeoutSeconds = 4;
        options.stallSeconds = 2;
        return options;
    }
    // Written to the web folder once and compared byte for byte after a download; its size is also
    // the expected final progress value.
    const QByteArray history = QByteArrayLiteral("<QuorvelVersionHistory format=\"1\"/>\n");
};

// Qt Test runs this first and skips the test functions when it fails, so a missing fixture shows
// up as one clear message.
void TestHttpLocation::initTestCase()
{
    QVERIFY2(httpsPort("trusted") > 0, "the HTTPS fixture is not running (QUORVEL_UPDATE_HTTPS_DIR)");
    QVERIFY(writeFile(webFolder() + QStringLiteral("/hist/quorvelversions.xml"), history));
}

void TestHttpLocation::downloadWithTestCa()
{
    QTemporaryDir local;
    THTTPLocation http(trusting());
    // Starts at -1, a value no byte count has, so a hook that is not called fails the comparison
    // below.
    qint64 lastReceived = -1;
    http.SetProgressHook([&](qint64 received, qint64) { lastReceived = received; });
    // The folder comes without a closing slash here and with one in redirectFollowed(); the
    // request path checked below shows that the slash is added. The local name differs from the
    // remote one in its capitals, which shows that the given local name is used.
    const QString file = http.HTTPLocationLoadFileFromRemote(httpsUrl("trusted", QStringLiteral("/hist")),
                                                             QStringLiteral("quorvelversions.xml"), local.path(),
                                                             QStringLiteral("QuorvelVersions.xml"));
    QVERIFY2(!file.isEmpty(), qPrintable(http.LastError()));
    QCOMPARE(file, local.filePath(QStringLiteral("QuorvelVersions.xml")));
    QCOMPARE(readAll(file), history);
    QCOMPARE(http.LastHttpStatus(), 200L);
    QCOMPARE(lastReceived, qint64(history.size()));

    // The log may already hold requests of other tests, so the last entry is the one that counts.
    const QJsonObject request = httpsRequests().constLast();
    QCOMPARE(request.value(QStringLiteral("path")).toString(), QStringLiteral("/hist/quorvelversions.xml"));
    QCOMPARE(request.value(QStringLiteral("user_agent")).toString(), QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    QCOMPARE(request.value(QStringLiteral("accept")).toString(),
             QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
}

void TestHttpLocation::redirectFollowed()
{
    QTemporaryDir local;
    THTTPLocation http(trusting());
    const QString file = http.HTTPLocationLoadFileFromRemote(httpsUrl("trusted", QStringLiteral("/moved/hist/")),
                                                             QStringLiteral("quorvelversions.xml"), local.path(),
                                                             QStringLiteral("QuorvelVersions.xml"));
    QVERIFY2(!file.isEmpty(), qPrintable(http.LastError()));
    QCOMPARE(readAll(file), history);
    const QList<QJsonObject> requests = httpsRequests();
    // Guards the index size() - 2 below. A followed redirect leaves two entries at the end of the
    // log: the moved path, then its target.
    QVERIFY(requests.size() >= 2);
    QCOMPARE(requests.at(requests.size() - 2).value(QStringLiteral("path")).toString(),
             QStringLiteral("/moved/hist/quorvelversions.xml"));
    QCOMPARE(requests.constLast().value(QStringLiteral("path")).toString(), QStringLiteral("/hist/quorvelversions.xml"));
}

// Every refused download leaves the earlier local copy as it was.
void TestHttpLocation::refusedDownloads_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("trustTestCa");
    QTest::addColumn<QString>("reason");

    QTest::newRow("certificate of an untrusted CA") << httpsUrl("untrusted", QStringLiteral("/hist/")) << true
                                                    << "certificate";
    // The same address that works in downloadWithTestCa(); the missing CA file alone has to make
    // it fail.
    QTest::newRow("test CA not trusted by the system alone") << httpsUrl("trusted", QStringLiteral("/hist/")) << false
                                                             << "certificate";
    QTest::newRow("server speaks at most TLS 1.1") << httpsUrl("legacy", QStringLiteral("/hist/")) << true << "";
    QTest::newRow("not found") << httpsUrl("trusted", QStringLiteral("/nothing/")) << true << "404";
    // Sends plain http to the port of the HTTPS listener.
    QTest::newRow("plain http") << QStringLiteral("http://127.0.0.1:%1/hist/").arg(httpsPort("trusted")) << true
                                << "";
    QTest::newRow("nothing listening") << QStringLiteral("https://127.0.0.1:%1/hist/").arg(closedPort()) << true
                                       << "";
}

// Runs once per row. A refusal has to give an empty file name and an error text containing the
// row's reason, with the local folder unchanged.
void TestHttpLocation::refusedDownloads()
{
    QFETCH(QString, folder);
    QFETCH(bool, trustTestCa);
    QFETCH(QString, reason);

    QTemporaryDir local;
    const QString earlier = local.filePath(QStringLiteral("QuorvelVersions.xml"));
    // Stands in for the copy of an earlier update, so that a failed download which overwrites or
    // deletes it is noticed.
    QVERIFY(writeFile(earlier, QByteArrayLiteral("earlier copy")));
    THTTPLocation::Options options = trusting();
    if (!trustTestCa)
        options.caFile.clear();
    THTTPLocation http(options);
    const QString file = http.HTTPLocationLoadFileFromRemote(folder, QStringLiteral("quorvelversions.xml"),
                                                             local.path(), QStringLiteral("QuorvelVersions.xml"));
    QVERIFY(file.isEmpty());
    QVERIFY(!http.LastError().isEmpty());
    QVERIFY2(http.LastError().contains(reason, Qt::CaseInsensitive), qPrintable(http.LastError()));
    QCOMPARE(readAll(earlier), QByteArrayLiteral("earlier copy"));
    // The earlier copy has to be the sole file left, so a partial download under another name
    // fails the test too.
    QCOMPARE(QDir(local.path()).entryList(QDir::Files), QStringList{QStringLiteral("QuorvelVersions.xml")});
}

void TestHttpLocation::silentServersEndWithinBound_data()
{
    QTest::addColumn<bool>("stallBody");
    QTest::newRow("no TLS handshake") << false;
    QTest::newRow("headers, then nothing") << true;
}

// Covers two points at which a server can go quiet: before the TLS handshake is done, and after
// the headers, when the connection already stands.
void TestHttpLocation::silentServersEndWithinBound()
{
    QFETCH(bool, stallBody);
    SilentServer silent;
    const QString url = stallBody ? httpsUrl("trusted", QStringLiteral("/slow/hist/quorvelversions.xml"))
                                  : QStringLiteral("https://127.0.0.1:%1/quorvelversions.xml").arg(silent.Port());
    THTTPLocation http(trusting());
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!http.Get(url, &sink));
    const qint64 elapsed = clock.elapsed();
    qInfo("gave up after %lld ms: %s", elapsed, qPrintable(http.LastError()));
    // The options allow 4 seconds in total. The bound of 20 leaves room for a slow machine and
    // still catches a download that hangs.
    QVERIFY2(elapsed < 20000, qPrintable(QString::number(elapsed)));
    // Connecting, stalling and the total time have separate limits, so more than one wording is
    // accepted.
    QVERIFY(http.LastError().contains(QStringLiteral("timeout"), Qt::CaseInsensitive)
            || http.LastError().contains(QStringLiteral("timed out"), Qt::CaseInsensitive)
            || http.LastError().contains(QStringLiteral("too slow"), Qt::CaseInsensitive));
}

// The file has 200 * 1024 = 204800 bytes against a limit of 64 * 1024 = 65536, so the download has
// to be given up and the error has to name the size as the reason.
void TestHttpLocation::sizeLimit()
{
    QVERIFY(writeFile(webFolder() + QStringLiteral("/big/quorvelversions.xml"), QByteArray(200 * 1024, 'x')));
    THTTPLocation::Options options = trusting();
    options.maxBytes = 64 * 1024;
    THTTPLocation http(options);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QVERIFY(!http.Get(httpsUrl("trusted", QStringLiteral("/big/quorvelversions.xml")), &sink));
    QVERIFY2(http.LastError().contains(QStringLiteral("larger than")), qPrintable(http.LastError()));
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included after the class
// because Q_OBJECT stands in a .cpp file and the generated code needs the full definition.
QTEST_GUILESS_MAIN(TestHttpLocation)
#include "tst_httplocation.moc"
