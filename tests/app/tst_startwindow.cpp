/*
 * Builds the program's start-up objects against a fake database and a temporary settings folder,
 * then follows the splash window from its first show to the main window. Before each test, init()
 * moves settings and site configuration to a new folder and empties the recorded messages and
 * database calls. Tests that need another site configuration call useSite() before create(), which
 * builds the objects. The splash is driven either by a replaced CheckProgramVersionMethod, which
 * runs inside show(), or by the real check, which ends with VersionCheckFinished from the event
 * loop. The about box and the handling of exceptions in handlers are tested here too.
 */
#include "fakedatabase.h"
#include "messages.h"
#include "programicon.h"
#include "siteconfig.h"
#include "taboutbox.h"
#include "tappobjects.h"
#include "tfrm_start.h"
#include "tfrmmailform.h"
#include "tfrmspecformmain.h"
#include "tquorvelapplication.h"
#include "tstartup.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QSignalSpy>
#include <QTimer>
#include <memory>

using namespace Quorvel::App;
using namespace Quorvel::Forms;

namespace {

// Counts the events of one type a widget receives.
class EventCounter : public QObject
{
public:
    // The count is borrowed: the caller's variable must outlive the filter, as each matching event
    // writes through the pointer.
    EventCounter(QEvent::Type type, int *count) : type_(type), count_(count) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_)
            ++*count_;
        // False lets the event go on to the widget, so counting paints does not stop the painting.
        return false;
    }

private:
    QEvent::Type type_;
    int *count_;
};

} // namespace

// One object of this class serves all the tests, so its members and the environment variables it
// sets carry over from test to test until init() resets them.
class TestStartWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home_;
    // Filled by the handler that initTestCase() installs; a test that expects no message checks
    // that this is empty.
    QList<Quorvel::MessageRequest> messages_;
    // create() hands out this object's address. init() assigns a new value to it instead of making
    // another object, so the address holds for the whole run.
    FakeDatabase db_;

    // The caller owns the result, and the objects go when the test's local pointer does.
    // Parameters stand for the command line, as with "admin" in showWindowBeforeTheTimer().
    std::unique_ptr<TAppObjects> create(const QStringList &parameters = {})
    {
        auto objects = std::make_unique<TAppObjects>();
        // Has to be set before Create(), which builds the objects. It returns a pointer to a
        // member of this class, so whoever receives it must not delete it.
        objects->CreateDatabaseModule = [this] { return &db_; };
        TAppObjects::Options options;
        options.Parameters = parameters;
        // Several tests in this one process build a set of objects each, so the single-instance
        // rule is switched off.
        options.SingleInstance = false;
        objects->Create(options);
        return objects;
    }

    // Replaces the whole site.ini, so nothing from an earlier call in the same test is kept: a
    // test that sets only [Share] no longer has the [Web] entry from init().
    void useSite(const QByteArray &text)
    {
        QFile site(home_->filePath(QStringLiteral("site.ini")));
        QVERIFY(site.open(QIODevice::WriteOnly));
        site.write(text);
        // Closing flushes the buffered text, so the file is complete before Reload() runs.
        site.close();
        qputenv("QUORVEL_SITE_CONFIG", site.fileName().toUtf8());
        Quorvel::SiteConfig::Reload();
    }

    // Finds an action by object name, not by caption. A missing one ends the run with qFatal,
    // since QVERIFY cannot be used in a function that returns a value.
    static QAction *action(QWidget *w, const char *name)
    {
        auto *a = w->findChild<QAction *>(QString::fromLatin1(name));
        if (!a)
            qFatal("no action %s", name);
        return a;
    }

private slots:
    void initTestCase()
    {
        // Answers Ok at once, so no message waits for a user and a test can read afterwards what
        // would have been shown.
        Quorvel::Messages::SetHandler([this](const Quorvel::MessageRequest &r) {
            messages_ << r;
            return Quorvel::MessageAnswer::Ok;
        });
    }

    void init()
    {
        // The folder comes first because the next two lines build their paths from it. Assigning
        // the new one also removes the former test's folder with its settings.
        home_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", home_->filePath(QStringLiteral("config")).toUtf8());
        useSite("[Web]\nDepartmentPage = https://oc.example.org/\n");
        messages_.clear();
        db_ = FakeDatabase();
    }

    void sixteenObjectsInOrder()
    {
        auto objects = create();
        // Comparing the whole list checks number and order together: a missing, extra or swapped
        // object fails. "TQuorvelDM" is logged first even though the database here is the fake
        // one.
        QCOMPARE(objects->CreationLog,
                 (QStringList{"TQuorvelDM", "Tfrm_Start", "TfrmDBEdit", "TfrmSpecFormMain", "Tfrm_Settings", "TfrmUpdate",
                              "TAboutBox", "TQuorvelLogonDlg", "TfrmMissingInfo", "TfrmPublicationRequest", "TfrmStructInfo",
                              "TfrmGCPrep", "TPSEDModul", "TfrmCoworker", "TfrmMailForm", "TfrmElementSelection"}));
        QVERIFY(objects->frmMailForm);
        QCOMPARE(objects->frmMailForm->objectName(), QStringLiteral("frmMailForm"));
        // Nothing is shown before the message loop shows the start window.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    void startWindowLayout()
    {
        auto objects = create();
        Tfrm_Start *start = objects->frm_Start.get();
        QCOMPARE(start->windowTitle(), QStringLiteral("Quorvel"));
        QCOMPARE(start->size(), QSize(574, 225));
        QVERIFY(start->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(start->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(start->findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Version"));
        const QString link = start->findChild<QLabel *>(QStringLiteral("lblDepartmentLink"))->text();
        // The address is the DepartmentPage that init() wrote to site.ini, so this also shows that
        // the site configuration reaches the label.
        QVERIFY2(link.contains(u"href=\"https://oc.example.org/\"") && link.contains(u"in the Organic Chemistry Department"),
                 qPrintable(link));
        QCOMPARE(start->TrayIcon()->toolTip(), QStringLiteral("Quorvel MS"));
        QCOMPARE(start->Timer()->interval(), 2000);
        // Building the window must not start the timer; that happens only after show() and the
        // version check.
        QVERIFY(!start->Timer()->isActive());
        QStringList captions;
        // Separators have no caption of their own, so they are written as "-" to have their place
        // in the menu checked as well.
        for (QAction *a : start->TrayMenu()->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(captions, (QStringList{"Info", "Show Window", "Settings...", "Administration", "Server...", "-", "Exit"}));
        // Both editing items start disabled. showWindowBeforeTheTimer() shows EditDatabase1 being
        // enabled through the main window.
        QVERIFY(!action(start, "EditDatabase1")->isEnabled());
        QVERIFY(!action(start, "EditProgramVersions1")->isEnabled());
    }

    void trayAndWindowsShowTheProgramIcon()
    {
        auto objects = create();
        // QImage compares unequal when the formats differ, even with the same pixels, so each icon
        // is brought to one fixed format first.
        const auto at32 = [](const QIcon &icon) {
            return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const QImage drawn = Quorvel::App::ProgramIcon::Image(32);
        // the drawing, not an empty or placeholder picture
        QCOMPARE(drawn.pixelColor(16, 16).alpha(), 255);
        // A clear corner next to an opaque centre rules out a plain filled square, which would
        // pass the centre test alone.
        QCOMPARE(drawn.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(at32(objects->frm_Start->TrayIcon()->icon()), drawn);
        QCOMPARE(at32(objects->frm_Start->windowIcon()), drawn);
        QCOMPARE(at32(objects->frmSpecFormMain->windowIcon()), drawn);
    }

    void timerShowsTheMainWindowAfterTheCheck()
    {
        auto objects = create();
        Tfrm_Start *start = objects->frm_Start.get();
        TfrmSpecFormMain *main = objects->frmSpecFormMain.get();
        int checks = 0;
        // Stands in for the real check and runs within show(), so checks is already 1 on the line
        // after it. Setting InternalMode to false picks external use, which is why
        // ReadExternalUser is expected at the end.
        start->CheckProgramVersionMethod = [&] {
            ++checks;
            QVERIFY(!start->Timer()->isActive()); // the timer starts after the check
            objects->Startup->Context().InternalMode = false;
        };
        // Without this the last tray check would prove nothing, as an icon never shown is not
        // visible anyway.
        start->TrayIcon()->show(); // as on a desktop with a system tray
        start->show();
        QCOMPARE(checks, 1);
        QVERIFY(start->Timer()->isActive());
        QVERIFY(!main->isVisible());
        // The timer's interval is 2000 ms, so 5000 ms leaves room for a slow machine. The macro
        // runs the event loop, without which the timer could not fire.
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), 5000);
        QVERIFY(!start->Timer()->isActive());
        QVERIFY(!start->isVisible());
        QVERIFY(!start->TrayIcon()->isVisible());
        QVERIFY(db_.calls.contains(QStringLiteral("ReadExternalUser")));
    }

    void showWindowBeforeTheTimer()
    {
        auto objects = create(QStringList{QStringLiteral("admin")});
        Tfrm_Start *start = objects->frm_Start.get();
        TfrmSpecFormMain *main = objects->frmSpecFormMain.get();
        start->CheckProgramVersionMethod = [&] { objects->Startup->Context().InternalMode = true; };
        db_.setServerThrows = true; // keeps the member editor's connection out of this test
        // These entries describe a returning user whose login is remembered, with a database
        // already chosen. The stored ID "1AB" is the one expected in CurrentUser.NameID below.
        objects->Startup->Settings().File().WriteString(QStringLiteral("Quorvel"), QStringLiteral("FirstStart"), QStringLiteral("FALSE"));
        objects->Startup->Settings().File().WriteString(QStringLiteral("Quorvel"), QStringLiteral("RemUser"), QStringLiteral("TRUE"));
        objects->Startup->Settings().File().WriteString(QStringLiteral("Quorvel"), QStringLiteral("StoredUserName"), QStringLiteral("Demo"));
        objects->Startup->Settings().File().WriteString(QStringLiteral("Quorvel"), QStringLiteral("StoredUserID"), QStringLiteral("1AB"));
        objects->Startup->Settings().File().WriteString(QStringLiteral("Quorvel"), QStringLiteral("DBServerName"), QStringLiteral("srv"));
        objects->Startup->Settings().File().WriteString(QStringLiteral("Quorvel"), QStringLiteral("DBName"), QStringLiteral("ZAL-DB"));
        start->TrayIcon()->show(); // as on a desktop with a system tray
        start->show();
        QVERIFY(start->Timer()->isActive());
        // The hand-over happens inside trigger(): the main window is visible on the next line
        // without the event loop having run.
        action(start, "Show1")->trigger();
        QVERIFY(main->isVisible());
        QVERIFY(!start->isVisible());
        QVERIFY(!start->TrayIcon()->isVisible());
        QCOMPARE(main->Context().CurrentUser.NameID, QStringLiteral("1AB"));
        // admin in internal use: the tray's Administration item is shown too
        QVERIFY(start->TrayMenu()->findChild<QMenu *>(QStringLiteral("mn_Administration"))->menuAction()->isVisible());
        main->SetAdministrationItemsEnabled(true);
        QVERIFY(action(start, "EditDatabase1")->isEnabled());
        // the timer firing later changes nothing
        QTest::qWait(2200);
        QVERIFY(main->isVisible());
        // The wait of 2200 ms is longer than the 2000 ms interval, so a timer still running would
        // have fired by now. A second start-up would have made this count 2.
        QCOMPARE(db_.calls.count(QStringLiteral("ConnectInstitute")), 1);
    }

    // An unreadable value is its default: no message, the splash hands over.
    void unreadableSettingsValueDoesNotHoldTheSplash()
    {
        auto objects = create();
        Tfrm_Start *start = objects->frm_Start.get();
        objects->Startup->Settings().File().WriteString(QStringLiteral("Quorvel"), QStringLiteral("FirstStart"), QStringLiteral("perhaps"));
        QSignalSpy finished(start, &Tfrm_Start::VersionCheckFinished);
        start->show();
        // wait() counts only signals that come after it is called, so this also relies on show()
        // returning before the check has finished.
        QVERIFY(finished.wait(10000));
        QVERIFY(messages_.isEmpty());
        QVERIFY(start->Timer()->isActive());
        // The unreadable "perhaps" does not stay in the file: by the end of the check the entry
        // reads FALSE.
        QCOMPARE(objects->Startup->Settings().File().ReadString(QStringLiteral("Quorvel"), QStringLiteral("FirstStart")),
                 QStringLiteral("FALSE"));
        start->hide();
    }

    // With a share that takes the connection and never answers, the check
    // waits for its time-out on its own thread: the splash has been painted
    // before it starts, says that the check runs, and timers keep running.
    void splashStaysPaintedAndResponsiveDuringTheCheck()
    {
        QTcpServer silentShare;
        // Port 0 lets the system choose a free port; serverPort() then puts the chosen one into
        // the share's location.
        QVERIFY(silentShare.listen(QHostAddress::LocalHost, 0));
        useSite("[Share]\nLocation = smb://127.0.0.1:" + QByteArray::number(silentShare.serverPort()) + "/QuorvelMS\n");
        auto objects = create();
        Tfrm_Start *start = objects->frm_Start.get();
        int paints = 0;
        // Minus one means that the check has not started, which keeps that case apart from a start
        // with zero paints.
        int paintsBeforeCheck = -1;
        EventCounter counter(QEvent::Paint, &paints);
        start->installEventFilter(&counter);
        connect(start, &Tfrm_Start::VersionCheckStarted, this, [&] { paintsBeforeCheck = paints; });
        QSignalSpy finished(start, &Tfrm_Start::VersionCheckFinished);
        int ticksDuringCheck = 0;
        QTimer ticker;
        // The ticker fires on the thread of the window. If the check blocked that thread, no tick
        // could arrive while VersionCheckRunning() is true, and the count would stay at 0.
        connect(&ticker, &QTimer::timeout, this, [&] { ticksDuringCheck += start->VersionCheckRunning() ? 1 : 0; });
        ticker.start(100);
        start->show();
        QCOMPARE(start->StatusText(), Tfrm_Start::CheckingStatusText());
        QTRY_VERIFY_WITH_TIMEOUT(start->VersionCheckRunning(), 5000);
        QVERIFY2(paintsBeforeCheck > 0, "the check began before the splash was painted");
        QCOMPARE(start->StatusText(), Tfrm_Start::CheckingStatusText());
        QVERIFY(start->isVisible());
        QVERIFY(finished.wait(20000));
        // At one tick per 100 ms, five ticks mean that the event loop kept turning for roughly
        // half a second of the check.
        QVERIFY2(ticksDuringCheck >= 5, qPrintable(QString::number(ticksDuringCheck)));
        QCOMPARE(start->StatusText(), QStringLiteral("external use "));
        QVERIFY(!objects->frmSpecFormMain->Context().InternalMode);
        QVERIFY(start->Timer()->isActive());
        start->hide();
    }

    // "Show Window" while the check runs shows the main window as soon as the
    // mode is known, not before and not after the timer.
    void showWindowDuringTheCheckWaitsForTheMode()
    {
        QTcpServer silentShare;
        QVERIFY(silentShare.listen(QHostAddress::LocalHost, 0));
        useSite("[Share]\nLocation = smb://127.0.0.1:" + QByteArray::number(silentShare.serverPort()) + "/QuorvelMS\n");
        auto objects = create();
        Tfrm_Start *start = objects->frm_Start.get();
        TfrmSpecFormMain *main = objects->frmSpecFormMain.get();
        QSignalSpy finished(start, &Tfrm_Start::VersionCheckFinished);
        start->show();
        QTRY_VERIFY_WITH_TIMEOUT(start->VersionCheckRunning(), 5000);
        action(start, "Show1")->trigger();
        // The request is only remembered at this point, as the choice between internal and
        // external use is still open.
        QVERIFY(!main->isVisible());
        QVERIFY(finished.wait(20000));
        QVERIFY(main->isVisible());
        // An inactive timer shows that the remembered request opened the window, not the
        // two-second delay.
        QVERIFY(!start->Timer()->isActive());
        QVERIFY(db_.calls.contains(QStringLiteral("ReadExternalUser")));
        main->hide();
    }

    // The tray's "Settings..." while the check runs stores the server; the
    // main window's start-up connects with it once the mode is known.
    void settingsDuringTheCheckAreStoredForTheStartUp()
    {
        QTcpServer silentShare;
        QVERIFY(silentShare.listen(QHostAddress::LocalHost, 0));
        useSite("[Share]\nLocation = smb://127.0.0.1:" + QByteArray::number(silentShare.serverPort()) + "/QuorvelMS\n");
        auto objects = create();
        Tfrm_Start *start = objects->frm_Start.get();
        QSignalSpy finished(start, &Tfrm_Start::VersionCheckFinished);
        start->show();
        QTRY_VERIFY_WITH_TIMEOUT(start->VersionCheckRunning(), 5000);
        // Queued before the action is triggered, because the modal dialog keeps trigger() from
        // returning until it is closed. The call runs inside the dialog's own event loop, fills in
        // the server and accepts.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->findChild<QLineEdit *>(QStringLiteral("edServer"))->setText(QStringLiteral("db.example.org"));
            dialog->accept();
        });
        action(start, "mn_Settings")->trigger();
        // Accepting the dialog only writes the setting; no database call may happen while the mode
        // is unknown.
        QVERIFY(db_.calls.isEmpty());
        QCOMPARE(objects->Startup->Settings().ReadServerName(), QStringLiteral("db.example.org"));
        QVERIFY(finished.wait(20000));
        start->hide();
    }

    void trayExitRunsTheCloseSequence()
    {
        auto objects = create();
        // The end of the program is announced by a signal, so the test can count it while the
        // process goes on. It is sent within trigger(), so no waiting is needed.
        QSignalSpy end(objects->frmSpecFormMain.get(), &TfrmSpecFormMain::ProcessEndRequested);
        action(objects->frm_Start.get(), "Exit1")->trigger();
        QCOMPARE(end.count(), 1);
        QVERIFY(db_.calls.contains(QStringLiteral("CloseAll")));
    }

    void shareFolderDecidesTheMode()
    {
        QTemporaryDir share;
        useSite("[Share]\nLocation = " + share.path().toUtf8() + "\n");
        auto objects = create();
        Tfrm_Start *start = objects->frm_Start.get();
        QSignalSpy finished(start, &Tfrm_Start::VersionCheckFinished);
        // Called directly, without showing the splash. The share folder exists but is empty at
        // this point, which gives external use.
        start->CheckProgramVersion();
        QVERIFY(finished.wait(10000));
        QVERIFY(!objects->frmSpecFormMain->Context().InternalMode);
        QCOMPARE(start->StatusText(), QStringLiteral("external use "));
        QCOMPARE(start->findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), QStringLiteral("5.3.5.277"));
        QFile history(share.filePath(QStringLiteral("quorvelversions.xml")));
        // Opening for writing creates an empty file. Its presence alone switches the next check to
        // internal use; no content is needed.
        QVERIFY(history.open(QIODevice::WriteOnly));
        history.close();
        // The second check runs on the same objects, so the mode has to be worked out anew and not
        // kept from the first.
        start->CheckProgramVersion();
        QVERIFY(finished.wait(10000));
        QVERIFY(objects->frmSpecFormMain->Context().InternalMode);
        QVERIFY2(start->StatusText().startsWith(QStringLiteral("UNI interal use ")), qPrintable(start->StatusText()));
        // the check's own state goes to the settings file
        QVERIFY(objects->Startup->Settings().File().ValueExists(QStringLiteral("VersionCheck"), QStringLiteral("LastCheck")));
        // the check read the settings: a first start wrote the defaults
        QVERIFY(QFile::exists(home_->filePath(QStringLiteral("config/QuorvelMS/Quorvel.ini"))));
    }

    void aboutBoxShowsTheVersion()
    {
        // Set before the box is built; the institute's name becomes the second line of
        // ProductName.
        useSite("[Institute]\nName = Institute of Organic Chemistry\n");
        TAboutBox about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Quorvel MS"));
        about.show();
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Version 5.3.5.277"));
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("ProductName"))->text(),
                 QStringLiteral("Quorvel MS\nInstitute of Organic Chemistry"));
        auto *memo = about.findChild<QPlainTextEdit *>(QStringLiteral("mmoComments"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("Produces Submission Forms for Mass Spec, CHN- & XPS Analysis"));
        QCOMPARE(about.FileVersion, QStringLiteral("5.3.5.277"));
        about.close();
    }

    void versionRecord_data()
    {
        QTest::addColumn<QString>("fileVersion");
        QTest::addColumn<QStringList>("parts"); // Major Minor Release Build
        QTest::newRow("dots") << "5.3.5.277" << QStringList{"5", "3", "5", "277"};
        QTest::newRow("commas") << "3,1,0,5" << QStringList{"3", "1", "0", "5"};
        // Parts that are not given stay empty strings and do not become "0".
        QTest::newRow("no dots") << "7" << QStringList{"7", "", "", ""};
    }

    void versionRecord()
    {
        QFETCH(QString, fileVersion);
        QFETCH(QStringList, parts);
        // A local copy is changed, so the program's own version resource stays as it is for the
        // other rows.
        Quorvel::VersionResource resource = Quorvel::VersionResource::Program();
        resource.FileVersionText = fileVersion;
        resource.Comments.clear();
        TAboutBox about;
        const Quorvel::IVersion v = about.ReadVersionInfo(resource);
        QCOMPARE((QStringList{v.Major, v.Minor, v.Release, v.Build}), parts);
        QCOMPARE(v.FileVersion, QStringLiteral("5.3.5.277"));
        // without "Comments" the memo holds one empty line
        auto *memo = about.findChild<QPlainTextEdit *>(QStringLiteral("mmoComments"));
        QCOMPARE(memo->toPlainText(), QString());
        QCOMPARE(memo->blockCount(), 1);
    }

    void exceptionInAHandlerIsShownAndTheProgramGoesOn()
    {
        // Qt's own application class does not catch what a handler throws, so the test makes sense
        // only under TQuorvelApplication.
        auto *app = qobject_cast<TQuorvelApplication *>(qApp);
        QVERIFY(app);
        // As the context of both timers it cancels them when the test returns early, so the second
        // cannot write to a variable that is gone.
        QObject target;
        bool handled = false;
        QTimer::singleShot(0, &target, [] { throw std::runtime_error("Database is locked"); });
        // Fires after the throwing handler and so proves that the event loop survived the
        // exception.
        QTimer::singleShot(10, &target, [&] { handled = true; });
        QTRY_VERIFY(handled);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.first().text, QStringLiteral("Database is locked"));
    }
};

// Written out because QTEST_MAIN would create a plain QApplication, and the exception test needs
// the program's own class.
int main(int argc, char *argv[])
{
    TQuorvelApplication app(argc, argv);
    // Keeps font sizes independent of the resolution the display reports.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestStartWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startwindow.moc"
