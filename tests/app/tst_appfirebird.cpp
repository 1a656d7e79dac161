// The program as a process against the institute database on the loopback
// Firebird server of the test fixture: the remembered logon, its orderly stop,
// the close sequence run by a log-out (SIGTERM), and a second start with
// "admin" handing the administration menu to the running program.
#include "siteconfig.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// Starts the program as a process with a settings file written beforehand, so the logon needs no
// dialog. prepare() fills a Run with a site configuration, a remembered user and the environment;
// the test then starts the program and observes it through exit code, message log, settings file
// and error output. A program that stays up is ended with SIGTERM, and files written on closing
// are read only after it has finished.
class TestAppFirebird : public QObject
{
    Q_OBJECT

    QString program_;
    // Shared by all tests of the class; initTestCase() puts the version file into it before the
    // first run.
    QTemporaryDir share_;

    struct Run
    {
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QString file(const QString &name) const { return dir.filePath(name); }
        // A missing file gives an empty result, so a test can poll for content before the program
        // has created the file.
        QByteArray read(const QString &name) const
        {
            QFile f(file(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
    };

    // A site configuration of the fixture's server plus the share folder that
    // makes this run an internal one, and a settings file with a remembered user.
    void prepare(Run &run, const QByteArray &surname, const QByteArray &nameID)
    {
        // Reads the fixture's setting from the test's own environment. Only run.env is changed
        // further down, so the next test finds the original path here again.
        const QString fixtureSite = qEnvironmentVariable("QUORVEL_SITE_CONFIG");
        QFile base(fixtureSite);
        QVERIFY2(base.open(QIODevice::ReadOnly), qPrintable(fixtureSite));
        const Quorvel::SiteConfig config = Quorvel::SiteConfig::FromFile(fixtureSite);
        QFile site(run.file(QStringLiteral("site.ini")));
        QVERIFY(site.open(QIODevice::WriteOnly));
        // The fixture's configuration is kept as it is and the share section is added behind it;
        // the leading line break keeps the header on a line of its own.
        site.write(base.readAll() + "\n[Share]\nLocation = " + share_.path().toUtf8() + "\n");
        site.close();
        QDir().mkpath(run.file(QStringLiteral("config/QuorvelMS")));
        QFile settings(run.file(QStringLiteral("config/QuorvelMS/Quorvel.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // RemUser=TRUE together with the two stored names is what makes the program log on by
        // itself. Server and database are copied from the site configuration, so both files name
        // the same database.
        settings.write("[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=" + surname + "\nStoredUserID=" + nameID
                       + "\nDBServerName=" + config.Value(QStringLiteral("Database"), QStringLiteral("Server")).toUtf8()
                       + "\nDBName=" + config.Value(QStringLiteral("Database"), QStringLiteral("Database")).toUtf8() + "\n");
        settings.close();
        QDir().mkpath(run.file(QStringLiteral("temp")));
        run.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run.env.insert(QStringLiteral("XDG_CONFIG_HOME"), run.file(QStringLiteral("config")));
        // Moves home, settings and temporary files into the run's folder, so runs do not see each
        // other's state.
        run.env.insert(QStringLiteral("HOME"), run.dir.path());
        run.env.insert(QStringLiteral("TEMP"), run.file(QStringLiteral("temp")));
        run.env.insert(QStringLiteral("TMPDIR"), run.file(QStringLiteral("temp")));
        run.env.insert(QStringLiteral("QUORVEL_SITE_CONFIG"), site.fileName());
        run.env.insert(QStringLiteral("QUORVEL_MESSAGE_LOG"), run.file(QStringLiteral("messages.log")));
    }

private slots:
    void initTestCase()
    {
        program_ = QDir(qEnvironmentVariable("QUORVEL_BIN_DIR")).filePath(QStringLiteral("quorvel"));
        QVERIFY(QFile::exists(program_));
        QFile history(share_.filePath(QStringLiteral("quorvelversions.xml")));
        // Creating the file is enough; it stays empty.
        QVERIFY(history.open(QIODevice::WriteOnly));
    }

    void failedRememberedLogonStopsWithZero()
    {
        Run run;
        prepare(run, "Nobody", "ZZZ");
        QProcess p;
        p.setProcessEnvironment(run.env);
        p.start(program_, {});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // The failed logon gives two entries, first the error and then the notice that the program
        // ends, and the exit code is still 0.
        QCOMPARE(run.read(QStringLiteral("messages.log")),
                 QByteArray("Logon Error\tLogon incorrect! Please try again!\nLOGON FAILURE\tProgram must exit!\n"));
        // A stop leaves the remember-me state as it was.
        QVERIFY(run.read(QStringLiteral("config/QuorvelMS/Quorvel.ini")).contains("StoredUserName=Nobody\n"));
    }

    void logOutRunsTheCloseSequence()
    {
        Run run;
        prepare(run, "Brandt", "ABR");
        QProcess p;
        p.setProcessEnvironment(run.env);
        p.start(program_, {});
        QVERIFY(p.waitForStarted());
        // splash (2 s after the check), then the main window with the remembered user
        QTest::qWait(7000);
        // Nobody/ZZZ would have ended the program by now, so still running shows that the
        // remembered user was accepted.
        QCOMPARE(p.state(), QProcess::Running);
        ::kill(p.processId(), SIGTERM);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(run.read(QStringLiteral("messages.log")), QByteArray());
        const QByteArray settings = run.read(QStringLiteral("config/QuorvelMS/Quorvel.ini"));
        // Read after the process has ended, because the close sequence writes the settings. The
        // three lines are compared as one block, so their order counts as well.
        QVERIFY2(settings.contains("RemUser=TRUE\nStoredUserName=Brandt\nStoredUserID=ABR\n"), settings.constData());
        // The window section shows that the main window was really closed in order and saved its
        // state, not just that the process ended.
        QVERIFY2(settings.contains("[frmMain]\nShowCmd=1\n") && settings.contains("\nNormPos="), settings.constData());
    }

    void secondStartWithAdminGivesTheRunningWindowItsMenu()
    {
        Run run;
        prepare(run, "Brandt", "ABR");
        QProcess first;
        first.setProcessEnvironment(run.env);
        first.start(program_, {});
        QVERIFY(first.waitForStarted());
        // The version check has decided the mode once it wrote its state.
        QDeadlineTimer checked(30000);
        // Polls the settings file for the section instead of waiting a fixed time, for at most 30
        // seconds.
        while (!run.read(QStringLiteral("config/QuorvelMS/Quorvel.ini")).contains("[VersionCheck]") && !checked.hasExpired())
            QTest::qWait(100);
        QCOMPARE(first.state(), QProcess::Running);
        // Also empties the error output read so far, so a line found later must come from the
        // second start.
        QVERIFY(!first.readAllStandardError().contains("administration menu"));

        QProcess second;
        // The same environment as the first process, so both work with the same settings and
        // temporary folder.
        second.setProcessEnvironment(run.env);
        second.start(program_, {QStringLiteral("admin")});
        // The second process has to end by itself with code 0 while the first one goes on running.
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);

        QByteArray log;
        QDeadlineTimer told(10000);
        // The output may arrive in pieces, so it is collected until the text appears or ten
        // seconds have passed.
        while (!log.contains("administration menu") && !told.hasExpired()) {
            first.waitForReadyRead(200);
            log += first.readAllStandardError();
        }
        QVERIFY2(log.contains("A second start with \"admin\": administration menu shown"), log.constData());
        QCOMPARE(first.state(), QProcess::Running);
        ::kill(first.processId(), SIGTERM);
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
        // Handing over the command must not raise a message in either process; both write to this
        // log.
        QCOMPARE(run.read(QStringLiteral("messages.log")), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestAppFirebird)
#include "tst_appfirebird.moc"
