/*
 * Exercises TQTXNetworkPath against a running Samba fixture and against plain local folders:
 * connecting with an account, the error text for each kind of failure, file tests and reads. Each
 * test builds its own path object, so no connection carries over, but the share's folder on disk
 * is common to the tests. init() therefore rewrites the history file every time, since one test
 * deletes it. Where a failure is expected, the tests look at the state the object is left in as
 * well as at the return value.
 */
#include "tqtxnetworkpath.h"
#include "updatetestsupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::Update;
using namespace UpdateTest;

class TestNetworkPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void connectWithUpdateAccount();
    void connectTrimsHostAndPath();
    void connectFailures_data();
    void connectFailures();
    void silentServerEndsWithinBound();
    void fileTestWithoutConnection();
    void fileReadThroughConnection();
    void reconnectReplacesConnection();
    void mountedFolder();

private:
    // The disk side of the share: a file written here is the one the tests then reach through SMB.
    QString historyFile() const { return shareFolder() + QStringLiteral("/quorvelversions.xml"); }
};

void TestNetworkPath::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip the test functions, so a missing fixture
    // gives one clear message instead of a row of connection errors.
    QVERIFY2(sambaRunning(), "the Samba fixture is not running (QUORVEL_UPDATE_SAMBA_DIR)");
    QVERIFY(!sambaPassword().isEmpty());
}

void TestNetworkPath::init()
{
    // Runs before every test function and every data row. The read test compares these exact 24
    // bytes.
    QVERIFY(writeFile(historyFile(), QByteArrayLiteral("<QuorvelVersionHistory/>")));
}

void TestNetworkPath::connectWithUpdateAccount()
{
    TQTXNetworkPath path;
    QVERIFY2(path.Connect(QStringLiteral("127.0.0.1"), shareLocation(), QStringLiteral("UpdateUser"), sambaPassword()),
             qPrintable(path.LastError()));
    QVERIFY(path.Connected());
    QVERIFY(path.Owned());
    QVERIFY(!path.Failed());
    QCOMPARE(path.LastError(), QString());
    QCOMPARE(path.HostName(), QStringLiteral("127.0.0.1"));
    QCOMPARE(path.URI(), shareLocation());
    // While connected, the name is joined to the URI with a slash. After Disconnect() the URI is
    // empty and the same call returns the name unchanged.
    QCOMPARE(path.getRelativePath(QStringLiteral("quorvelversions.xml")), shareLocation() + QStringLiteral("/quorvelversions.xml"));

    path.Disconnect(false);
    QVERIFY(!path.Connected());
    QVERIFY(!path.Owned());
    QCOMPARE(path.URI(), QString());
    QCOMPARE(path.HostName(), QString());
    QCOMPARE(path.getRelativePath(QStringLiteral("quorvelversions.xml")), QStringLiteral("quorvelversions.xml"));
}

void TestNetworkPath::connectTrimsHostAndPath()
{
    TQTXNetworkPath path;
    // The host ends in the control character 0x01, which QString::trimmed() would keep because it
    // isn't white space, so the trimming has to take off control characters too.
    QVERIFY2(path.Connect(QStringLiteral(" \t127.0.0.1\x01"), QStringLiteral("  ") + shareLocation() + QStringLiteral("\r\n"),
                          QStringLiteral("UpdateUser"), sambaPassword()),
             qPrintable(path.LastError()));
    QCOMPARE(path.HostName(), QStringLiteral("127.0.0.1"));
    QCOMPARE(path.RemotePath(), shareLocation());
}

void TestNetworkPath::connectFailures_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<QString>("expectedError");

    const QString prefix = QStringLiteral("Failed to connect - ");
    // The expected texts are beginnings only, compared with startsWith(), so whatever detail
    // follows the colon may vary.
    QTest::newRow("wrong password") << "127.0.0.1" << shareLocation() << false << prefix + "Invalid password: ";
    QTest::newRow("share the account may not use") << "127.0.0.1" << shareLocation(QStringLiteral("QuorvelDenied")) << true
                                                   << prefix + "Access_denied: ";
    QTest::newRow("no such share") << "127.0.0.1" << shareLocation(QStringLiteral("NoSuchShare")) << true
                                   << prefix + "Bad network Name: ";
    QTest::newRow("nothing listening") << "127.0.0.1"
                                       << QStringLiteral("smb://127.0.0.1:%1/QuorvelMS").arg(closedPort()) << true
                                       << prefix + "No_Net_or_bad_path: ";
    QTest::newRow("empty host") << "" << shareLocation() << true << "Failed to connect, invalid hostname error";
    // Tabs and line ends count as nothing: after trimming, this host is the same as the empty one
    // and gives the same error.
    QTest::newRow("blank host") << " \t\r\n" << shareLocation() << true << "Failed to connect, invalid hostname error";
    // A local folder that doesn't exist reports the same text as a missing share, and so does a
    // path that isn't absolute.
    QTest::newRow("missing folder") << "127.0.0.1" << "/nonexistent/quorvel/share" << true << prefix + "Bad network Name: ";
    QTest::newRow("relative folder") << "127.0.0.1" << "share/QuorvelMS" << true << prefix + "Bad network Name: ";
}

void TestNetworkPath::connectFailures()
{
    QFETCH(QString, host);
    QFETCH(QString, location);
    QFETCH(bool, rightPassword);
    QFETCH(QString, expectedError);

    const QString password = rightPassword ? sambaPassword() : QStringLiteral("wrongpasswd7!");
    TQTXNetworkPath path;
    QVERIFY(!path.Connect(host, location, QStringLiteral("UpdateUser"), password));
    QVERIFY(!path.Connected());
    QVERIFY(path.Failed());
    QVERIFY2(path.LastError().startsWith(expectedError), qPrintable(path.LastError()));
    // Neither the password tried nor the right one may appear in the text, because the version
    // check passes it on to its status line.
    QVERIFY(!path.LastError().contains(password));
    QVERIFY(!path.LastError().contains(sambaPassword()));
    QCOMPARE(path.URI(), QString());

    path.ClearLastError();
    QVERIFY(!path.Failed());
    QCOMPARE(path.LastError(), QString());
}

// A server that takes the connection and never answers must not hold the
// start: the connection attempt ends after its timeout.
void TestNetworkPath::silentServerEndsWithinBound()
{
    SilentServer silent;
    // The argument is in milliseconds. Read as seconds, 1500 could never stay under the limit
    // checked below.
    TQTXNetworkPath path(1500);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!path.Connect(QStringLiteral("127.0.0.1"), QStringLiteral("smb://127.0.0.1:%1/QuorvelMS").arg(silent.Port()),
                          QStringLiteral("UpdateUser"), sambaPassword()));
    // This is a second attempt on the silent server, so the measured time covers two waits. The
    // 15000 ms limit is ten times the timeout, which leaves room for a slow machine and still
    // catches a hang.
    QVERIFY(!path.FileExists(QStringLiteral("smb://127.0.0.1:%1/QuorvelMS").arg(silent.Port()),
                             QStringLiteral("quorvelversions.xml")));
    const qint64 elapsed = clock.elapsed();
    qInfo("silent SMB server: connect and file test gave up after %lld ms: %s", elapsed, qPrintable(path.LastError()));
    QVERIFY2(elapsed < 15000, qPrintable(QString::number(elapsed)));
    QVERIFY(path.LastError().startsWith(QStringLiteral("Failed to connect - ")));
}

// The file test uses the desktop user's own access (guest here) when there
// is no connection.
void TestNetworkPath::fileTestWithoutConnection()
{
    TQTXNetworkPath path;
    QVERIFY(path.FileExists(shareLocation(), QStringLiteral("quorvelversions.xml")));
    QVERIFY(!path.FileExists(shareLocation(), QStringLiteral("QuorvelVersions.xml.missing")));
    QVERIFY(!path.FileExists(shareLocation(QStringLiteral("QuorvelEmpty")), QStringLiteral("quorvelversions.xml")));
    // The same object found this file a moment ago, so the next answer must come from the share
    // again and not from a remembered result.
    QVERIFY(QFile::remove(historyFile()));
    QVERIFY(!path.FileExists(shareLocation(), QStringLiteral("quorvelversions.xml")));
}

void TestNetworkPath::fileReadThroughConnection()
{
    const QByteArray big(300 * 1024, 'q');
    QVERIFY(writeFile(shareFolder() + QStringLiteral("/big.bin"), big));
    TQTXNetworkPath path;
    QVERIFY(path.Connect(QStringLiteral("127.0.0.1"), shareLocation(), QStringLiteral("UpdateUser"), sambaPassword()));
    QByteArray data;
    QString error;
    QCOMPARE(path.ReadFile(shareLocation(), QStringLiteral("quorvelversions.xml"), &data, 1024, &error), 0);
    QCOMPARE(data, QByteArrayLiteral("<QuorvelVersionHistory/>"));
    // The fourth argument is a size limit. The file has 300 * 1024 = 307200 bytes, which fits
    // under 1 << 20 = 1048576; with a limit of 1024 the read must fail with a text, not return a
    // shortened file.
    QCOMPARE(path.ReadFile(shareLocation(), QStringLiteral("big.bin"), &data, 1 << 20, &error), 0);
    QCOMPARE(data, big);
    QVERIFY(path.ReadFile(shareLocation(), QStringLiteral("big.bin"), &data, 1024, &error) != 0);
    QVERIFY(!error.isEmpty());
    QVERIFY(path.ReadFile(shareLocation(), QStringLiteral("absent.xml"), &data, 1024, &error) != 0);
}

void TestNetworkPath::reconnectReplacesConnection()
{
    TQTXNetworkPath path;
    QVERIFY(path.Connect(QStringLiteral("127.0.0.1"), shareLocation(), QStringLiteral("UpdateUser"), sambaPassword()));
    // Connect() is called on an object that is still connected, with no Disconnect() in between;
    // the new URI must take the place of the old one.
    QVERIFY(path.Connect(QStringLiteral("127.0.0.1"), shareLocation(QStringLiteral("QuorvelEmpty")),
                         QStringLiteral("UpdateUser"), sambaPassword()));
    QCOMPARE(path.URI(), shareLocation(QStringLiteral("QuorvelEmpty")));
    // A failed attempt leaves no connection behind.
    QVERIFY(!path.Connect(QStringLiteral("127.0.0.1"), shareLocation(), QStringLiteral("UpdateUser"),
                          QStringLiteral("wrongpasswd7!")));
    QVERIFY(!path.Connected());
    QCOMPARE(path.URI(), QString());
}

void TestNetworkPath::mountedFolder()
{
    QTemporaryDir mounted;
    QVERIFY(writeFile(mounted.filePath(QStringLiteral("quorvelversions.xml")), QByteArrayLiteral("<x/>")));
    TQTXNetworkPath path;
    // With a folder as location, an empty password is enough to connect.
    QVERIFY2(path.Connect(QStringLiteral("fileserver"), mounted.path(), QStringLiteral("UpdateUser"), QString()),
             qPrintable(path.LastError()));
    QCOMPARE(path.URI(), mounted.path());
    QVERIFY(path.FileExists(mounted.path(), QStringLiteral("quorvelversions.xml")));
    QVERIFY(path.FileExists(QStringLiteral("file://") + mounted.path(), QStringLiteral("quorvelversions.xml")));
    // The file was written in lower case, so this expects names to be case-sensitive, as on Linux
    // file systems.
    QVERIFY(!path.FileExists(mounted.path(), QStringLiteral("QuorvelVersions.xml")));
    QByteArray data;
    // The error argument is left out here, so callers that need just the return code can omit it.
    QCOMPARE(path.ReadFile(mounted.path(), QStringLiteral("quorvelversions.xml"), &data, 100), 0);
    QCOMPARE(data, QByteArrayLiteral("<x/>"));

    QVERIFY(writeFile(mounted.filePath(QStringLiteral("plain-file")), QByteArrayLiteral("x")));
    // The path exists but isn't a folder, which has its own error text, different from that of a
    // missing folder.
    QVERIFY(!path.Connect(QStringLiteral("fileserver"), mounted.filePath(QStringLiteral("plain-file")),
                          QStringLiteral("UpdateUser"), QString()));
    QVERIFY2(path.LastError().startsWith(QStringLiteral("Failed to connect - Bad device type: ")),
             qPrintable(path.LastError()));
}

// The guiless variant creates a QCoreApplication, so no display is needed. The moc include after
// it is required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestNetworkPath)
#include "tst_networkpath.moc"
