// The program as a process outside the institute network: the local database
// beside the program and the user file on the desktop, issued with quorvel-cli.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// Starts the built program as a separate process and judges it from outside, by its exit code and
// its message log. Each test makes its own Run, whose folders and environment variables keep
// settings, desktop and log apart from those of the user and of other tests. One test starts
// without a user file and expects the program to end by itself; the other first issues the file
// and expects the program to keep running until it is told to stop.
class TestAppExternal : public QObject
{
    Q_OBJECT

    struct Run
    {
        QTemporaryDir dir;
        QTemporaryDir runtime;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QString file(const QString &name) const { return dir.filePath(name); }
        // A log that does not exist reads as empty, so an empty result stands for no message in
        // either case.
        QByteArray messages() const
        {
            QFile f(file(QStringLiteral("messages.log")));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
        Run()
        {
            // The desktop folder is created below the directory that becomes HOME, which is where
            // the user file is looked for.
            for (const char *folder : {"config", "temp", "Desktop/QuorvelVersions"})
                QDir().mkpath(file(QString::fromLatin1(folder)));
            QFile site(file(QStringLiteral("site.ini")));
            // Opening for writing is what creates the file; it stays empty, so it names neither a
            // share nor a database.
            site.open(QIODevice::WriteOnly); // no share: external use
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), file(QStringLiteral("config")));
            env.insert(QStringLiteral("HOME"), dir.path());
            env.insert(QStringLiteral("TEMP"), file(QStringLiteral("temp")));
            env.insert(QStringLiteral("TMPDIR"), runtime.path());
            env.insert(QStringLiteral("QUORVEL_SITE_CONFIG"), site.fileName());
            env.insert(QStringLiteral("QUORVEL_MESSAGE_LOG"), file(QStringLiteral("messages.log")));
        }
    };

    QDir bin_{qEnvironmentVariable("QUORVEL_BIN_DIR")};

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(bin_.filePath(QStringLiteral("quorvel"))));
        QVERIFY(QFile::exists(bin_.filePath(QStringLiteral("QuorvelMS.s3db"))));
    }

    void withoutUserFileStopsWithZero()
    {
        Run run;
        QProcess p;
        p.setProcessEnvironment(run.env);
        p.start(bin_.filePath(QStringLiteral("quorvel")), {});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // Refusing to go on is an orderly end here, so the code is 0 and only the log tells the
        // reason.
        QCOMPARE(p.exitCode(), 0);
        // Each log entry is one line with the title and the text separated by a tab.
        QCOMPARE(run.messages(),
                 QByteArray("LOGON FAILURE\tExternal User has no valid 'UserData.ini' file - Program must exit!\n"));
    }

    void issuedUserFileStartsTheProgram()
    {
        Run run;
        QProcess cli;
        // The tool writes straight to the place in this run's desktop folder where the program
        // expects the file, so it has to finish before the program starts.
        cli.start(bin_.filePath(QStringLiteral("quorvel-cli")),
                  {QStringLiteral("userfile"), QStringLiteral("--name"), QStringLiteral("Keller"),
                   QStringLiteral("--first-name"), QStringLiteral("Mara"), QStringLiteral("--name-id"),
                   QStringLiteral("MKE"), QStringLiteral("--email"), QStringLiteral("m.keller@uni.example"),
                   QStringLiteral("--phone"), QStringLiteral("4711"), QStringLiteral("--group"), QStringLiteral("EXT"),
                   QStringLiteral("--group-long"), QStringLiteral("Institute of Catalysis"), QStringLiteral("--out"),
                   run.file(QStringLiteral("Desktop/QuorvelVersions/UserData.ini"))});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 0);

        QProcess p;
        p.setProcessEnvironment(run.env);
        p.start(bin_.filePath(QStringLiteral("quorvel")), {});
        QVERIFY(p.waitForStarted());
        // Gives the start enough time to fail: without a valid user file the program would have
        // ended by itself, so still running after seven seconds means the file was accepted.
        QTest::qWait(7000);
        QCOMPARE(p.state(), QProcess::Running);
        ::kill(p.processId(), SIGTERM);
        // SIGTERM has to lead to a normal end with code 0, and the log must still be empty after
        // it.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(run.messages(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestAppExternal)
#include "tst_appexternal.moc"
