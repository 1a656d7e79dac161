/*
 * Runs the main window against a fake database that records its calls, and checks the start
 * sequence, logon, settings file, menus, window placement and closing. Before each test a fresh
 * temporary folder becomes the configuration home, recorded messages and calls are dropped and a
 * new window is built; afterwards the window is destroyed. A typical test writes an ini file, sets
 * InternalMode, queues a handler for the next modal dialog, runs the start, then compares the
 * file, the call list and the messages. The order matters: the ini text has to be on disk before
 * the settings are read, and a dialog handler has to be queued before the call that opens the
 * dialog, because that call does not return until the dialog closes.
 */
#include "fakedatabase.h"
#include "iformsender.h"
#include "mainwindowfixture.h"
#include "messages.h"
#include "modaldialog.h"
#include "orderlystop.h"
#include "siteconfig.h"
#include "tinifile.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <QVBoxLayout>

using namespace Quorvel::App;
using namespace Quorvel::Forms;
using namespace Quorvel::Logon;

using Quorvel::MessageRequest;

using TestSupport::Child;
using TestSupport::OnNextModal;

namespace {

// The edits are found by object name, so renaming one in the form still compiles and shows up only
// when the tests run.
QLineEdit *serverEdit(QDialog *dialog)
{
    return Child<QLineEdit>(dialog, "edServer");
}

QLineEdit *databaseEdit(QDialog *dialog)
{
    return Child<QLineEdit>(dialog, "edDBName");
}

// A mail window that is, or is not, sending a form.
class BusySender : public Quorvel::Mail::IFormSender
{
public:
    // Switched by the test while the window keeps a pointer to this object, so one sender can
    // first refuse a close and then allow it.
    bool busy = false;
    bool SendForm(const Quorvel::Mail::TDepartment &, const QString &, const Quorvel::Mail::TMailAccount &) override
    {
        // Nothing is sent; the close test needs only the answer of Busy().
        return false;
    }
    bool Busy() const override { return busy; }
};

} // namespace

// QTest runs the private slots as tests. A slot named X_data fills a table, and X then runs once
// per row, with init() and cleanup() around each row, so rows share neither files nor recorded
// calls.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Stands in for the user's configuration folder. Replacing the pointer deletes the previous
    // folder with its files.
    std::unique_ptr<QTemporaryDir> config_;
    // Filled by the handler from initTestCase() in the order the messages are raised, so first()
    // and last() have a meaning.
    QList<MessageRequest> messages_;
    // Declared before fixture_ because the fixture holds its address: members are destroyed in
    // reverse order, so the database outlives the window that uses it.
    FakeDatabase db_;
    std::unique_ptr<TestSupport::MainWindowFixture> fixture_;

    // Has to match the path the program derives from XDG_CONFIG_HOME, which init() sets to the
    // same folder.
    QString settingsFile() const { return config_->filePath(QStringLiteral("QuorvelMS/Quorvel.ini")); }
    // Replaces the whole file; keys from an earlier call do not survive. The text is on disk when
    // the function returns, as the QFile closes at the end of its scope.
    void writeSettings(const QByteArray &text)
    {
        // Opening a file does not create its folder, and in a fresh configuration home the folder
        // may not exist yet.
        QDir().mkpath(config_->filePath(QStringLiteral("QuorvelMS")));
        QFile f(settingsFile());
        // A failure here leaves only this helper; the test is marked as failed, but its remaining
        // lines still run.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A missing file reads as empty, so a comparison with expected text fails in the ordinary way.
    QByteArray readSettings() const
    {
        QFile f(settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void makeWindow()
    {
        // The old window goes first. Assigning directly would build the second one while the first
        // still exists, and both would work on db_ and the same settings file.
        fixture_.reset();
        fixture_ = std::make_unique<TestSupport::MainWindowFixture>(&db_);
    }
    // These accessors go through fixture_, so what they return must not be kept across
    // makeWindow() or a reset of the fixture.
    TfrmSpecFormMain *main() const { return fixture_->main.get(); }
    TStartup &startup() { return fixture_->startup; }
    Quorvel::TLocalSettings &settings() { return fixture_->Settings(); }
    TUserContext &context() { return fixture_->Context(); }
    template<class T> T *child(const char *name) const { return Child<T>(main(), name); }
    // Joins caption and text with a colon. Caption "Error" with text "Error: No Server Entry"
    // gives "Error:Error: No Server Entry", which is why the word appears twice in the expected
    // value.
    QStringList captions() const
    {
        QStringList out;
        for (const auto &m : messages_)
            out << m.caption + u':' + m.text;
        return out;
    }

private slots:
    void initTestCase()
    {
        // Answers Ok at once, so no message box waits for a user. It is set once for the run, and
        // the captured object lives until the last test has ended.
        Quorvel::Messages::SetHandler([this](const MessageRequest &r) {
            messages_ << r;
            return Quorvel::MessageAnswer::Ok;
        });
    }

    void init()
    {
        config_ = std::make_unique<QTemporaryDir>();
        // Set before the window is built, so that its settings already resolve to the temporary
        // folder.
        qputenv("XDG_CONFIG_HOME", config_->path().toUtf8());
        // One test points this variable to a file in its own temporary folder, which is gone
        // afterwards. Unsetting it and reloading brings back the built-in values for the next
        // test.
        qunsetenv("QUORVEL_SITE_CONFIG");
        Quorvel::SiteConfig::Reload();
        messages_.clear();
        // Besides the calls, this resets the switches for simulated failures and the onSetServer
        // callback, which may hold references to local variables of a test that has ended. No
        // window exists at this point, so none sees the change.
        db_ = FakeDatabase();
        makeWindow();
    }

    void cleanup()
    {
        fixture_.reset();
        // Checked after the window is gone: a dialog that is still modal now was left open by the
        // test.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void firstStartWritesDefaultsBeforeTheDatabaseOpens()
    {
        QByteArray atConnect;
        // Reads the file at the moment SetServer is called, so atConnect holds what was on disk
        // before the database was opened, not what was there at the end of the start.
        db_.onSetServer = [&] { atConnect = readSettings(); };
        context().InternalMode = true;
        OnNextModal([](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("edSurname"))->setText(QStringLiteral("Demo"));
            d->findChild<QLineEdit *>(QStringLiteral("edNameID"))->setText(QStringLiteral("1AB"));
            d->findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        });
        fixture_->FormShow();
        // Compares the complete file, so the order of the keys counts too, and an added key has to
        // be added here.
        QCOMPARE(atConnect, QByteArray("[Quorvel]\nFirstStart=FALSE\nRemUser=FALSE\nStoredUserName=\nStoredUserID=\n"
                                       "DBServerName=localhost\nDBName=ZAL-DB\n"));
        QCOMPARE(db_.calls.first(), QStringLiteral("SetServer(localhost,ZAL-DB)"));
    }

    void builtInServerComesFromTheSiteConfiguration()
    {
        QTemporaryDir dir;
        QFile site(dir.filePath(QStringLiteral("site.ini")));
        QVERIFY(site.open(QIODevice::WriteOnly));
        site.write("[Database]\nServer = db.institute.example\n");
        // Closing flushes the text to disk; Reload() would otherwise find a file that may still be
        // empty.
        site.close();
        qputenv("QUORVEL_SITE_CONFIG", site.fileName().toUtf8());
        Quorvel::SiteConfig::Reload();
        // The window from init() was built under the former site configuration, so a new one is
        // needed. There is no settings file either, so the server name can only come from the
        // defaults.
        makeWindow();
        settings().ReadLocalSettings();
        QCOMPARE(settings().ServerName(), QStringLiteral("db.institute.example"));
        // The site file names only the server, so the database keeps its built-in name.
        QCOMPARE(settings().DatabaseName(), QStringLiteral("ZAL-DB"));
    }

    // Spellings of a boolean and how they are understood: case does not matter, a single letter is
    // enough, and a number need not be 1 to count as true.
    void rememberedUser_data()
    {
        QTest::addColumn<QByteArray>("remUser");
        QTest::addColumn<bool>("remembered");
        QTest::newRow("yes lower case") << QByteArray("yes") << true;
        QTest::newRow("TRUE") << QByteArray("TRUE") << true;
        QTest::newRow("Y") << QByteArray("Y") << true;
        QTest::newRow("number 2") << QByteArray("2") << true;
        QTest::newRow("FALSE with stored names") << QByteArray("FALSE") << false;
        QTest::newRow("no") << QByteArray("no") << false;
        QTest::newRow("0") << QByteArray("0") << false;
    }

    void rememberedUser()
    {
        QFETCH(QByteArray, remUser);
        QFETCH(bool, remembered);
        // The names are present in each row, so when they come back empty the cause is RemUser and
        // not a missing key.
        writeSettings("[Quorvel]\nFirstStart=FALSE\nRemUser=" + remUser
                      + "\nStoredUserName=Demo\nStoredUserID=1AB\nDBServerName=srv\nDBName=ZAL-DB\n");
        settings().ReadLocalSettings();
        QCOMPARE(settings().RememberUser(), remembered);
        QCOMPARE(settings().RememberedUserName(), remembered ? QStringLiteral("Demo") : QString());
        QCOMPARE(settings().RememberedUserID(), remembered ? QStringLiteral("1AB") : QString());
        QCOMPARE(settings().ServerName(), QStringLiteral("srv"));
        if (!remembered) {
            // The next close overwrites the stored names with empty values.
            main()->close();
            const QByteArray after = readSettings();
            QVERIFY(after.contains("RemUser=FALSE\nStoredUserName=\nStoredUserID=\n"));
        }
    }

    // A value that is no boolean counts as its default and is written back:
    // the start goes on as it would without the key, and the file is sound.
    void unreadableValueIsItsDefaultAndRewritten_data()
    {
        // firstCalls is compared with the beginning of the call list only, and rewritten is a part
        // of the file, so each row states just what it is about.
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("firstCalls");
        QTest::addColumn<bool>("logonShown");
        QTest::addColumn<QByteArray>("rewritten");
        // A server other than the default makes a first start visible: the calls then show
        // localhost instead of srv, so the stored values were dropped.
        const QByteArray server = "DBServerName=srv\nDBName=ZAL-DB\n";
        QTest::newRow("FirstStart=maybe: a first start")
            << "[Quorvel]\nFirstStart=maybe\nRemUser=TRUE\nStoredUserName=Demo\nStoredUserID=1AB\n" + server
            << QStringList{"SetServer(localhost,ZAL-DB)"} << true
            << QByteArray("FirstStart=FALSE\nRemUser=FALSE\nStoredUserName=\nStoredUserID=\nDBServerName=localhost\n");
        QTest::newRow("FirstStart empty: a first start")
            << "[Quorvel]\nFirstStart=\n" + server << QStringList{"SetServer(localhost,ZAL-DB)"} << true
            << QByteArray("FirstStart=FALSE\n");
        QTest::newRow("RemUser=maybe: not remembered")
            << "[Quorvel]\nFirstStart=FALSE\nRemUser=maybe\nStoredUserName=Demo\nStoredUserID=1AB\n" + server
            << QStringList{"SetServer(srv,ZAL-DB)"} << true << QByteArray("RemUser=FALSE\n");
        // A whole number counts as a boolean, as 2 does in the rememberedUser rows, but a fraction
        // does not.
        QTest::newRow("RemUser=1.5: not remembered")
            << "[Quorvel]\nFirstStart=FALSE\nRemUser=1.5\nStoredUserName=Demo\nStoredUserID=1AB\n" + server
            << QStringList{"SetServer(srv,ZAL-DB)"} << true << QByteArray("RemUser=FALSE\n");
        // The spellings "no" and "yes" stay as they are; only unreadable values are written anew.
        // With a remembered user no logon dialog is expected.
        QTest::newRow("readable values stay")
            << "[Quorvel]\nFirstStart=no\nRemUser=yes\nStoredUserName=Demo\nStoredUserID=1AB\n" + server
            << QStringList{"SetServer(srv,ZAL-DB)"} << false << QByteArray("FirstStart=no\nRemUser=yes\n");
    }

    void unreadableValueIsItsDefaultAndRewritten()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, firstCalls);
        QFETCH(bool, logonShown);
        QFETCH(QByteArray, rewritten);
        writeSettings(settings);
        context().InternalMode = true;
        // Stays false when no dialog opens, so the comparison after the start covers the rows
        // without a logon as well.
        bool logonSeen = false;
        if (logonShown)
            OnNextModal([&logonSeen](QDialog *d) {
                logonSeen = d->objectName() == u"TQuorvelLogonDlg";
                d->findChild<QLineEdit *>(QStringLiteral("edSurname"))->setText(QStringLiteral("Demo"));
                d->findChild<QLineEdit *>(QStringLiteral("edNameID"))->setText(QStringLiteral("1AB"));
                d->findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            });
        fixture_->FormShow();
        QCOMPARE(logonSeen, logonShown);
        // Later calls depend on the kind of logon, so only as many calls as the row lists are
        // compared.
        QCOMPARE(db_.calls.mid(0, firstCalls.size()), firstCalls);
        // Both ways lead to the same user: typed into the dialog, or taken from the file in the
        // last row.
        QCOMPARE(context().CurrentUser.NameID, QStringLiteral("1AB"));
        QVERIFY(messages_.isEmpty());
        const QByteArray after = readSettings();
        QVERIFY2(after.contains(rewritten), after.constData());
        // What was written reads back without repair.
        Quorvel::TIniFile file(settingsFile());
        // ParseBool reports through ok whether the text was a boolean at all; the value itself
        // does not matter here.
        bool ok = false;
        Quorvel::TIniFile::ParseBool(file.ReadString(QStringLiteral("Quorvel"), QStringLiteral("FirstStart")), &ok);
        QVERIFY(ok);
    }

    void forgetRememberMeThenClose()
    {
        writeSettings("[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=Demo\nStoredUserID=1AB\nDBServerName=srv\nDBName=ZAL-DB\n");
        context().InternalMode = true;
        fixture_->FormShow(); // remembered logon, no dialog
        QVERIFY(db_.calls.contains(QStringLiteral("FindMember(1AB,Demo)")));
        // FormShow() is called directly and the window itself is not shown, so isVisible() would
        // be false for each child. isVisibleTo() asks whether the label would appear together with
        // the window.
        QVERIFY(child<QLabel>("lblName")->isVisibleTo(main()));
        child<QAction>("ForgetRememberMe1")->trigger();
        QVERIFY(main()->close());
        QVERIFY(readSettings().contains("RemUser=FALSE\nStoredUserName=\nStoredUserID=\n"));
        // the next start asks again: the logon dialog opens, cancelled it stops
        makeWindow();
        context().InternalMode = true;
        bool logonShown = false;
        OnNextModal([&](QDialog *d) {
            // The fixture is read when the dialog opens, so this compares with the dialog of the
            // second window, not of the one just replaced.
            logonShown = d == &fixture_->logonDialog;
            d->reject();
        });
        // A cancelled logon leaves FormShow() by an exception, after the message has been raised.
        QVERIFY_THROWS_EXCEPTION(Quorvel::OrderlyStopRequest, fixture_->FormShow());
        QVERIFY(logonShown);
        QCOMPARE(messages_.last().caption, QStringLiteral("LOGON FAILURE"));
        QCOMPARE(messages_.last().text, QStringLiteral("Program must exit!"));
    }

    void emptyServerShowsNoServerEntryAndTheDialog()
    {
        // The keys exist but are empty. That is not a first start, so the defaults do not step in
        // and the server name stays empty.
        writeSettings("[Quorvel]\nFirstStart=FALSE\nRemUser=FALSE\nDBServerName=\nDBName=\n");
        context().InternalMode = true;
        settings().ReadLocalSettings();
        bool dialogShown = false;
        OnNextModal([&](QDialog *d) {
            dialogShown = d == fixture_->serverDialog;
            QCOMPARE(serverEdit(fixture_->serverDialog)->text(), QString());
            d->reject();
        });
        startup().SetupDataAndMode();
        QVERIFY(dialogShown);
        QCOMPARE(captions().first(),
                 QStringLiteral("Error:Error: No Server Entry - Please enter Server Name\rAdministrative rights are necessary!"));
        // Without a server name SetServer is not called, and cancelling the dialog does not end
        // the start: it goes on to connect and to load the lists.
        QCOMPARE(db_.calls, (QStringList{QStringLiteral("ConnectInstitute"), QStringLiteral("LoadCatalogueLists")}));
    }

    void serverDialogStoresEmptyValuesAndApplyReconnects()
    {
        writeSettings("[Quorvel]\nFirstStart=FALSE\nDBServerName=old\nDBName=ZAL-DB\n");
        context().InternalMode = true;
        settings().ReadLocalSettings();
        OnNextModal([this](QDialog *d) {
            QCOMPARE(serverEdit(fixture_->serverDialog)->text(), QStringLiteral("old"));
            serverEdit(fixture_->serverDialog)->clear();
            databaseEdit(fixture_->serverDialog)->clear();
            d->accept();
        });
        startup().ShowServerSettings();
        // Cleared edits are stored as empty keys; the dialog does not put the old or the default
        // values back.
        QVERIFY(readSettings().contains("DBServerName=\nDBName=\n"));
        QCOMPARE(settings().ServerName(), QStringLiteral("old")); // store only
        QVERIFY(db_.calls.isEmpty());

        OnNextModal([this](QDialog *d) {
            serverEdit(fixture_->serverDialog)->setText(QStringLiteral("new-host"));
            databaseEdit(fixture_->serverDialog)->setText(QStringLiteral("/data/zal.fdb"));
            d->accept();
        });
        // Unlike ShowServerSettings(), this variant also hands the accepted values to the
        // database. A path is taken as the database name without change.
        startup().ShowServerSettingsAndApply();
        QCOMPARE(db_.calls.first(), QStringLiteral("SetServer(new-host,/data/zal.fdb)"));
        QVERIFY(readSettings().contains("DBServerName=new-host\nDBName=/data/zal.fdb\n"));

        // Drops the calls of the accepted dialog, so the check below sees only what a cancelled
        // one causes.
        db_.calls.clear();
        OnNextModal([](QDialog *d) { d->reject(); });
        startup().ShowServerSettingsAndApply();
        QVERIFY(db_.calls.isEmpty());
    }

    void deletingTheFileMakesAFirstStart()
    {
        // The first read finds no file and writes one with the defaults, as the next check shows.
        settings().ReadLocalSettings();
        QVERIFY(QFile::exists(settingsFile()));
        // Puts a value other than the default into the file, so localhost further down proves that
        // the removed file has left no trace.
        settings().WriteServerSettings(QStringLiteral("elsewhere"), QStringLiteral("X"));
        QVERIFY(QFile::remove(settingsFile()));
        settings().ReadLocalSettings();
        QCOMPARE(settings().ServerName(), QStringLiteral("localhost"));
        QVERIFY(readSettings().startsWith("[Quorvel]\nFirstStart=FALSE\n"));
    }

    // Administration needs both the parameter "admin", in this exact case but at any position, and
    // internal mode. The server items and the additional tabs follow internal mode alone, whatever
    // the parameters are.
    void menusAndTabsByMode_data()
    {
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<bool>("internal");
        QTest::addColumn<bool>("administration");
        QTest::addColumn<bool>("serverItems");
        QTest::addColumn<bool>("allTabs");
        QTest::newRow("admin internal") << QStringList{QStringLiteral("admin")} << true << true << true << true;
        QTest::newRow("admin external") << QStringList{QStringLiteral("admin")} << false << false << false << false;
        QTest::newRow("internal") << QStringList{} << true << false << true << true;
        QTest::newRow("external") << QStringList{} << false << false << false << false;
        QTest::newRow("Admin is not admin") << QStringList{QStringLiteral("Admin")} << true << false << true << true;
        QTest::newRow("admin as later parameter") << QStringList{QStringLiteral("-x"), QStringLiteral("admin")} << true << true << true << true;
    }

    void menusAndTabsByMode()
    {
        QFETCH(QStringList, parameters);
        QFETCH(bool, internal);
        QFETCH(bool, administration);
        QFETCH(bool, serverItems);
        QFETCH(bool, allTabs);
        // The parameters and the mode are set before SetupDataAndMode(), which derives the
        // visibility of menus and tabs from them.
        main()->SetCommandLine(parameters);
        context().InternalMode = internal;
        // Created before the start, since it records only signals sent after its construction. The
        // last one counts, because the state may be announced more than once.
        QSignalSpy trayAdmin(main(), &TfrmSpecFormMain::AdministrationVisibilityChanged);
        settings().ReadLocalSettings();
        startup().SetupDataAndMode();
        // A QMenu is itself hidden until it is opened; whether its entry appears in the menu bar
        // is a property of its menuAction().
        QCOMPARE(child<QMenu>("mnu_Administration")->menuAction()->isVisible(), administration);
        QCOMPARE(trayAdmin.last().at(0).toBool(), administration);
        QCOMPARE(child<QAction>("ForgetRememberMe1")->isVisible(), serverItems);
        QCOMPARE(child<QAction>("Server1")->isVisible(), serverItems);
        QVERIFY(child<QMenu>("mnu_Settings")->menuAction()->isVisible());
        QVERIFY(child<QAction>("EditContactData1")->isVisible());
        QVERIFY(!child<QAction>("EditDatabase1")->isEnabled());
        QTabWidget *tabs = child<QTabWidget>("PageControl1");
        // count() includes hidden tabs, so the indexes below stay the same in both modes. Tab 1 is
        // hidden in each row.
        QCOMPARE(tabs->count(), 4);
        QVERIFY(tabs->isTabVisible(0));
        QVERIFY(!tabs->isTabVisible(1));
        QCOMPARE(tabs->widget(1)->objectName(), QStringLiteral("TabSheet_NMR"));
        QCOMPARE(tabs->isTabVisible(2), allTabs);
        QCOMPARE(tabs->isTabVisible(3), allTabs);
        // Only external users work with the local database, so it is opened exactly when the mode
        // is not internal.
        QCOMPARE(db_.calls.contains(QStringLiteral("OpenLocalDatabase")), !internal);
    }

    // Each entry of the menu bar and of its menus opens with Alt and a letter
    // of its own caption, as the menu bar and the menus register them; the
    // menu bar's letters are none of those the tabs use for their groups.
    void everyMenuHasItsAltKey()
    {
        // Administrator and internal mode together make the most entries visible, so their keys
        // are checked too.
        main()->SetCommandLine({QStringLiteral("admin")});
        context().InternalMode = true;
        settings().ReadLocalSettings();
        startup().SetupDataAndMode();
        // Takes the visible entries of one menu and checks their captions in order, that each has
        // a key and that no key occurs twice. Keys need to differ only within one menu, so it is
        // called once per menu.
        const auto checkKeys = [](const QList<QAction *> &entries, const QStringList &captions) {
            QStringList shown;
            QStringList keys;
            for (QAction *entry : entries) {
                if (!entry->isVisible() || entry->isSeparator())
                    continue;
                // Works on a copy, because remove() changes the string in place.
                shown << QString(entry->text()).remove(u'&');
                // "&Server..." would give Alt+S; a caption without & gives an empty string, which
                // the check below rejects.
                keys << QKeySequence::mnemonic(entry->text()).toString();
            }
            QCOMPARE(shown, captions);
            QVERIFY2(!keys.contains(QString()), qPrintable(keys.join(u' ')));
            // The set drops duplicates, so it is smaller than the list as soon as two entries
            // share a letter.
            QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
        };
        checkKeys(child<QMenuBar>("MainMenu1")->actions(), {"Exit", "Administration", "Settings", "History...", "Info"});
        QSet<QString> menuKeys;
        for (QAction *entry : child<QMenuBar>("MainMenu1")->actions())
            menuKeys << QKeySequence::mnemonic(entry->text()).toString();
        // Collects the letters used inside the window: titles of group boxes, captions of buttons
        // including check boxes, and labels. A label counts only with a buddy, since without one
        // its letter triggers nothing.
        QStringList taken;
        for (const QGroupBox *group : main()->findChildren<QGroupBox *>())
            taken << QKeySequence::mnemonic(group->title()).toString();
        for (const QAbstractButton *button : main()->findChildren<QAbstractButton *>())
            taken << QKeySequence::mnemonic(button->text()).toString();
        for (const QLabel *label : main()->findChildren<QLabel *>())
            if (label->buddy())
                taken << QKeySequence::mnemonic(label->text()).toString();
        // Captions without a letter have added empty strings. Without this step the next check
        // would pass even if no real key had been found.
        taken.removeAll(QString());
        QVERIFY(!taken.isEmpty()); // the MS tab's groups have theirs
        for (const QString &key : std::as_const(taken))
            QVERIFY2(!menuKeys.contains(key), qPrintable(key));
        checkKeys(child<QMenu>("mnu_Settings")->actions(), {"Forget RememberMe!", "Contact Data...", "Server..."});
        checkKeys(child<QMenu>("mnu_Administration")->actions(), {"Edit MS Database", "Edit Program Versions"});
    }

    void firstTabIsActiveAfterStart()
    {
        // Leaves the first tab on purpose, so that index 0 after the start is the work of the show
        // sequence and not just the initial state.
        child<QTabWidget>("PageControl1")->setCurrentIndex(3);
        fixture_->FormShow(); // external: user file
        QCOMPARE(child<QTabWidget>("PageControl1")->currentIndex(), 0);
        QCOMPARE(context().ProgramVersionText, QStringLiteral("Quorvel MS Version 5.3.5.277"));
        // external users get no sample return
        QVERIFY(!child<QCheckBox>("cbSampleReturn")->isVisibleTo(main()));
        QCOMPARE(child<QLabel>("lblNoSampleReturn")->toolTip(), QStringLiteral("No sample return available for external users!"));
        QVERIFY(!child<QLabel>("lbl_LastSpec")->isVisibleTo(main()));
    }

    void closeIsRefusedWhileTheMailWindowIsBusy()
    {
        BusySender mail;
        mail.busy = true;
        main()->SetMailWindow(&mail);
        main()->show(); // runs the show sequence (external user)
        QVERIFY(db_.calls.contains(QStringLiteral("ReadExternalUser")));
        // Changes the settings in memory only. They now differ from the file, so a refused close
        // that wrote anything would be noticed.
        settings().RememberUserAs(QStringLiteral("Demo"), QStringLiteral("1AB"));
        // Both spies start after the show sequence, so they count only what closing sends.
        QSignalSpy end(main(), &TfrmSpecFormMain::ProcessEndRequested);
        QSignalSpy tray(main(), &TfrmSpecFormMain::HideTrayIconRequested);
        const QByteArray before = readSettings();
        QVERIFY(!main()->close());
        QVERIFY(main()->isVisible());
        QCOMPARE(readSettings(), before);
        QCOMPARE(end.count(), 0);

        // The same window has to close now, which shows that the refusal left it in working order.
        mail.busy = false;
        QVERIFY(main()->close());
        QCOMPARE(end.count(), 1);
        QCOMPARE(tray.count(), 1);
        QVERIFY(db_.calls.contains(QStringLiteral("CloseAll")));
        const QByteArray after = readSettings();
        QVERIFY2(after.contains("RemUser=TRUE\nStoredUserName=Demo\nStoredUserID=1AB\n"), after.constData());
        const QSize desk = main()->screen()->size();
        // The placement is also stored under a key with the size of the desktop; at 1920 by 1080
        // that is "NormPos(1920x1080)=". The size is taken from the current screen, so the test
        // does not depend on the machine.
        const QByteArray sized = QStringLiteral("NormPos(%1x%2)=").arg(desk.width()).arg(desk.height()).toUtf8();
        // Stops before the value of PixelsPerInch, which depends on the screen.
        QVERIFY2(after.contains("\n[frmMain]\nShowCmd=1\nFlags=0\nPixelsPerInch="), after.constData());
        QVERIFY(after.contains("\nNormPos=") && after.contains(sized));
        QVERIFY(after.contains("\nMinMaxPos=") && after.contains("MinMaxPos("));
    }

    void placementPrefersTheKeyOfThisDesktopSize()
    {
        const QSize desk = main()->screen()->size();
        // The four numbers are left, top, right and bottom. The sized key 30,40,703,976 gives
        // 703-30=673 wide and 976-40=936 high. The section frmMain2 is there to show that a
        // similar name is not mistaken for frmMain.
        writeSettings(QStringLiteral("[Quorvel]\nFirstStart=FALSE\n[frmMain]\nShowCmd=1\nNormPos=10,50,683,986\n"
                                     "NormPos(%1x%2)=30,40,703,976\n[frmMain2]\nNormPos=1,1,2,2\n")
                          .arg(desk.width()).arg(desk.height()).toUtf8());
        main()->RestorePlacement();
        QCOMPARE(main()->geometry(), QRect(30, 40, 673, 936));
        // The only sized key belongs to another desktop size, so the plain NormPos applies:
        // 683-10=673 wide and 986-50=936 high.
        writeSettings("[frmMain]\nNormPos=10,50,683,986\nNormPos(1x1)=0,0,5,5\n");
        main()->RestorePlacement();
        QCOMPARE(main()->geometry(), QRect(10, 50, 673, 936));
    }

    // Starting from 100, the rows fit a step of delta divided by 5: -120 gives +24 and so 124, and
    // 120 gives 76. -7 divided by 5 is cut to -1 and gives 101, where rounding down would give
    // 102; 4 gives no step at all.
    void wheelScrollsTheWholeWindow_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("expected");
        QTest::newRow("down one notch") << -120 << 124;
        QTest::newRow("up one notch") << 120 << 76;
        QTest::newRow("small delta truncates toward zero") << -7 << 101;
        QTest::newRow("tiny delta") << 4 << 100;
    }

    void wheelScrollsTheWholeWindow()
    {
        QFETCH(int, delta);
        QFETCH(int, expected);
        main()->show();
        // Much lower than the normal height of 936, so the content no longer fits and the scroll
        // bar gets a range.
        main()->resize(673, 400);
        QScrollBar *bar = child<QScrollArea>("ScrollBox")->verticalScrollBar();
        // The range is set when the layout has run, hence the wait. It must exceed 200 so that a
        // step from 100 does not hit the end of the bar.
        QTRY_VERIFY(bar->maximum() > 200);
        bar->setValue(100);
        // The wheel over any control of the window scrolls the window.
        QWidget *target = child<QLineEdit>("edFormula");
        // The delta goes into the vertical angle delta and the pixel delta stays empty, as with an
        // ordinary mouse wheel.
        QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        QCOMPARE(bar->value(), expected);
        // Hiding sends no close event, so the close sequence does not run here.
        main()->hide();
    }

    // One row per way the start can end early. internal decides which database matters: connect is
    // the result for the institute database, local for the local one.
    void orderlyStopsOfTheShowSequence_data()
    {
        QTest::addColumn<bool>("internal");
        QTest::addColumn<bool>("connect");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("institute database not reachable") << true << false << true << "Quorvel Connection Error" << "";
        QTest::newRow("local database missing") << false << true << false << "File not found!"
                                                << "Local Database not found. Program must exit!";
        QTest::newRow("remembered logon fails") << true << true << true << "LOGON FAILURE" << "Program must exit!";
    }

    void orderlyStopsOfTheShowSequence()
    {
        QFETCH(bool, internal);
        QFETCH(bool, connect);
        QFETCH(bool, local);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        // The stored user is one the fake database does not find, so the logon fails in the row
        // where the connection succeeds. In the other rows the start ends before that.
        writeSettings("[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=Nobody\nStoredUserID=9ZZ\nDBServerName=srv\nDBName=db\n");
        db_.connectResult = connect;
        db_.localResult = local;
        context().InternalMode = internal;
        try {
            fixture_->FormShow();
            // Reached only if the start returns normally, which none of the rows allows.
            QFAIL("no orderly stop");
        } catch (const Quorvel::OrderlyStopRequest &stop) {
            QCOMPARE(stop.Caption(), caption);
            QCOMPARE(stop.Text(), text);
        }
        // When a database is missing, the start ends before the catalogue lists are loaded; only
        // the failed logon may come after them.
        QVERIFY(!db_.calls.contains(QStringLiteral("LoadCatalogueLists")) || caption == u"LOGON FAILURE");
        // The remember-me state is not written by a stop.
        QVERIFY(readSettings().contains("StoredUserName=Nobody"));
    }

    void setServerErrorIsSwallowedAndSkipsTheEditor()
    {
        writeSettings("[Quorvel]\nFirstStart=FALSE\nDBServerName=srv\nDBName=db\n");
        db_.setServerThrows = true;
        context().InternalMode = true;
        settings().ReadLocalSettings();
        startup().SetupDataAndMode();
        // The failed SetServer is recorded as well, and the start carries on with the connection.
        // No dialog handler is queued, because the server dialog is not expected here.
        QCOMPARE(db_.calls, (QStringList{QStringLiteral("SetServer(srv,db)"), QStringLiteral("ConnectInstitute"),
                                          QStringLiteral("LoadCatalogueLists")}));
    }

    void logonWithRememberMeIsStoredAtClose()
    {
        context().InternalMode = true;
        OnNextModal([](QDialog *d) {
            // With the practical course checked no surname is typed: the group becomes PRA and the
            // name PRAKTIKUM, which is also what gets remembered.
            d->findChild<QCheckBox *>(QStringLiteral("cbPractCourse"))->setChecked(true);
            d->findChild<QLineEdit *>(QStringLiteral("edNameID"))->setText(QStringLiteral("1AB"));
            d->findChild<QCheckBox *>(QStringLiteral("cbRemember"))->setChecked(true);
            d->findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        });
        fixture_->FormShow();
        QCOMPARE(context().CurrentUser.Group, QStringLiteral("PRA"));
        // The logon changes the settings in memory; the file is checked only after the close,
        // which writes them.
        QCOMPARE(settings().RememberedUserName(), QStringLiteral("PRAKTIKUM"));
        QVERIFY(main()->close());
        QVERIFY(readSettings().contains("RemUser=TRUE\nStoredUserName=PRAKTIKUM\nStoredUserID=1AB\n"));
    }

    void constructionDefaults()
    {
        QCOMPARE(main()->windowTitle(), QStringLiteral("Quorvel"));
        QCOMPARE(main()->size(), QSize(673, 936));
        QVERIFY(!(main()->windowFlags() & Qt::WindowMaximizeButtonHint));
        const TUserContext &context = main()->Context();
        QVERIFY(context.WorkFolder.endsWith(QStringLiteral("/QuorvelMS/")));
        // The folder exists as soon as the window is built, without any start sequence.
        QVERIFY(QDir(context.WorkFolder).exists());
        // Private to the user, under the user's own runtime folder.
        QVERIFY(context.WorkFolder.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/'));
        // Masks out the bits of the owner and the current user, which Qt reports separately.
        // Whatever remains would give access to the group or to others, so nothing may remain.
        QCOMPARE(QFileInfo(context.WorkFolder).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                 | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::Permissions());
        QVERIFY(QDir(context.DesktopFolder).exists());
        QVERIFY(context.TemplateFileMS.endsWith(QStringLiteral("/QuorvelMS_MS.fr3")));
        QCOMPARE(child<QLineEdit>("edFormula")->toolTip(),
                 QStringLiteral("enter empirical formula; parenthesis are allowed, i.e. '(C12H22O11)2'\n"
                                "enter ^ and isotope no for special isotopes"));
        QCOMPARE(child<QLabel>("lblFormula")->toolTip(), QStringLiteral("E.g. C12H22O11, interpretation is case sensitive!"));
        QVERIFY(!child<QWidget>("QRBarCode1")->isVisibleTo(main()));
        // These labels belong to a user who is not known before the logon; lblName, for example,
        // appears only after it.
        for (const char *name : {"lblName", "lblGroup", "lbl_Phone", "lbl_eMail", "lbl_LastSpec", "lblPhonelbl", "lblEmaillbl", "lbl_ExpTitle"})
            QVERIFY2(!child<QLabel>(name)->isVisibleTo(main()), name);
        QCOMPARE(settings().DefaultDatabaseName(), QStringLiteral("ZAL-DB"));
    }

    // The first row places links inside the work folder, the second replaces the folder itself by
    // a link.
    void closingNeverFollowsALinkOutOfTheWorkFolder_data()
    {
        QTest::addColumn<bool>("folderIsALink");
        QTest::newRow("links in the work folder") << false;
        QTest::newRow("the work folder swapped for a link") << true;
    }

    void closingNeverFollowsALinkOutOfTheWorkFolder()
    {
        QFETCH(bool, folderIsALink);
        QTemporaryDir outside;
        QFile kept(outside.filePath(QStringLiteral("kept.pdf")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        // The text is 8 bytes long, the size that is checked again after the window is gone.
        QCOMPARE(kept.write("%PDF-1.7"), 8);
        kept.close();
        // Copied, because the context must not be used once the fixture is destroyed.
        const QString work = context().WorkFolder;
        if (folderIsALink) {
            // rmdir() removes only empty folders, so this also shows that a new window leaves
            // nothing in its work folder.
            QVERIFY(QDir().rmdir(work));
            // WorkFolder ends with a slash. The link needs the name without it, hence chopped(1).
            QVERIFY(QFile::link(outside.path(), work.chopped(1)));
        } else {
            // One link leads to a folder and one to a file, so clearing has to treat both as
            // entries of their own and not go through them.
            QVERIFY(QFile::link(outside.path(), work + QStringLiteral("forms")));
            QVERIFY(QFile::link(kept.fileName(), work + QStringLiteral("form.pdf")));
        }
        // Destroying the window is what clears the work folder; no close() is needed for it.
        fixture_.reset();
        // Exactly this one file has to be left outside: not deleted, and nothing added.
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.pdf")});
        QCOMPARE(kept.size(), 8);
        // A folder of its own is cleared and goes; a link in its place is left alone.
        QCOMPARE(QFileInfo(work.chopped(1)).isSymLink(), folderIsALink);
        // The link lies in the user's runtime folder and not in a temporary one, so the test
        // removes it itself; otherwise the next window would find it in place of its work folder.
        if (folderIsALink)
            QVERIFY(QFile::remove(work.chopped(1)));
        else
            QVERIFY(!QFileInfo::exists(work.chopped(1)));
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
