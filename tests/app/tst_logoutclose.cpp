// A log-out or kill (SIGTERM, taken by the program's termination handler)
// while the main window is in use closes it like "Exit" in every state: with
// nothing open, with a message box or a modal dialog open over it. The window
// placement and the user settings are saved, "Forget RememberMe!" included,
// the dialog's loop ends, and what the dialog returns to stops.
#include "fakedatabase.h"
#include "mainwindowfixture.h"
#include "messages.h"
#include "orderlystop.h"
#include "pendingstop.h"
#include "siteconfig.h"
#include "tlogoutclose.h"
#include "tquorvelapplication.h"
#include "tterminationhandler.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <unistd.h>

using namespace Quorvel::App;
using namespace Quorvel::Forms;

class TestLogoutClose : public QObject
{
    Q_OBJECT

    QTemporaryDir config_;
    FakeDatabase db_;

    QString settingsFile() const { return config_.filePath(QStringLiteral("QuorvelMS/Quorvel.ini")); }
    QByteArray readSettings() const
    {
        QFile f(settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        qunsetenv("QUORVEL_SITE_CONFIG");
        qunsetenv("QUORVEL_MESSAGE_LOG");
        Quorvel::SiteConfig::Reload();
        // The program's own message boxes, shown modally.
        TQuorvelApplication::InstallMessageBoxHandler();
    }

    void cleanup() { Quorvel::PendingStop::Clear(); }

    void signalClosesLikeExit_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("forget"); // "Forget RememberMe!" chosen before
        QTest::newRow("nothing open") << "none" << false;
        QTest::newRow("message box open") << "message" << false;
        QTest::newRow("modal dialog open") << "dialog" << false;
        QTest::newRow("message box open, logon forgotten") << "message" << true;
        QTest::newRow("modal dialog open, logon forgotten") << "dialog" << true;
    }

    void signalClosesLikeExit()
    {
        QFETCH(QString, state);
        QFETCH(bool, forget);
        QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=Demo\nStoredUserID=1AB\n"
                "DBServerName=srv\nDBName=ZAL-DB\n");
        f.close();

        TestSupport::MainWindowFixture fixture(&db_);
        TfrmSpecFormMain &main = *fixture.main;
        fixture.Context().InternalMode = true;
        bool ended = false;
        // The program ends every event loop here. The test goes on instead (an
        // exit would end every later loop as well): it closes what is open.
        connect(&main, &TfrmSpecFormMain::ProcessEndRequested, this, [&ended] {
            ended = true;
            if (QWidget *modal = QApplication::activeModalWidget())
                QMetaObject::invokeMethod(modal, &QWidget::close, Qt::QueuedConnection);
        });
        TTerminationHandler termination([&main] { TLogoutClose::Run(main); });
        main.move(150, 60);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.InUse());
        if (forget)
            main.findChild<QAction *>(QStringLiteral("ForgetRememberMe1"))->trigger();
        const QRect placed = main.geometry();

        QTimer::singleShot(100, [] { ::kill(::getpid(), SIGTERM); });
        bool stopped = false;
        if (state == u"message") {
            Quorvel::Messages::Show(QStringLiteral("Problematic Elements!"), QStringLiteral("Sample contains Pt"),
                                    Quorvel::MessageKind::Warning);
            stopped = Quorvel::PendingStop::IsSet();
        } else if (state == u"dialog") {
            QDialog about(&main);
            main.SetAboutBox(&about);
            try {
                main.mnu_InfoClick();
            } catch (const Quorvel::OrderlyStopRequest &) {
                stopped = true;
            }
        } else {
            QTRY_VERIFY(ended);
        }
        QVERIFY(ended);
        QCOMPARE(stopped, state != u"none");
        QVERIFY(!main.isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        const QByteArray saved = readSettings();
        const QByteArray normPos = QStringLiteral("NormPos=%1,%2,%3,%4\n")
                                       .arg(placed.left()).arg(placed.top())
                                       .arg(placed.left() + placed.width()).arg(placed.top() + placed.height())
                                       .toUtf8();
        QVERIFY2(saved.contains("[frmMain]\nShowCmd=1\n") && saved.contains(normPos), saved.constData());
        QVERIFY2(saved.contains(forget ? "RemUser=FALSE" : "RemUser=TRUE"), saved.constData());
    }
};

int main(int argc, char *argv[])
{
    // As the program does, before any thread starts.
    TTerminationHandler::BlockSignals();
    QApplication app(argc, argv);
    TestLogoutClose test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logoutclose.moc"
