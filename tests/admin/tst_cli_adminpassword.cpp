// quorvel-cli admin-password as an administrator runs it.
#include "cliprocess.h"
#include "siteconfig.h"
#include "tadminlogin.h"
#include "tadminpassword.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Quorvel::Admin::TAdminLogin;
using Quorvel::Admin::TAdminPassword;
using TestSupport::RunCli;

// Runs the command line tool as a separate step, feeds it a password as input and examines exit
// code, output and error text. On success the output is a piece of site configuration, which is
// read back through SiteConfig and TAdminLogin or checked with Verify(), so the tool and the login
// must agree on the format. On refusal the output has to stay empty and the reason goes to the
// error text.
class TestCliAdminPassword : public QObject
{
    Q_OBJECT

private slots:
    void writesTheLinesTheProgramAccepts()
    {
        // The password contains a blank, the hash separator $ and characters with a meaning in INI
        // files. None of them can disturb the file, as only the hash is written. The line end
        // closes the input and is not part of the password.
        const auto run = RunCli({QStringLiteral("admin-password"), QStringLiteral("--user"), QStringLiteral("mgr"),
                                 QStringLiteral("--iterations"), QStringLiteral("2000")},
                                "pa$$ w0rd;#=x\n");
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.out.contains("pa$$"), run.out.constData());
        // The output pasted into a site configuration logs the administrator in.
        QTemporaryDir dir;
        QFile site(dir.filePath(QStringLiteral("site.ini")));
        QVERIFY(site.open(QIODevice::WriteOnly));
        site.write("[Database]\nServer = db\n" + run.out);
        // Closing writes out the buffered text, which has to be in the file before FromFile()
        // reads it by name.
        site.close();
        TAdminLogin login = TAdminLogin::FromSiteConfig(Quorvel::SiteConfig::FromFile(site.fileName()));
        QCOMPARE(login.ConfigurationProblem(), QString());
        // One character is missing at the end, which shows that the text after ;#= counts as part
        // of the password.
        QVERIFY(!login.CheckUser(QStringLiteral("mgr"), QStringLiteral("pa$$ w0rd;#=")));
        QVERIFY(login.CheckUser(QStringLiteral("mgr"), QStringLiteral("pa$$ w0rd;#=x")));
        QVERIFY(run.out.startsWith("[Admin]\nUser = mgr\nPasswordHash = pbkdf2-sha256$2000$"));
    }

    void hashLineAloneByDefault()
    {
        const auto run = RunCli({QStringLiteral("admin-password")}, "another-secret\n");
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.count('\n'), 1);
        QVERIFY(run.out.startsWith("PasswordHash = "));
        // Everything after the first = is taken, because the base64 fields may end in =
        // themselves. A 32-byte hash is 44 characters long, the last one being such padding.
        const QString hash = QString::fromUtf8(run.out).section(u'=', 1).trimmed();
        QVERIFY(hash.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(TAdminPassword::DefaultIterations)));
        QVERIFY(TAdminPassword::Verify(QStringLiteral("another-secret"), hash));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("message");
        // Seven characters, one below the minimum. The rows about options use a password of
        // sufficient length, so that only the option can be the cause.
        QTest::newRow("short") << QStringList() << QByteArray("seven77\n") << QByteArray("at least 8 characters");
        QTest::newRow("nothing") << QStringList() << QByteArray() << QByteArray("no password");
        QTest::newRow("iterations") << QStringList{"--iterations", "10"} << QByteArray("long enough\n")
                                    << QByteArray("--iterations must be");
        QTest::newRow("option") << QStringList{"--salt", "x"} << QByteArray("long enough\n") << QByteArray("unknown option --salt");
    }

    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, message);
        const auto run = RunCli(QStringList{QStringLiteral("admin-password")} + arguments, input);
        QCOMPARE(run.exitCode, 2);
        // Nothing may be printed on refusal, so that no unusable line can end up in a
        // configuration.
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains(message), run.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliAdminPassword)
#include "tst_cli_adminpassword.moc"
