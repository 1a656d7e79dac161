// quorvel-cli export-local-db against the institute database on the loopback
// Firebird server of the test fixture, compared with the local database the
// build makes from the catalogue seed.
#include "tquorveldm.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Quorvel::Db::TQuorvelDM;

namespace {

// Names come back in the order LoadOrganisation delivers its rows, so a caller that compares two
// databases has to sort both lists first.
QStringList organisationNames(TQuorvelDM &dm)
{
    QStringList names;
    for (const auto &p : dm.LoadOrganisation())
        names << p.Name;
    return names;
}

} // namespace

class TestCliExportLocalDb : public QObject
{
    Q_OBJECT

private slots:
    void exportedFileServesTheLoaders()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("QuorvelMS.s3db"));
        QProcess p;
        p.start(QDir(qEnvironmentVariable("QUORVEL_BIN_DIR")).filePath(QStringLiteral("quorvel-cli")),
                {QStringLiteral("export-local-db"), QStringLiteral("--out"), out});
        // False also when the program could not be started or still runs after 60 seconds, so the
        // exit code below is read only from a finished process.
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QVERIFY(p.readAllStandardOutput().contains("MS_METHOD: "));
        QVERIFY(!QFile::exists(out + QStringLiteral(".part")));

        TQuorvelDM exported;
        // Each file gets its own TQuorvelDM, because both databases have to stay open side by side
        // for the comparisons below.
        QVERIFY(exported.OpenLocalDatabaseFile(out));
        TQuorvelDM built;
        QVERIFY(built.OpenLocalDatabaseFile(QDir(qEnvironmentVariable("QUORVEL_BIN_DIR")).filePath(QStringLiteral("QuorvelMS.s3db"))));

        // The institute database and the built file come from the same seed.
        QVERIFY(!exported.LoadToxicity().isEmpty());
        // The check for a non-empty list comes first, since two empty lists would compare as equal
        // and prove nothing.
        QCOMPARE(exported.LoadToxicity(), built.LoadToxicity());
        QCOMPARE(exported.LoadProperties(), built.LoadProperties());
        QCOMPARE(exported.LoadPropertiesCHN(), built.LoadPropertiesCHN());
        QCOMPARE(exported.LoadPropertiesXPS(), built.LoadPropertiesXPS());
        QCOMPARE(exported.LoadXPSExports(), built.LoadXPSExports());
        QCOMPARE(exported.LoadPurification(), built.LoadPurification());
        // The MS methods are compared by row count and by the Method of the first row; the loaders
        // after them by row count alone.
        QCOMPARE(exported.LoadMSMethods().size(), built.LoadMSMethods().size());
        QCOMPARE(exported.LoadMSMethods().first().Method, built.LoadMSMethods().first().Method);
        QCOMPARE(exported.LoadMSRequests().size(), built.LoadMSRequests().size());
        QCOMPARE(exported.LoadMSSeparations().size(), built.LoadMSSeparations().size());
        QCOMPARE(exported.LoadMSSolvents().size(), built.LoadMSSolvents().size());
        QCOMPARE(exported.LoadXPSAddExperiments().size(), built.LoadXPSAddExperiments().size());

        // The organisation parameters travel, the mail account does not.
        const QStringList names = organisationNames(exported);
        QVERIFY(names.contains(QStringLiteral("HomePage_MS")));
        QVERIFY(names.contains(QStringLiteral("SendMail_MS")));
        QVERIFY(!names.contains(QStringLiteral("SendMail_MS_Login")));
        QVERIFY(!names.contains(QStringLiteral("SendMail_MS_Pass")));
        // The local database built with the program is made by the same rule.
        QStringList builtNames = organisationNames(built);
        // QStringList equality depends on order, so both sides are sorted; names itself is const
        // and needs a copy for that.
        QStringList exportedNames = names;
        builtNames.sort();
        exportedNames.sort();
        QCOMPARE(exportedNames, builtNames);
    }

    void unreachableDatabaseLeavesNoFile()
    {
        QTemporaryDir dir;
        QFile site(dir.filePath(QStringLiteral("site.ini")));
        QVERIFY(site.open(QIODevice::WriteOnly));
        // The server entry names port 1 on the loopback, where no Firebird server is expected. The
        // connect timeout of 3 seconds stays far below the 60 seconds the test waits, so a slow
        // refusal still ends as an exit code and not as a test timeout.
        site.write("[Database]\nServer = 127.0.0.1/1\nDatabase = /nonexistent/zal.fdb\nConnectTimeoutSeconds = 3\n");
        // Closing flushes the buffered text, which must be on disk before the other process reads
        // it.
        site.close();
        const QString out = dir.filePath(QStringLiteral("QuorvelMS.s3db"));
        QProcess p;
        // Starts from the full environment and adds one variable, because setProcessEnvironment
        // replaces everything the child would otherwise inherit.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVEL_SITE_CONFIG"), site.fileName());
        p.setProcessEnvironment(env);
        p.start(QDir(qEnvironmentVariable("QUORVEL_BIN_DIR")).filePath(QStringLiteral("quorvel-cli")),
                {QStringLiteral("export-local-db"), QStringLiteral("--out"), out});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestCliExportLocalDb)
#include "tst_cli_exportlocaldb.moc"
