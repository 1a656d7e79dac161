// The demo's road through start-up, in process, with the real database module
// on the embedded Firebird demo database: the server entry "embedded", no
// message on the way, the start window's status, catalogues, logon.
#include "messages.h"
#include "siteconfig.h"
#include "tappobjects.h"
#include "tfrm_start.h"
#include "tfrmmailform.h"
#include "tstartup.h"
#include "tfrmspecformmain.h"
#include "tquorvelapplication.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Quorvel::App;
using namespace Quorvel::Forms;

// Runs the start-up of the application objects inside the test process, from the start window to
// the main window with a user logged on. initTestCase() builds a private environment in dir_: a
// copy of the database, a share folder, a site configuration and a place for settings. The test
// then shows the start window and lets a timer answer the modal dialogs. The message handler and
// the timer write what they meet into the members, which the test compares afterwards.
class TestAppDemo : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QList<Quorvel::MessageRequest> messages_;
    QStringList modalsSeen_;
    QString serverShown_;

private slots:
    void initTestCase()
    {
        const QString demo = qEnvironmentVariable("QUORVEL_EMBEDDED_DEMO_DB");
        QVERIFY2(QFile::exists(demo), qPrintable(demo));
        // The embedded engine locks its file: work on a copy.
        const QString copy = dir_.filePath(QStringLiteral("demo.fdb"));
        QVERIFY(QFile::copy(demo, copy));
        // QFile::copy() takes over the permissions of the source, so a read-only demo file would
        // give a copy that the engine could not write to.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        QDir().mkpath(dir_.filePath(QStringLiteral("share")));
        // The share needs this file to exist but no content in it: the start is expected to run in
        // internal mode with an empty one.
        QFile history(dir_.filePath(QStringLiteral("share/quorvelversions.xml")));
        QVERIFY(history.open(QIODevice::WriteOnly));
        history.close();
        QFile site(dir_.filePath(QStringLiteral("site.ini")));
        QVERIFY(site.open(QIODevice::WriteOnly));
        site.write("[Database]\nServer = embedded\nDatabase = " + copy.toUtf8() + "\nUser = QUORVEL\n[Share]\nLocation = "
                   + dir_.filePath(QStringLiteral("share")).toUtf8() + "\n");
        site.close();
        // Both variables must be set before Reload(), which reads the site configuration again.
        qputenv("QUORVEL_SITE_CONFIG", site.fileName().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
        Quorvel::SiteConfig::Reload();
        // Answers every message with Ok at once, so nothing waits for a user; the test later
        // requires the list to be empty.
        Quorvel::Messages::SetHandler([this](const Quorvel::MessageRequest &r) {
            messages_ << r;
            return Quorvel::MessageAnswer::Ok;
        });
    }

    void firstDemoStartReachesTheLoggedOnMainWindow()
    {
        TAppObjects objects;
        TAppObjects::Options options;
        options.SingleInstance = false;
        objects.Create(options);
        TfrmSpecFormMain *main = objects.frmSpecFormMain.get();
        QCOMPARE(objects.frmMailForm->objectName(), QStringLiteral("frmMailForm"));
        QVERIFY(!objects.frmMailForm->Busy());
        // Each modal dialog of the road is answered as a newcomer would.
        QTimer answer;
        // A modal dialog runs its own event loop, so the code below cannot answer it in sequence.
        // A timer still fires inside that loop and looks for an open dialog every 20 ms.
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            modalsSeen_ << dialog->objectName();
            if (dialog->objectName() == u"Tfrm_Settings") {
                serverShown_ = dialog->findChild<QLineEdit *>(QStringLiteral("edServer"))->text();
                dialog->reject();
            } else if (dialog->objectName() == u"TQuorvelLogonDlg") {
                // The small letters and the trailing blank are deliberate: the logon must still
                // find Anna Brandt with the NameID ABR.
                dialog->findChild<QLineEdit *>(QStringLiteral("edSurname"))->setText(QStringLiteral("brandt "));
                dialog->findChild<QLineEdit *>(QStringLiteral("edNameID"))->setText(QStringLiteral("abr"));
                dialog->findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            }
        });
        answer.start();
        // The spy is connected before the window is shown, so the signal cannot be missed.
        QSignalSpy checked(objects.frm_Start.get(), &Tfrm_Start::VersionCheckFinished);
        objects.frm_Start->show();
        QVERIFY(checked.wait(10000));
        QVERIFY(main->Context().InternalMode);
        QCOMPARE(objects.frm_Start->StatusText(), QStringLiteral("UNI interal use + localhost"));
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible() && !main->Context().CurrentUser.Surname.isEmpty(), 20000);
        // Exactly one entry also means that the first answer closed the dialog; one left open
        // would be recorded again at the next tick. The check comes before ShowServerSettings(),
        // which adds an entry of its own.
        QCOMPARE(modalsSeen_, QStringList{"TQuorvelLogonDlg"});
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.value(0).text));
        QCOMPARE(main->Context().CurrentUser.NameID, QStringLiteral("ABR"));
        QCOMPARE(main->findChild<QLabel *>(QStringLiteral("lblName"))->text(), QStringLiteral("Anna Brandt"));
        // The server dialog shows the entry as it is stored.
        objects.Startup->ShowServerSettings();
        QCOMPARE(serverShown_, QStringLiteral("embedded"));
        QVERIFY(main->close());
        QFile settings(dir_.filePath(QStringLiteral("config/QuorvelMS/Quorvel.ini")));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        // The comparison stops at DBName= because the path after it lies in a temporary folder and
        // changes with each run.
        QVERIFY(settings.readAll().startsWith(
            "[Quorvel]\nFirstStart=FALSE\nRemUser=FALSE\nStoredUserName=\nStoredUserID=\nDBServerName=embedded\nDBName="));
    }
};

// Written out instead of using a QTest macro because the objects under test run with
// TQuorvelApplication as the application object.
int main(int argc, char *argv[])
{
    TQuorvelApplication app(argc, argv);
    TestAppDemo test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appdemo.moc"
