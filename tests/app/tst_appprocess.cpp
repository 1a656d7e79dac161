// The program as a process: orderly stops end with exit code 0 after their
// message, and a second start hands over to the running instance.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Each test builds a Run for its environment, starts the real program in a QProcess and judges it
// from outside, by exit code, message log and files left behind. program_ is set in initTestCase,
// which Qt Test runs before the other slots.
class TestAppProcess : public QObject
{
    Q_OBJECT

    QString program_;
    QTemporaryDir programFolder_;

    // The environment of a started program, with its own settings, temporary folder and message
    // log. The folder is deleted together with the Run, so declare the Run before the QProcess
    // that uses it: locals are destroyed in reverse order.
    struct Run
    {
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QString messageLog() const { return dir.filePath(QStringLiteral("messages.log")); }
        // A log that does not exist reads as empty, so "no message" and "no log file" look the
        // same to the tests.
        QByteArray messages() const
        {
            QFile f(messageLog());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }

        // `runtime` comes from the caller because it decides who meets whom: two Runs given the
        // same folder share the single-instance socket while their settings and logs stay apart.
        // Without `site` an empty site.ini is written, so the variable still names an existing
        // file.
        explicit Run(const QString &runtime, const QByteArray &site = QByteArray())
        {
            QDir().mkpath(dir.filePath(QStringLiteral("config")));
            QDir().mkpath(dir.filePath(QStringLiteral("temp")));
            QFile siteFile(dir.filePath(QStringLiteral("site.ini")));
            if (siteFile.open(QIODevice::WriteOnly))
                siteFile.write(site);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
            env.insert(QStringLiteral("HOME"), dir.path());
            env.insert(QStringLiteral("TEMP"), dir.filePath(QStringLiteral("temp")));
            // The single-instance socket lives in the temporary folder.
            env.insert(QStringLiteral("TMPDIR"), runtime);
            env.insert(QStringLiteral("QUORVEL_SITE_CONFIG"), siteFile.fileName());
            env.insert(QStringLiteral("QUORVEL_MESSAGE_LOG"), messageLog());
        }
    };

    // Polls every 50 ms. The condition is tested before the deadline, so one that comes true
    // during the last pause still counts. qWait keeps the event loop running, which lets QProcess
    // notice state changes meanwhile.
    static bool waitFor(const std::function<bool()> &condition, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(50);
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        // A program folder of its own: the program and its two tables, nothing
        // else the build may put beside the program (no local database).
        const QDir bin(qEnvironmentVariable("QUORVEL_BIN_DIR"));
        for (const char *name : {"quorvel", "ELEMENTE.csv", "ISOTOPE.csv"}) {
            const QString from = bin.filePath(QString::fromLatin1(name));
            const QString to = programFolder_.filePath(QString::fromLatin1(name));
            // A failed copy here fails initTestCase, and Qt Test then skips the test functions.
            QVERIFY2(QFile::copy(from, to), qPrintable(from));
            QFile::setPermissions(to, QFile::permissions(from));
        }
        program_ = programFolder_.filePath(QStringLiteral("quorvel"));
    }

    void stopAfterMessageEndsWithZero()
    {
        QTemporaryDir runtime;
        Run run(runtime.path());
        QProcess p;
        p.setProcessEnvironment(run.env);
        p.start(program_, {});
        // False on a time-out and also when the program could not be started.
        QVERIFY(p.waitForFinished(30000));
        // Comes before the exit code, which means something only after a normal exit.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // outside the institute network: no local database in this run
        QCOMPARE(run.messages(), QByteArray("File not found!\tLocal Database not found. Program must exit!\n"));
    }

    void faultySiteConfigurationIsOneMessage_data()
    {
        QTest::addColumn<QByteArray>("site"); // empty: QUORVEL_SITE_CONFIG names a file that does not exist
        QTest::addColumn<QString>("expected");
        QTest::newRow("malformed") << QByteArray("[Web\nDepartmentPage = https://www.example.org/\n")
                                   << QStringLiteral("site.ini, line 1");
        QTest::newRow("named file missing") << QByteArray()
                                            << QStringLiteral("nowhere/site.ini (named by QUORVEL_SITE_CONFIG) does not exist");
    }

    void faultySiteConfigurationIsOneMessage()
    {
        QFETCH(QByteArray, site);
        QFETCH(QString, expected);
        QTemporaryDir runtime;
        Run run(runtime.path(), site);
        // The empty `site` of the second row acts as a switch: the variable is pointed at a folder
        // that was not created, replacing the site.ini written by the Run.
        if (site.isEmpty())
            run.env.insert(QStringLiteral("QUORVEL_SITE_CONFIG"), run.dir.filePath(QStringLiteral("nowhere/site.ini")));
        QProcess p;
        p.setProcessEnvironment(run.env);
        p.start(program_, {});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray messages = run.messages();
        // Each log entry ends with a line feed, so one line feed means one message. The text is
        // then searched, not compared whole, because the folder's path changes from run to run.
        QCOMPARE(messages.count('\n'), 1);
        QVERIFY2(messages.contains(expected.toUtf8()), messages.constData());
    }

    void missingTableFileEndsWithZero()
    {
        QTemporaryDir runtime;
        Run run(runtime.path());
        // The program is copied alone into the Run's folder. Both tables are missing beside it,
        // yet the expected log is a single line naming ISOTOPE.csv: the first gap found ends the
        // program.
        const QString copy = run.dir.filePath(QStringLiteral("quorvel"));
        QVERIFY(QFile::copy(program_, copy));
        QFile::setPermissions(copy, QFile::permissions(program_));
        QProcess p;
        p.setProcessEnvironment(run.env);
        p.start(copy, {});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(run.messages(), QByteArray("Error\tmissing 'ISOTOPE.csv' - program must terminate!\n"));
    }

    void secondStartHandsOverAndEnds()
    {
        // Shared by all three starts below; with separate folders the second start would not find
        // the first.
        QTemporaryDir runtime;
        QTemporaryDir share;
        QFile history(share.filePath(QStringLiteral("quorvelversions.xml")));
        QVERIFY(history.open(QIODevice::WriteOnly));
        history.close();
        // The first instance runs in internal use with an empty server entry:
        // it shows the server dialog and waits there.
        Run first(runtime.path(), "[Share]\nLocation = " + share.path().toUtf8() + "\n");
        QDir().mkpath(first.dir.filePath(QStringLiteral("config/QuorvelMS")));
        QFile settings(first.dir.filePath(QStringLiteral("config/QuorvelMS/Quorvel.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // The empty DBServerName is what brings up the "No Server Entry" message awaited below.
        settings.write("[Quorvel]\nFirstStart=FALSE\nRemUser=FALSE\nDBServerName=\nDBName=\n");
        // Closing flushes the text to disk before the program starts and reads it.
        settings.close();
        QProcess a;
        a.setProcessEnvironment(first.env);
        a.start(program_, {});
        QVERIFY(a.waitForStarted());
        // Seeing the message proves that the first instance is well into its start-up before the
        // second one is launched.
        QVERIFY2(waitFor([&] { return first.messages().contains("No Server Entry"); }, 20000), first.messages().constData());
        QCOMPARE(a.state(), QProcess::Running);

        // Same socket folder, but its own settings and log, so whatever the second start does
        // beyond handing over shows up in files the first instance does not touch.
        Run second(runtime.path());
        QProcess b;
        b.setProcessEnvironment(second.env);
        b.start(program_, {QStringLiteral("admin")});
        QVERIFY(b.waitForFinished(15000));
        QCOMPARE(b.exitCode(), 0);
        // It ended before any window or settings were touched.
        QVERIFY(second.messages().isEmpty());
        // The first instance's settings lie in another folder, so a file here could come only from
        // the second start.
        QVERIFY(!QFile::exists(second.dir.filePath(QStringLiteral("config/QuorvelMS/Quorvel.ini"))));
        QCOMPARE(a.state(), QProcess::Running);

        // kill() sends SIGKILL, so the first instance gets no chance to tidy up. The next start
        // has to cope with whatever is left in the shared folder.
        a.kill();
        QVERIFY(a.waitForFinished(10000));

        // With the first instance gone, a new start runs as the only one.
        QProcess c;
        // Reusing this environment is sound because its log was checked to be empty above: the
        // message found at the end must come from this start.
        c.setProcessEnvironment(second.env);
        c.start(program_, {});
        QVERIFY(c.waitForFinished(30000));
        QCOMPARE(c.exitCode(), 0);
        QVERIFY(second.messages().contains("Local Database not found"));
    }
};

// The test itself runs on a QCoreApplication and needs no display; the programs it starts get the
// offscreen platform from their environment.
QTEST_GUILESS_MAIN(TestAppProcess)
#include "tst_appprocess.moc"
