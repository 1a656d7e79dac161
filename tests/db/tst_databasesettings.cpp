// The [Database] keys of the site configuration and their defaults.
#include "siteconfig.h"
#include "tdatabasesettings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Quorvel;
using namespace Quorvel::Db;

class TestDatabaseSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWithoutFile();
    void keysAreRead();
    void timeout_data();
    void timeout();

private:
    SiteConfig write(const QByteArray &text);
    QTemporaryDir dir_;
    int files_ = 0;
};

// Each call writes a new file, numbered from 0 up, so two configurations in one test do not
// overwrite each other. QVERIFY returns without a value and cannot be used in a function that must
// return one; qFatal ends the whole run instead.
SiteConfig TestDatabaseSettings::write(const QByteArray &text)
{
    QFile file(dir_.filePath(QStringLiteral("site%1.ini").arg(files_++)));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(text);
    // Closing flushes the buffered text; without it FromFile, which opens the file anew by name,
    // could find it empty.
    file.close();
    return SiteConfig::FromFile(file.fileName());
}

void TestDatabaseSettings::defaultsWithoutFile()
{
    // The file exists but has no [Database] section, so the values checked below are all defaults.
    const TDatabaseSettings s = TDatabaseSettings::FromSiteConfig(write("[Other]\nX = 1\n"));
    QCOMPARE(s.Server, QStringLiteral("localhost"));
    QCOMPARE(s.Database, QStringLiteral("ZAL-DB"));
    QCOMPARE(s.User, QStringLiteral("QUORVEL"));
    QCOMPARE(s.EditorServer, QStringLiteral("localhost"));
    QCOMPARE(s.EditorUser, QStringLiteral("QUORVELMAILER"));
    QCOMPARE(s.ControlDatabase, QStringLiteral("ZAL-DB_trial"));
    // No secret has a default, and without an account the control connection stays closed.
    QVERIFY(s.Password.isEmpty());
    QVERIFY(s.EditorPassword.isEmpty());
    QVERIFY(s.ControlUser.isEmpty());
    QVERIFY(s.ControlPassword.isEmpty());
    QCOMPARE(s.ConnectTimeoutSeconds, 10);
}

void TestDatabaseSettings::keysAreRead()
{
    // The quoted password keeps its semicolon, equals sign and trailing blank and loses only the
    // quotes. The unquoted e#1 keeps its #, which starts no comment inside a value. EditorServer
    // is not given and must follow Server.
    const TDatabaseSettings s = TDatabaseSettings::FromSiteConfig(write(
        "[Database]\n"
        "Server = db.example.org/3051\n"
        "Database = /srv/firebird/zal.fdb\n"
        "User = READER\n"
        "Password = \"p;a=ss \"\n"
        "EditorUser = EDITOR\n"
        "EditorPassword = e#1\n"
        "ControlServer = admin.example.org\n"
        "ControlDatabase = trial\n"
        "ControlUser = SYSDBA\n"
        "ControlPassword = c\n"
        "ConnectTimeoutSeconds = 4\n"));
    QCOMPARE(s.Server, QStringLiteral("db.example.org/3051"));
    QCOMPARE(s.Database, QStringLiteral("/srv/firebird/zal.fdb"));
    QCOMPARE(s.User, QStringLiteral("READER"));
    QCOMPARE(s.Password, QStringLiteral("p;a=ss "));
    QCOMPARE(s.EditorServer, s.Server);
    QCOMPARE(s.EditorUser, QStringLiteral("EDITOR"));
    QCOMPARE(s.EditorPassword, QStringLiteral("e#1"));
    QCOMPARE(s.ControlServer, QStringLiteral("admin.example.org"));
    QCOMPARE(s.ControlDatabase, QStringLiteral("trial"));
    QCOMPARE(s.ControlUser, QStringLiteral("SYSDBA"));
    QCOMPARE(s.ControlPassword, QStringLiteral("c"));
    QCOMPARE(s.ConnectTimeoutSeconds, 4);

    // An empty server means the embedded engine on a database file.
    const TDatabaseSettings embedded =
        TDatabaseSettings::FromSiteConfig(write("[Database]\nServer =\nDatabase = /opt/demo.fdb\n"));
    // A key that is present but empty stays empty and does not fall back to localhost, the default
    // for a missing key. The editor's server follows it here too.
    QVERIFY(embedded.Server.isEmpty());
    QVERIFY(embedded.EditorServer.isEmpty());
}

// Numbers are held between 1 and 300 seconds: 0 and -5 become 1, and 100000 becomes 300. Text that
// is no number gives the default of 10, not one of the bounds.
void TestDatabaseSettings::timeout_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("seconds");
    QTest::newRow("given") << QByteArray("7") << 7;
    QTest::newRow("zero is raised to 1") << QByteArray("0") << 1;
    QTest::newRow("negative") << QByteArray("-5") << 1;
    QTest::newRow("too long") << QByteArray("100000") << 300;
    QTest::newRow("not a number") << QByteArray("soon") << 10;
}

// The value goes into the file as raw text, so parsing is tested together with the limits.
void TestDatabaseSettings::timeout()
{
    QFETCH(QByteArray, value);
    QFETCH(int, seconds);
    const TDatabaseSettings s =
        TDatabaseSettings::FromSiteConfig(write("[Database]\nConnectTimeoutSeconds = " + value + "\n"));
    QCOMPARE(s.ConnectTimeoutSeconds, seconds);
}

QTEST_GUILESS_MAIN(TestDatabaseSettings)
#include "tst_databasesettings.moc"
