// The commands of quorvel-cli that open the institute database say which site
// configuration they read and which of its keys the connection lacked; a
// QUORVEL_SITE_CONFIG that names no file is an error naming that path.
#include "cliprocess.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// The rows share one temporary folder, holding the copied program and the site.ini that the test
// rewrites for each row. No row may rely on what an earlier one left there or in
// QUORVEL_SITE_CONFIG.
class TestCliSiteConfig : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString cli_; // a copy with no site.ini beside it

    // Listening on port 0 lets the system pick a free port. The number must be read before close,
    // which resets it; afterwards nothing listens there, so a connection is refused quickly.
    static quint16 closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

private slots:
    void initTestCase()
    {
        cli_ = dir_.filePath(QStringLiteral("quorvel-cli"));
        QVERIFY(QFile::copy(TestSupport::CliPath(), cli_));
        QFile::setPermissions(cli_, QFile::permissions(TestSupport::CliPath()));
        // The rows without a configuration expect that neither place searched has a file. One in
        // /etc would change their messages, and failing in initTestCase keeps the rows from
        // running at all.
        QVERIFY2(!QFile::exists(QStringLiteral("/etc/quorvel/site.ini")), "this machine has a site configuration");
    }

    void commandsNameTheConfigurationAndTheMissingKeys_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("site"); // "-": QUORVEL_SITE_CONFIG unset; "missing": it names no file
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");

        const QString port = QString::number(closedPort());
        const QString siteFile = dir_.filePath(QStringLiteral("site.ini"));
        const QString missing = dir_.filePath(QStringLiteral("nowhere/site.ini"));
        const QString none = QStringLiteral("no site configuration (QUORVEL_SITE_CONFIG is not set and none of %1, "
                                            "/etc/quorvel/site.ini exists)")
                                 .arg(dir_.filePath(QStringLiteral("site.ini")));
        // Both commands go through the same four situations, which gives eight rows and holds them
        // to the same wording.
        for (const QString &command : {QStringLiteral("catalogues"), QStringLiteral("export-local-db")}) {
            // With no file found, all four keys have to be listed as lacking, in this order.
            QTest::addRow("%s: none found", qPrintable(command))
                << command << QByteArray("-")
                << QStringList{none, QStringLiteral("[Database] lacks Server, Database, User, Password")} << QStringList();
            // A named file that does not exist must end in its own error, so the text about
            // lacking keys may not appear as well.
            QTest::addRow("%s: named file missing", qPrintable(command))
                << command << QByteArray("missing")
                << QStringList{QStringLiteral("Site configuration %1 (named by QUORVEL_SITE_CONFIG) does not exist.").arg(missing)}
                << QStringList{QStringLiteral("lacks")};
            // Three of the four keys are given, so only Password may be listed. The port is the
            // closed one, which lets the connection fail without a server.
            QTest::addRow("%s: server without password", qPrintable(command))
                << command << ("[Database]\nServer = 127.0.0.1/" + port.toUtf8() + "\nDatabase = ZAL-DB\nUser = QUORVEL\n")
                << QStringList{QStringLiteral("site configuration %1; [Database] lacks Password").arg(siteFile)}
                << QStringList();
            // An embedded database needs no password, so its absence is not reported. The line
            // feed in the expected text makes sure that nothing follows the path, such as a list
            // of keys.
            QTest::addRow("%s: embedded, nothing lacking", qPrintable(command))
                << command << QByteArray("[Database]\nServer = embedded\nDatabase = /nonexistent/quorvel.fdb\nUser = QUORVEL\n")
                << QStringList{QStringLiteral("the settings of site configuration %1\n").arg(siteFile)}
                << QStringList{QStringLiteral("lacks")};
        }
    }

    void commandsNameTheConfigurationAndTheMissingKeys()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, site);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);

        const QString siteFile = dir_.filePath(QStringLiteral("site.ini"));
        // The program also looks for site.ini beside itself, which is this folder, so a file from
        // the previous row would be found in the row that expects none.
        QFile::remove(siteFile);
        if (site == "-") {
            qunsetenv("QUORVEL_SITE_CONFIG");
        } else if (site == "missing") {
            qputenv("QUORVEL_SITE_CONFIG", dir_.filePath(QStringLiteral("nowhere/site.ini")).toUtf8());
        } else {
            QFile file(siteFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(site);
            file.close();
            // Stays set after the row. That does no harm, because each row sets or unsets the
            // variable before it starts the program.
            qputenv("QUORVEL_SITE_CONFIG", siteFile.toUtf8());
        }
        const QString out = dir_.filePath(QStringLiteral("out.s3db"));
        QStringList arguments{command};
        // Only the export takes an output path; for catalogues the final check on that file holds
        // by itself.
        if (command == u"export-local-db")
            arguments << QStringLiteral("--out") << out;
        const TestSupport::CliRun run = TestSupport::RunProgram(cli_, arguments);
        const QString err = QString::fromUtf8(run.err);
        // No row leads to a usable database, so each one ends with 1. The message carries standard
        // error, as the code alone would not say which step failed.
        QVERIFY2(run.exitCode == 1, qPrintable(QString::number(run.exitCode) + u' ' + err));
        for (const QString &text : expected)
            QVERIFY2(err.contains(text), qPrintable(err));
        for (const QString &text : absent)
            QVERIFY2(!err.contains(text), qPrintable(err));
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestCliSiteConfig)
#include "tst_cli_siteconfig.moc"
