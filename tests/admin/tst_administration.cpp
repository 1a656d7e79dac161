// The administrator login and the hand-over of "admin" with the program's own
// objects, on a private copy of the test database: a wrong password is said
// and may be retried, the login enables the editor in the main and the tray
// menu and is remembered, and a second start with "admin" gives the running
// window its administration menu.
#include "firebirdtestdatabase.h"
#include "messagerecorder.h"
#include "modaldialog.h"
#include "siteconfig.h"
#include "tadminpassword.h"
#include "tadministration.h"
#include "tappinstances.h"
#include "tappobjects.h"
#include "tfrm_start.h"
#include "tfrmdbedit.h"
#include "tfrmspecformmain.h"
#include "tstartup.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

using namespace Quorvel::Admin;
using namespace Quorvel::App;
using namespace Quorvel::Forms;

using TestSupport::Child;
using TestSupport::OnNextModal;
using Quorvel::Admin::TAdminPassword;

namespace {

// The password mixes upper and lower case, so its upper-case form serves as a wrong one. The user
// name is all lower case for the same kind of test.
const QString AdminUser = QStringLiteral("keeper");
const QString AdminPassword = QStringLiteral("c0rrect:Horse");

// The user name is replaced, but the password is typed key by key and would be added to text
// already in the field. Repeated calls on one dialog therefore rely on the dialog clearing the
// password after a wrong attempt. The click is handled before this returns, so callers can check
// the outcome at once.
void logIn(QDialog *d, const QString &user, const QString &password)
{
    Child<QLineEdit>(d, "edUserName")->setText(user);
    QTest::keyClicks(Child<QLineEdit>(d, "edPassword"), password);
    Child<QPushButton>(d, "OKBtn")->click();
}

} // namespace

// Each test function, and each data row, runs between init() and cleanup() with a fresh database,
// home folder and site file. The program's objects exist only after start(), so main() must not be
// called before it.
class TestAdministration : public QObject
{
    Q_OBJECT

    std::unique_ptr<FirebirdTestDatabase> db_;
    std::unique_ptr<QTemporaryDir> home_;
    // Declared after the database and the home folder, so that it is destroyed before them if a
    // test ends without cleanup() doing so.
    std::unique_ptr<TAppObjects> objects_;
    TestSupport::MessageRecorder recorder_;
    // The site file the test run was given. It has to be kept because writeSite() points the
    // environment variable at its own copy.
    QString fixtureSite_;

    // Builds site.ini in the temporary home from the given site file, which is only read, and
    // makes the program use it. It needs home_ to exist and must run before start().
    void writeSite(bool withAdmin)
    {
        QFile fixture(fixtureSite_);
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        // The added line feed makes the [Admin] heading start on a line of its own even if the
        // given file does not end with one.
        QByteArray text = fixture.readAll() + '\n';
        // The lowest iteration count keeps the hashing short, as the tests log in many times.
        if (withAdmin)
            text += "[Admin]\nUser = " + AdminUser.toUtf8() + "\nPasswordHash = "
                    + TAdminPassword::Hash(AdminPassword, TAdminPassword::MinIterations).toUtf8() + '\n';
        QFile site(home_->filePath(QStringLiteral("site.ini")));
        QVERIFY(site.open(QIODevice::WriteOnly));
        site.write(text);
        // Closing writes out buffered data; the reload below would otherwise read an incomplete
        // file.
        site.close();
        // The variable must be set before Reload(), so that the reload finds the new file.
        qputenv("QUORVEL_SITE_CONFIG", site.fileName().toUtf8());
        Quorvel::SiteConfig::Reload();
    }

    // The program's objects; the main window shown in internal use with the
    // remembered user of the test database.
    void start(const TAppObjects::Options &options)
    {
        // The order matters: Create() supplies the settings file, the values are written into it,
        // and only then are the windows shown that work with them.
        objects_ = std::make_unique<TAppObjects>();
        objects_->Create(options);
        TfrmSpecFormMain *main = objects_->frmSpecFormMain.get();
        auto &settings = objects_->Startup->Settings().File();
        const QString section = QStringLiteral("Quorvel");
        settings.WriteString(section, QStringLiteral("FirstStart"), QStringLiteral("FALSE"));
        settings.WriteString(section, QStringLiteral("RemUser"), QStringLiteral("TRUE"));
        settings.WriteString(section, QStringLiteral("StoredUserName"), QStringLiteral("Brandt"));
        settings.WriteString(section, QStringLiteral("StoredUserID"), QStringLiteral("ABR"));
        settings.WriteString(section, QStringLiteral("DBServerName"), db_->Server());
        settings.WriteString(section, QStringLiteral("DBName"), db_->Path());
        // Takes the place of the real version check, so a test needs neither an update share nor a
        // web folder. The pointer belongs to objects_, which also owns the window holding this
        // function.
        objects_->frm_Start->CheckProgramVersionMethod = [startup = objects_->Startup.get()] {
            startup->Context().InternalMode = true;
        };
        objects_->frm_Start->show();
        Child<QAction>(objects_->frm_Start.get(), "Show1")->trigger();
        QVERIFY(main->isVisible());
        // Shows that the stored user was taken over from the settings without a user login in the
        // test.
        QCOMPARE(main->Context().CurrentUser.NameID, QStringLiteral("ABR"));
    }

    // Leaves the single-instance handling off, so a test is independent of other running programs.
    // The test of a second start turns it on with a key of its own.
    TAppObjects::Options options(const QStringList &parameters)
    {
        TAppObjects::Options o;
        o.Parameters = parameters;
        o.SingleInstance = false;
        return o;
    }

    TfrmSpecFormMain *main() { return objects_->frmSpecFormMain.get(); }
    // Used for a positive check: both items must be enabled. The main window and the start window
    // have actions of the same names, so either can be passed.
    bool itemsEnabled(QWidget *window)
    {
        return Child<QAction>(window, "EditDatabase1")->isEnabled() && Child<QAction>(window, "EditProgramVersions1")->isEnabled();
    }
    // Used negated to show that both items are disabled. Negating itemsEnabled() would not do, as
    // it would accept one enabled item.
    bool anyItemEnabled(QWidget *window)
    {
        return Child<QAction>(window, "EditDatabase1")->isEnabled() || Child<QAction>(window, "EditProgramVersions1")->isEnabled();
    }

private slots:
    void initTestCase()
    {
        // Read once before the first init(); later the variable names a temporary file of an
        // earlier test.
        fixtureSite_ = qEnvironmentVariable("QUORVEL_SITE_CONFIG");
    }

    void init()
    {
        db_ = std::make_unique<FirebirdTestDatabase>();
        // QFAIL leaves init() here, and Qt Test then does not run the test function, so no test
        // works on a missing database.
        if (!db_->Problem().isEmpty())
            QFAIL(qPrintable(db_->Problem()));
        home_ = std::make_unique<QTemporaryDir>();
        // Sends the program's settings to the temporary home, away from those of the user running
        // the tests. It must be set before start() creates the objects.
        qputenv("XDG_CONFIG_HOME", home_->filePath(QStringLiteral("config")).toUtf8());
        // The recorder lives as long as the test object, so messages of an earlier test would
        // spoil the counts.
        recorder_.requests.clear();
        writeSite(true);
    }

    void cleanup()
    {
        // A test must not leave a dialog open, since it would also catch the input of the next
        // test.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // The windows work with the database, so they go before it is removed.
        objects_.reset();
        db_.reset();
    }

    void wrongPasswordIsSaidThenTheLoginEnablesTheEditor()
    {
        start(options({QStringLiteral("admin")}));
        QVERIFY(main()->AdministrationVisible());
        QVERIFY(!anyItemEnabled(main()));
        // Set up before the click, because mn_AdministrationClick() does not return until the
        // login dialog is closed. The function runs inside the dialog's own event loop.
        OnNextModal([this](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Admin Login"));
            QCOMPARE(Child<QLabel>(d, "lblHeading")->text(), QStringLiteral("Enter Administration Tools"));
            logIn(d, AdminUser, AdminPassword.toUpper());
            QVERIFY(d->isVisible());
            // The wrong attempt must leave the dialog open with one message and an empty password
            // field; the second logIn() then types into that empty field.
            QCOMPARE(recorder_.Lines(), QStringList{"Admin Login:Wrong user name or password! Please try again."});
            QCOMPARE(Child<QLineEdit>(d, "edPassword")->text(), QString());
            logIn(d, AdminUser, AdminPassword);
        });
        main()->mn_AdministrationClick();
        // Still one message after the dialog has closed: the successful login adds none.
        QCOMPARE(recorder_.requests.size(), 1);
        QVERIFY(itemsEnabled(main()));
        QVERIFY(itemsEnabled(objects_->frm_Start.get()));

        // Remembered for the run: no second dialog.
        bool asked = false;
        // A plain timer, since here the expected case is that no dialog is open. If one does
        // appear it is closed, so the test fails instead of hanging in it.
        QTimer::singleShot(0, [&asked] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                asked = true;
                modal->close();
            }
        });
        main()->mn_AdministrationClick();
        // Gives the timer a chance to fire. If no dialog ran an event loop, asked would otherwise
        // be false merely because the timer had not run.
        QTest::qWait(10);
        QVERIFY(!asked);
        QVERIFY(itemsEnabled(main()));

        // The editor opens on the database the settings name.
        int shownMembers = -1;
        OnNextModal([&shownMembers](QDialog *d) {
            auto *editor = qobject_cast<TfrmDBEdit *>(d);
            QVERIFY(editor);
            // Counted while the editor is open, because the test gets control back only after it
            // has closed.
            shownMembers = editor->Grid()->model()->rowCount();
            d->close();
        });
        Child<QAction>(main(), "EditDatabase1")->trigger();
        // The trigger returns after the editor has closed, so the count is set by now. A value of
        // -1 would mean that no editor opened, which differs from an empty grid with 0.
        QCOMPARE(shownMembers, 12);
    }

    // A click on "Administration", or its Alt key, asks for the login and,
    // once it succeeds, shows the menu with its items enabled: no second click.
    void firstClickOpensTheMenuAfterTheLogin_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("mouse") << false;
        QTest::newRow("Alt+D") << true;
    }

    void firstClickOpensTheMenuAfterTheLogin()
    {
        QFETCH(bool, byKey);
        start(options({QStringLiteral("admin")}));
        main()->activateWindow();
        // The Alt key shortcut works only in the active window, so the test waits until the window
        // system has made it active.
        QVERIFY(QTest::qWaitForWindowActive(main()));
        auto *bar = Child<QMenuBar>(main(), "MainMenu1");
        auto *menu = Child<QMenu>(main(), "mnu_Administration");
        int logins = 0;
        QTimer login;
        login.setInterval(10);
        // A repeating timer finds the dialog whenever it opens, not just at the next turn of the
        // event loop. Counting also reveals a second login that should not be asked for.
        connect(&login, &QTimer::timeout, this, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ++logins;
                logIn(d, AdminUser, AdminPassword);
            }
        });
        login.start();
        // Clicks the centre of the menu's title in the bar. The position is read anew on each
        // call, in case the layout has changed.
        const auto click = [&] {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        };
        if (byKey)
            QTest::keyClick(main(), Qt::Key_D, Qt::AltModifier);
        else
            click();
        // Waits with events running, since the login need not be finished when the click or key
        // press returns.
        QTRY_COMPARE(logins, 1);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(itemsEnabled(main()));
        // Checks the entry in the open menu itself, in addition to the actions looked up by name.
        QVERIFY(menu->actions().first()->isEnabled());
        // It stays open, and once logged in a click opens it at once.
        QTest::qWait(200);
        // After the wait this catches a menu that opens and is closed again shortly afterwards.
        QVERIFY(menu->isVisible());
        // Closed first so that the next click has to open it again.
        menu->close();
        click();
        QTRY_VERIFY(menu->isVisible());
        menu->close();
        // The count is still 1, so the second click opened the menu without another login.
        QCOMPARE(logins, 1);
        QCOMPARE(recorder_.Lines(), QStringList());
    }

    void threeWrongAttemptsLeaveTheItemsDisabled()
    {
        start(options({QStringLiteral("admin")}));
        // All three attempts are made in one dialog: a wrong user name, a wrong password and an
        // empty password. After the second it must still be open; the third has to close it, or
        // the click below would not return.
        OnNextModal([](QDialog *d) {
            logIn(d, QStringLiteral("Keeper"), AdminPassword); // the user name is case-sensitive
            logIn(d, AdminUser, QStringLiteral("guess"));
            QVERIFY(d->isVisible());
            logIn(d, AdminUser, QString());
        });
        main()->mn_AdministrationClick();
        // The last message has no request to try again, which marks the third attempt as the final
        // one.
        QCOMPARE(recorder_.Lines(), (QStringList{"Admin Login:Wrong user name or password! Please try again.",
                                                  "Admin Login:Wrong user name or password! Please try again.",
                                                  "Admin Login:Wrong user name or password!"}));
        QVERIFY(!anyItemEnabled(main()));
        QVERIFY(!anyItemEnabled(objects_->frm_Start.get()));
        // another try is possible
        OnNextModal([](QDialog *d) { logIn(d, AdminUser, AdminPassword); });
        main()->mn_AdministrationClick();
        QVERIFY(itemsEnabled(main()));
    }

    void noConfiguredAdministratorIsSaid()
    {
        // Replaces the file written by init() with one to which no [Admin] section is added. This
        // must happen before start().
        writeSite(false);
        start(options({QStringLiteral("admin")}));
        main()->mn_AdministrationClick();
        // No dialog action is set up, because the message is expected in place of the login
        // dialog.
        QCOMPARE(recorder_.requests.size(), 1);
        // Only the beginning is compared, so the rest of the message may change without breaking
        // the test.
        QVERIFY2(recorder_.Lines().first().startsWith(u"Admin Login:No administrator login is configured"),
                 qPrintable(recorder_.Lines().first()));
        QVERIFY(!anyItemEnabled(main()));
    }

    void secondStartWithAdminShowsTheMenu()
    {
        // A key in a temporary folder keeps this test apart from a program the user may have
        // running.
        QTemporaryDir sockets;
        TAppObjects::Options o = options({});
        o.SingleInstance = true;
        o.InstanceKey = sockets.filePath(QStringLiteral("instance"));
        start(o);
        QVERIFY(!main()->AdministrationVisible());
        auto *trayAdministration = objects_->frm_Start->TrayMenu()->findChild<QMenu *>(QStringLiteral("mn_Administration"));
        QVERIFY(!trayAdministration->menuAction()->isVisible());

        // A later start without "admin" changes nothing, one with it hands it over.
        for (const QStringList &arguments : {QStringList{"/usr/bin/quorvel"}, QStringList{"/usr/bin/quorvel", "Admin"},
                                             QStringList{"/usr/bin/quorvel", "admin"}}) {
            bool tookOver = true;
            // The later start runs in a thread of its own while the wait below keeps this thread's
            // events going, so the running instance can respond. The captured variables stay valid
            // because the thread has finished before the loop goes on.
            QThread *later = QThread::create([&] { tookOver = TAppInstances().Check(arguments, o.InstanceKey); });
            later->start();
            QTRY_VERIFY(later->isFinished());
            delete later;
            // Each later start must find the running instance and not take its place.
            QVERIFY(!tookOver);
            // Leaves time for the handed-over arguments to be handled in this thread before the
            // menus are checked.
            QTest::qWait(50);
            // The comparison is case-sensitive, so "Admin" counts as a start without the switch.
            // The real "admin" comes last because the menu stays visible once it has been shown.
            const bool expected = arguments.contains(QStringLiteral("admin"));
            QCOMPARE(main()->AdministrationVisible(), expected);
            QCOMPARE(trayAdministration->menuAction()->isVisible(), expected);
        }
        // The switch stays: the menu is shown again when it is applied anew.
        main()->ApplyAdministrationMenu();
        QVERIFY(main()->AdministrationVisible());
        QCOMPARE(recorder_.Lines(), QStringList());
    }
};

// Supplies main() with a QApplication, which the windows need. The included moc file is required
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestAdministration)
#include "tst_administration.moc"
