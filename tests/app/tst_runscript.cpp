// The program started by scripts/run.sh, as a new user starts it: the demo
// reaches the logon dialog, or the main window with a remembered logon, with
// no message; and a log-out (SIGTERM) ends the process in every state of the
// start-up. The runs share one demo folder, which the first run builds.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

class TestRunScript : public QObject
{
    Q_OBJECT

    QString script_;
    QTemporaryDir demo_;

    struct Run
    {
        QTemporaryDir dir;
        QProcess process;
        QString file(const QString &name) const { return dir.filePath(name); }
        QByteArray read(const QString &name) const
        {
            QFile f(file(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
        QByteArray messages() const { return read(QStringLiteral("messages.log")); }
        QStringList windows() const
        {
            return QString::fromUtf8(read(QStringLiteral("windows.log"))).split(u'\n', Qt::SkipEmptyParts);
        }
        ~Run()
        {
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(10000);
            }
        }
    };

    QString demoSettingsFile() const { return demo_.filePath(QStringLiteral("config/QuorvelMS/Quorvel.ini")); }

    // The demo's settings file before the start; empty text: none (a first start).
    void prepareSettings(QByteArray settings)
    {
        QFile::remove(demoSettingsFile());
        if (settings.isEmpty())
            return;
        settings.replace("%DB%", demo_.filePath(QStringLiteral("quorvel-demo.fdb")).toUtf8());
        QDir().mkpath(QFileInfo(demoSettingsFile()).absolutePath());
        QFile f(demoSettingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(settings);
    }

    // scripts/run.sh with the demo folder of this test; a site configuration
    // of its own when `site` is given (then run.sh starts no demo). The build
    // folder is given as an absolute path, or relative to the checkout.
    void start(Run &run, const QByteArray &site = QByteArray(), bool relativeBuildDir = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (relativeBuildDir) {
            const QDir checkout(qEnvironmentVariable("QUORVEL_SOURCE_DIR"));
            env.insert(QStringLiteral("QUORVEL_BUILD_DIR"), checkout.relativeFilePath(qEnvironmentVariable("QUORVEL_BUILD_DIR")));
        }
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QUORVEL_SITE_CONFIG"})
            env.remove(QString::fromLatin1(name));
        QDir().mkpath(run.file(QStringLiteral("temp")));
        QDir().mkpath(run.file(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUORVEL_DEMO_DIR"), demo_.path());
        env.insert(QStringLiteral("HOME"), run.dir.path());
        env.insert(QStringLiteral("TEMP"), run.file(QStringLiteral("temp")));
        // The single-instance socket lives in the temporary folder.
        env.insert(QStringLiteral("TMPDIR"), run.file(QStringLiteral("temp")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), run.file(QStringLiteral("config")));
        env.insert(QStringLiteral("QUORVEL_MESSAGE_LOG"), run.file(QStringLiteral("messages.log")));
        env.insert(QStringLiteral("QUORVEL_WINDOW_LOG"), run.file(QStringLiteral("windows.log")));
        if (!site.isEmpty()) {
            QFile siteFile(run.file(QStringLiteral("site.ini")));
            QVERIFY(siteFile.open(QIODevice::WriteOnly));
            siteFile.write(site);
            env.insert(QStringLiteral("QUORVEL_SITE_CONFIG"), siteFile.fileName());
        }
        run.process.setProcessEnvironment(env);
        run.process.start(QStringLiteral("bash"), {script_});
        QVERIFY(run.process.waitForStarted());
    }

    // Waits for a window to be shown; the first run builds the demo database.
    static bool waitForWindow(Run &run, const QString &name, int ms = 120000)
    {
        QDeadlineTimer deadline(ms);
        while (!run.windows().contains(name)) {
            if (deadline.hasExpired() || run.process.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    static QByteArray diagnostics(Run &run)
    {
        return "windows: " + run.windows().join(u' ').toUtf8() + "\nmessages: " + run.messages()
               + "\nstderr: " + run.process.readAllStandardError().right(2000);
    }

private slots:
    void initTestCase()
    {
        script_ = QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("scripts/run.sh"));
        QVERIFY(QFile::exists(script_));
        QVERIFY(!qEnvironmentVariableIsEmpty("QUORVEL_BUILD_DIR"));
    }

    void demoStartsAtTheLogonDialogWithoutAMessage()
    {
        prepareSettings(QByteArray());
        Run run;
        start(run);
        QVERIFY2(waitForWindow(run, QStringLiteral("TQuorvelLogonDlg")), diagnostics(run).constData());
        QCOMPARE(run.messages(), QByteArray());
        QCOMPARE(run.windows(), (QStringList{"Tfrm_Start", "TfrmSpecFormMain", "TQuorvelLogonDlg"}));
        const QByteArray out = run.process.readAllStandardOutput();
        QVERIFY2(out.contains("Log on with the surname Brandt and the NameID ABR"), out.constData());
        QFile settings(demoSettingsFile());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("\nDBServerName=embedded\nDBName=" + demo_.path().toUtf8()));
        ::kill(run.process.processId(), SIGTERM);
        QVERIFY2(run.process.waitForFinished(20000), "the program did not end after SIGTERM");
        QCOMPARE(run.process.exitCode(), 0);
    }

    void demoWithRememberedLogonReachesTheMainWindow()
    {
        prepareSettings("[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=Brandt\nStoredUserID=ABR\n"
                        "DBServerName=embedded\nDBName=%DB%\n");
        Run run;
        start(run, QByteArray(), true);
        QVERIFY2(waitForWindow(run, QStringLiteral("TfrmSpecFormMain")), diagnostics(run).constData());
        QTest::qWait(1500);
        QCOMPARE(run.process.state(), QProcess::Running);
        QCOMPARE(run.messages(), QByteArray());
        QCOMPARE(run.windows(), (QStringList{"Tfrm_Start", "TfrmSpecFormMain"}));
        // A log-out runs the close sequence of the logged-on main window.
        ::kill(run.process.processId(), SIGTERM);
        QVERIFY(run.process.waitForFinished(20000));
        QCOMPARE(run.process.exitCode(), 0);
        QFile settings(demoSettingsFile());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray after = settings.readAll();
        QVERIFY2(after.contains("RemUser=TRUE\nStoredUserName=Brandt\nStoredUserID=ABR\n"), after.constData());
        QVERIFY2(after.contains("[frmMain]\nShowCmd=1\n"), after.constData());
    }

    void demoWritesNothingOutsideItsFolder()
    {
        // Deleting the demo folder resets the demo: its settings, submission
        // history, versions folder and work folder are all in it.
        prepareSettings("[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=Brandt\nStoredUserID=ABR\n"
                        "DBServerName=embedded\nDBName=%DB%\n");
        Run run;
        start(run);
        QVERIFY2(waitForWindow(run, QStringLiteral("TfrmSpecFormMain")), diagnostics(run).constData());
        QTest::qWait(1500);
        ::kill(run.process.processId(), SIGTERM);
        QVERIFY(run.process.waitForFinished(20000));
        QCOMPARE(run.process.exitCode(), 0);

        // HOME holds only what this test put there.
        const QStringList ofTheTest{"messages.log", "windows.log", "temp", "config"};
        QStringList outside;
        QDirIterator it(run.dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!ofTheTest.contains(QDir(run.dir.path()).relativeFilePath(path)))
                outside << path;
        }
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
        for (const char *inside :
             {"config/QuorvelMS/Quorvel.ini", "data/QuorvelMS/History/history.sqlite", "desktop/QuorvelVersions"})
            QVERIFY2(QFileInfo::exists(demo_.filePath(QString::fromLatin1(inside))), inside);
    }

    void signalEndsEveryStateOfTheStart_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("silentShare"); // a share that takes the connection and never answers
        QTest::addColumn<QString>("window");   // reached when this window is shown...
        QTest::addColumn<int>("settleMs");     // ...and this much later
        QTest::addColumn<QByteArray>("messages");

        const QByteArray remembered = "[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nDBServerName=embedded\nDBName=%DB%\n";
        QTest::newRow("start window") << QByteArray() << false << "Tfrm_Start" << 300 << QByteArray();
        QTest::newRow("during the version check") << QByteArray() << true << "Tfrm_Start" << 700 << QByteArray();
        QTest::newRow("server dialog")
            << QByteArray("[Quorvel]\nFirstStart=FALSE\nRemUser=FALSE\nDBServerName=\nDBName=%DB%\n") << false
            << "Tfrm_Settings" << 200
            << QByteArray("Error\tError: No Server Entry - Please enter Server Name\\rAdministrative rights are necessary!\n");
        QTest::newRow("logon dialog") << QByteArray() << false << "TQuorvelLogonDlg" << 200 << QByteArray();
        QTest::newRow("contact dialog") << remembered + "StoredUserName=Nowak\nStoredUserID=NOW\n" << false
                                        << "TfrmMissingInfo" << 200 << QByteArray();
        QTest::newRow("main window") << remembered + "StoredUserName=Brandt\nStoredUserID=ABR\n" << false
                                     << "TfrmSpecFormMain" << 1500 << QByteArray();
    }

    void signalEndsEveryStateOfTheStart()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, silentShare);
        QFETCH(QString, window);
        QFETCH(int, settleMs);
        QFETCH(QByteArray, messages);

        prepareSettings(settings);
        QTcpServer share;
        QByteArray site;
        if (silentShare) {
            QVERIFY(share.listen(QHostAddress::LocalHost, 0));
            site = "[Share]\nLocation = smb://127.0.0.1:" + QByteArray::number(share.serverPort()) + "/QuorvelMS\n";
        }
        Run run;
        start(run, site);
        QVERIFY2(waitForWindow(run, window), diagnostics(run).constData());
        QTest::qWait(settleMs);
        QCOMPARE(run.process.state(), QProcess::Running);
        const QStringList shown = run.windows();
        ::kill(run.process.processId(), SIGTERM);
        // The bound: the version check gives up its silent share after the
        // share's time-out (2 s); everything else ends at once.
        QVERIFY2(run.process.waitForFinished(15000), diagnostics(run).constData());
        QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(run.process.exitCode() == 0, diagnostics(run).constData());
        // Nothing more was shown or asked on the way out.
        QCOMPARE(run.messages(), messages);
        QCOMPARE(run.windows(), shown);
    }
};

QTEST_GUILESS_MAIN(TestRunScript)
#include "tst_runscript.moc"
