// Logon, contact data completion and the external users' start, with the
// main window on the real database module: a private copy of the test
// database on the loopback Firebird server of the fixture, and the local
// database the build places beside the programs.
#include "firebirdtestdatabase.h"
#include "mainwindowfixture.h"
#include "messages.h"
#include "modaldialog.h"
#include "orderlystop.h"
#include "siteconfig.h"
#include "tformgenerator.h"
#include "tformissuingservice.h"
#include "tsubmission.h"
#include "tquorveldatabase.h"
#include "tquorveldm.h"
#include "tuserdatafile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Quorvel::Db;

using Quorvel::MessageRequest;
using Quorvel::OrderlyStopRequest;
using Quorvel::Db::TQuorvelDM;

using TestSupport::Child;
using TestSupport::OnNextModal;

namespace {



// The module already points at the private copy of the test database.
class FixtureDatabase : public TQuorvelDatabase
{
public:
    // No usage counters are passed: these tests log on and fill forms but do not count any.
    explicit FixtureDatabase(TQuorvelDM &module) : TQuorvelDatabase(module, nullptr) {}
    // Ignores the names from the settings, such as the "fixture" and "copy" written by remember(),
    // so the module keeps the connection it was created with.
    void SetServer(const QString &, const QString &) override {}
};

// Makes one attempt in an open logon dialog. The click runs the check before it returns, so the
// caller can test at once whether the dialog is still visible. Both fields are overwritten, which
// allows several attempts in a row.
void logOn(QDialog *d, const QString &surname, const QString &nameID)
{
    Child<QLineEdit>(d, "edSurname")->setText(surname);
    Child<QLineEdit>(d, "edNameID")->setText(nameID);
    Child<QPushButton>(d, "OKBtn")->click();
}

} // namespace

// The database copy lives as long as the class, while the home folder, module and window are made
// anew for each test. A test that changes a member's row must therefore put it back, or later
// tests log on with different data.
class TestLogonFirebird : public QObject
{
    Q_OBJECT

    std::unique_ptr<FirebirdTestDatabase> db_;
    // Serves as the configuration folder and holds the Desktop folder, so neither stored logons
    // nor user files pass from one test to the next.
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<TQuorvelDM> dm_;
    std::unique_ptr<TQuorvelDatabase> database_;
    std::unique_ptr<TestSupport::MainWindowFixture> fixture_;
    QStringList messages_;

    // Builds the chain of module, database and window. A test may call it again to play a restart
    // of the program: the configuration in home_ survives, but the context is new, so InternalMode
    // has to be set again.
    void makeWindow()
    {
        // The old window goes first because it works on the old database, which in turn refers to
        // the old module; both are replaced in the next lines.
        fixture_.reset();
        dm_ = std::make_unique<TQuorvelDM>(db_->Settings());
        database_ = std::make_unique<FixtureDatabase>(*dm_);
        fixture_ = std::make_unique<TestSupport::MainWindowFixture>(database_.get());
        fixture_->Context().DesktopFolder = home_->filePath(QStringLiteral("Desktop"));
        QDir().mkpath(fixture_->Context().DesktopFolder);
    }

    // Writes the settings left by an earlier start with a remembered user, so that FormShow() logs
    // on without the dialog. It must run before stopText(). StoredUserID takes the three-letter
    // NameID, not the numeric ID.
    void remember(const QByteArray &surname, const QByteArray &nameID)
    {
        QDir().mkpath(home_->filePath(QStringLiteral("config/QuorvelMS")));
        QFile f(home_->filePath(QStringLiteral("config/QuorvelMS/Quorvel.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=" + surname + "\nStoredUserID=" + nameID
                + "\nDBServerName=fixture\nDBName=copy\n");
    }

    // Starts the window and turns an orderly stop into "caption:text"; an empty string means the
    // start went through. The logon dialog runs inside this call, so its handler has to be
    // arranged beforehand with OnNextModal.
    QString stopText()
    {
        try {
            fixture_->FormShow();
        } catch (const OrderlyStopRequest &stop) {
            return stop.Caption() + u':' + stop.Text();
        }
        return {};
    }

    QString label(const char *name) { return Child<QLabel>(fixture_->main.get(), name)->text(); }
    // isHidden() asks whether the widget itself was hidden. isVisible() would also be false while
    // the main window is not on the screen.
    bool shown(const char *name) { return !Child<QWidget>(fixture_->main.get(), name)->isHidden(); }

    // The path comes from the current context, so this has to follow the makeWindow() call whose
    // window is to read the file.
    void writeUserFile(const QByteArray &bytes)
    {
        const QString folder = QDir(fixture_->Context().DesktopFolder).filePath(QStringLiteral("QuorvelVersions"));
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath(QStringLiteral("UserData.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The MS form the window would issue now: its user lines and the
    // contact-change mark.
    void checkIssuedForm(const QString &phone, const QString &mail)
    {
        using namespace Quorvel::Issuing;
        // Only the kind, sample name and formula are set here. The user's phone and e-mail must
        // come from the window through Completion(), as they would for a real form.
        TFormData record;
        record.Kind = TFormKind::MS;
        record.MS.SampleName = fixture_->Context().CurrentUser.NameID + QStringLiteral("-1");
        record.MS.Formula = QStringLiteral("C6H12O6");
        TFormData data = record;
        TSubmission::Complete(data, fixture_->main->IssuingService().Completion());
        Quorvel::Report::TFormReport report;
        TOrganisationSettings settings;
        const QString templatePath =
            QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("data/templates/QuorvelMS_MS.fr3"));
        // Fills the template first, since the objects looked up below exist only once it is
        // loaded.
        QVERIFY(TFormGenerator::Fill(report, templatePath, data, settings).Loaded);
        QCOMPARE(report.Template().Find(QStringLiteral("ClientPhone"))->Text, phone);
        QCOMPARE(report.Template().Find(QStringLiteral("ClientEmail"))->Text, mail);
        // The mark is on the form in any case and is merely made visible for changed contact data,
        // so the check is on Visible and not on whether it is found.
        QVERIFY(!report.Template().Find(QStringLiteral("ContactChangeBMP"))->Visible);
    }

    // Opens "Contact Data..." and leaves it with the button, changing nothing:
    // the values in the dialog, the user data, the window and the next form
    // stay whole and unmarked.
    void leaveContactDataUnchanged(const char *button, const QString &phone, const QString &mail)
    {
        // Runs while EditContactData1Click() below waits for the dialog, and takes copies of the
        // button name and phone. The click must close the dialog at once, without a question or an
        // error.
        OnNextModal([button, phone](QDialog *c) {
            QCOMPARE(Child<QLineEdit>(c, "edPhone")->text(), phone);
            Child<QPushButton>(c, button)->click();
            QVERIFY(!c->isVisible());
        });
        fixture_->main->EditContactData1Click();
        // Compares the whole list, so the calling test must not have caused a message before.
        QCOMPARE(messages_, QStringList());
        QCOMPARE(fixture_->Context().CurrentUser.Phone, phone);
        QCOMPARE(fixture_->Context().CurrentUser.EMail, mail);
        QVERIFY(!fixture_->Context().ContactDataChanged);
        QCOMPARE(label("lbl_Phone"), phone);
        QCOMPARE(label("lbl_eMail"), mail);
        checkIssuedForm(phone, mail);
    }

private slots:
    void initTestCase()
    {
        db_ = std::make_unique<FirebirdTestDatabase>();
        // If the database copy cannot be set up, failing here keeps Qt Test from running the tests
        // at all.
        if (!db_->Problem().isEmpty())
            QFAIL(qPrintable(db_->Problem()));
        Quorvel::Messages::SetHandler([this](const MessageRequest &r) {
            // Uses the same "caption:text" form as stopText(), so a stop can be compared as a
            // message and as an exception with one spelling.
            messages_ << r.caption + u':' + r.text;
            return Quorvel::MessageAnswer::Ok;
        });
    }

    void init()
    {
        // The order counts: makeWindow() puts the Desktop folder into home_, and the configuration
        // path must be set before the window is made. A replaced home_ deletes the folder of the
        // test before.
        home_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", home_->filePath(QStringLiteral("config")).toUtf8());
        messages_.clear();
        makeWindow();
        // Internal mode is the default of these tests. Those for external users switch it off
        // before stopText(), which is when it takes effect.
        fixture_->Context().InternalMode = true;
    }

    void cleanup()
    {
        // Takes the window down while its database still exists. A dialog left open would
        // otherwise stand in the way of the next test, so the check names the test that left it.
        fixture_.reset();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void threeWrongLogonsEndTheProgram()
    {
        OnNextModal([](QDialog *d) {
            // Three ways to fail: a known surname with an unknown NameID, the surname of one
            // member with the NameID of another, and a locked member. All three count as attempts.
            logOn(d, QStringLiteral("Becker"), QStringLiteral("XXX"));
            logOn(d, QStringLiteral("Brandt"), QStringLiteral("KBE"));
            QVERIFY(d->isVisible());
            logOn(d, QStringLiteral("Lorenz"), QStringLiteral("LOR")); // locked
        });
        QCOMPARE(stopText(), QStringLiteral("LOGON FAILURE:Program must exit!"));
        // Three attempts bring only two logon errors: the third goes straight to the message that
        // ends the program.
        QCOMPARE(messages_, (QStringList{QStringLiteral("Logon Error:Logon incorrect! Please try again!"),
                                         QStringLiteral("Logon Error:Logon incorrect! Please try again!"),
                                         QStringLiteral("LOGON FAILURE:Program must exit!")}));
        QCOMPARE(fixture_->Session().CheckUserCalls(), 3);
    }

    void logonAcceptsCaseAndBlanks()
    {
        // The tabs' sample name fields start with the NameID.
        QList<QLineEdit *> sampleNames;
        for (const char *name : {"ed_SampleNameMS", "ed_SampleNameCHN", "ed_SampleNameXPS"})
            sampleNames << Child<QLineEdit>(fixture_->main.get(), name);
        // Blanks around the surname and the case of both fields do not matter. The context then
        // holds the database's spelling, "KBE", and not what was typed.
        OnNextModal([](QDialog *d) { logOn(d, QStringLiteral("  becker "), QStringLiteral("kbe")); });
        QCOMPARE(stopText(), QString());
        QCOMPARE(messages_, QStringList());
        QCOMPARE(fixture_->Context().CurrentUser.ID, 1);
        QCOMPARE(fixture_->Context().CurrentUser.NameID, QStringLiteral("KBE"));
        QCOMPARE(label("lblName"), QStringLiteral("Klaus Becker"));
        QCOMPARE(label("lbl_eMail"), QStringLiteral("k.becker@zal.example"));
        QCOMPARE(label("lbl_LastSpec"), QStringLiteral("20260112"));
        QVERIFY(shown("lbl_ExpTitle") && shown("lblGroup") && shown("lbl_Phone"));
        QVERIFY(!fixture_->Context().ContactDataChanged);
        QVERIFY(!fixture_->Context().PracticalCourseMode);
        for (QLineEdit *sampleName : sampleNames)
            QCOMPARE(sampleName->text(), QStringLiteral("KBE-"));
    }

    void praktikumTypedAsSurname()
    {
        // The word alone, without the box, also leads to the member behind the NameID and puts him
        // into the course group PRA. PracticalCourseMode stays off, though: only the box switches
        // it on.
        OnNextModal([](QDialog *d) { logOn(d, QStringLiteral("praktikum"), QStringLiteral("twa")); });
        QCOMPARE(stopText(), QString());
        QCOMPARE(fixture_->Context().CurrentUser.Surname, QStringLiteral("Walther"));
        QCOMPARE(fixture_->Context().CurrentUser.Group, QStringLiteral("PRA"));
        QCOMPARE(fixture_->Context().CurrentUser.GroupLong, QStringLiteral("Praktikum"));
        QCOMPARE(label("lblGroup"), QStringLiteral("Praktikum"));
        QVERIFY(!fixture_->Context().PracticalCourseMode);
    }

    void lockedSupervisorFailsThenCourseLogsOn()
    {
        OnNextModal([](QDialog *d) {
            // The box stays ticked after the failed attempt, so the second logOn() is a course
            // logon too. The surname is left empty since the dialog supplies it.
            Child<QCheckBox>(d, "cbPractCourse")->setChecked(true);
            // A locked member is refused as supervisor as well, with the same message as a wrong
            // logon.
            logOn(d, QString(), QStringLiteral("LOR"));
            QVERIFY(d->isVisible());
            logOn(d, QString(), QStringLiteral("FHO"));
        });
        QCOMPARE(stopText(), QString());
        QCOMPARE(messages_, QStringList{QStringLiteral("Logon Error:Logon incorrect! Please try again!")});
        QCOMPARE(fixture_->Context().CurrentUser.NameID, QStringLiteral("FHO"));
        QCOMPARE(fixture_->Context().CurrentUser.Group, QStringLiteral("PRA"));
        QVERIFY(fixture_->Context().PracticalCourseMode);

        // The course's contact data are the supervisor's: the dialog says so.
        OnNextModal([](QDialog *c) {
            QVERIFY(!Child<QLabel>(c, "lblAskSupervisor")->isHidden());
            Child<QPushButton>(c, "btnOK")->click();
        });
        fixture_->main->EditContactData1Click();
        QVERIFY(!fixture_->Context().ContactDataChanged);
    }

    void expiredMemberStaysAtTheDialog()
    {
        // An expired member gets a message of its own, and the dialog stays open for another try.
        // Cancelling then ends the program just as three failures do.
        OnNextModal([](QDialog *d) {
            logOn(d, QStringLiteral("Hartmann"), QStringLiteral("HAR"));
            QVERIFY(d->isVisible());
            Child<QPushButton>(d, "CancelBtn")->click();
        });
        QCOMPARE(stopText(), QStringLiteral("LOGON FAILURE:Program must exit!"));
        QCOMPARE(messages_, (QStringList{QStringLiteral("Logon Error:Logon expired! Please contact the OC department!"),
                                         QStringLiteral("LOGON FAILURE:Program must exit!")}));
    }

    void missingEmailIsCompletedBeforeWork()
    {
        bool contactSeen = false;
        OnNextModal([&contactSeen](QDialog *d) {
            // The contact dialog opens inside the click on the logon's OK button, so its handler
            // is arranged from within the first one, before logOn(). That call returns only after
            // both dialogs are done.
            OnNextModal([&contactSeen](QDialog *c) {
                contactSeen = true;
                QVERIFY(c->inherits("Quorvel::Logon::TfrmMissingInfo"));
                QVERIFY(Child<QPushButton>(c, "btnCancel")->isHidden());
                QVERIFY(Child<QLabel>(c, "lblAskSupervisor")->isHidden());
                QCOMPARE(Child<QLineEdit>(c, "edPhone")->text(), QStringLiteral("4216"));
                // With the Cancel button hidden, Escape must not be a way out either: the logon
                // goes on only with complete contact data.
                QTest::keyClick(c, Qt::Key_Escape);
                QVERIFY(c->isVisible());
                // First refusal: the e-mail fields are still empty. The second below comes from
                // the swapped letters in the repeated address.
                Child<QPushButton>(c, "btnOK")->click();
                QVERIFY(c->isVisible());
                QTest::keyClicks(Child<QLineEdit>(c, "edMail"), QStringLiteral("p.nowak@zal.example"));
                QTest::keyClicks(Child<QLineEdit>(c, "edMail2"), QStringLiteral("p.nowak@zal.exampel"));
                Child<QPushButton>(c, "btnOK")->click();
                QVERIFY(c->isVisible());
                Child<QLineEdit>(c, "edMail2")->setText(QStringLiteral("p.nowak@zal.example"));
                Child<QPushButton>(c, "btnOK")->click();
                QVERIFY(!c->isVisible());
            });
            logOn(d, QStringLiteral("Nowak"), QStringLiteral("NOW"));
        });
        QCOMPARE(stopText(), QString());
        // The checks inside a handler say nothing if the dialog never opens; this flag shows that
        // it did.
        QVERIFY(contactSeen);
        // One message for the empty fields and one for the differing addresses, both with the same
        // text.
        QCOMPARE(messages_, QStringList(2, QStringLiteral("Error:Mail Addresses are not identical or empty!")));
        QCOMPARE(fixture_->Context().CurrentUser.EMail, QStringLiteral("p.nowak@zal.example"));
        QCOMPARE(fixture_->Context().CurrentUser.Phone, QStringLiteral("4216"));
        QCOMPARE(label("lbl_eMail"), QStringLiteral("p.nowak@zal.example"));
        QVERIFY(fixture_->Context().ContactDataChanged);

        // Confirming the completed values keeps them marked as changed: the
        // database had none.
        OnNextModal([](QDialog *c) {
            QVERIFY(!Child<QPushButton>(c, "btnCancel")->isHidden());
            // The comparison is with the database's empty e-mail and not with the value completed
            // a moment ago, so confirming it unchanged still counts as a change.
            Child<QPushButton>(c, "btnOK")->click();
        });
        fixture_->main->EditContactData1Click();
        QVERIFY(fixture_->Context().ContactDataChanged);
    }

    void contactDataMenu()
    {
        // The stored logon spares this test the logon dialog, so no handler is needed before
        // stopText().
        remember("Becker", "KBE");
        QCOMPARE(stopText(), QString());
        // the database's values confirmed: nothing changed
        OnNextModal([](QDialog *c) { Child<QPushButton>(c, "btnOK")->click(); });
        fixture_->main->EditContactData1Click();
        QVERIFY(!fixture_->Context().ContactDataChanged);

        // the cancel button with valid values applies them
        OnNextModal([](QDialog *c) {
            auto *phone = Child<QLineEdit>(c, "edPhone");
            phone->clear();
            QTest::keyClicks(phone, QStringLiteral("41a0-2345"));
            QCOMPARE(phone->text(), QStringLiteral("41023"));
            // Cancel takes over valid input just as OK does, so the new number reaches both the
            // context and the label.
            Child<QPushButton>(c, "btnCancel")->click();
        });
        fixture_->main->EditContactData1Click();
        QVERIFY(fixture_->Context().ContactDataChanged);
        QCOMPARE(fixture_->Context().CurrentUser.Phone, QStringLiteral("41023"));
        QCOMPARE(label("lbl_Phone"), QStringLiteral("41023"));

        // the cancel button with invalid values closes without taking them
        OnNextModal([](QDialog *c) {
            Child<QLineEdit>(c, "edPhone")->clear();
            // The stored address has 20 characters, so ten of the forty x fit before the limit of
            // 30. It no longer matches the repeated address, which makes the input invalid.
            QTest::keyClicks(Child<QLineEdit>(c, "edMail"), QString(40, u'x'));
            QCOMPARE(Child<QLineEdit>(c, "edMail")->text().size(), 30);
            Child<QPushButton>(c, "btnCancel")->click();
        });
        fixture_->main->EditContactData1Click();
        QVERIFY(!fixture_->Context().ContactDataChanged);
        // The number is still the one applied in the step before; the emptied field was not taken.
        QCOMPARE(fixture_->Context().CurrentUser.Phone, QStringLiteral("41023"));
        QCOMPARE(messages_.last(), QStringLiteral("Error:Mail Addresses are not identical or empty!"));
    }

    // A member's phone of six characters, longer than the dialog lets one type.
    void longInternalNumberIsKeptWhole()
    {
        db_->Exec(QStringLiteral("UPDATE \"ACTUALMEMBERS\" SET \"PHONE\" = '4711-2' WHERE \"KURZ\" = 'KBE'"));
        remember("Becker", "KBE");
        const QString stop = stopText();
        // Puts the number back before the first check. A failed QCOMPARE leaves the function at
        // once, and the changed row would stay for the tests that follow.
        db_->Exec(QStringLiteral("UPDATE \"ACTUALMEMBERS\" SET \"PHONE\" = '4101' WHERE \"KURZ\" = 'KBE'"));
        QCOMPARE(stop, QString());
        QCOMPARE(label("lbl_Phone"), QStringLiteral("4711-2"));
        // Both buttons are tried on the same window, so the second pass also shows that the first
        // one left the values whole.
        for (const char *button : {"btnCancel", "btnOK"}) {
            leaveContactDataUnchanged(button, QStringLiteral("4711-2"), QStringLiteral("k.becker@zal.example"));
            // A failed check in the helper leaves only the helper. Without this query the loop
            // would go on with the next button on a state already known to be wrong.
            if (QTest::currentTestFailed())
                return;
        }
    }

    void rememberedLogonOfAMemberLockedMeanwhile()
    {
        // The first start proves that the stored logon works, so the failure after the restart can
        // only come from the lock.
        remember("Brandt", "ABR");
        QCOMPARE(stopText(), QString());
        QCOMPARE(fixture_->Context().CurrentUser.ID, 2);

        db_->Exec(QStringLiteral("UPDATE \"ACTUALMEMBERS\" SET \"LOCKED\" = 1 WHERE \"KURZ\" = 'ABR'"));
        makeWindow();
        // The rebuilt window has a fresh context, and the mode set by init() went with the old
        // one.
        fixture_->Context().InternalMode = true;
        const QString stop = stopText();
        // Unlocks the member before the result is compared, so that a failure here does not lock
        // him for later tests.
        db_->Exec(QStringLiteral("UPDATE \"ACTUALMEMBERS\" SET \"LOCKED\" = 0 WHERE \"KURZ\" = 'ABR'"));
        QCOMPARE(stop, QStringLiteral("LOGON FAILURE:Program must exit!"));
        // A single refusal ends the program: the stored logon gets one check, and no logon dialog
        // follows for a second try.
        QCOMPARE(messages_, (QStringList{QStringLiteral("Logon Error:Logon incorrect! Please try again!"),
                                         QStringLiteral("LOGON FAILURE:Program must exit!")}));
        // Either is fine, an empty label or a hidden one, as long as no name is seen.
        QVERIFY(label("lblName").isEmpty() || !shown("lblName"));
    }

    void externalModeShowsOnlyTheMSTab()
    {
        Quorvel::Db::TUser user;
        user.Surname = QStringLiteral("Keller");
        user.FirstName = QStringLiteral("Mara");
        user.NameID = QStringLiteral("MKE");
        user.EMail = QStringLiteral("m.keller@uni.example");
        user.Phone = QStringLiteral("0711 4711");
        user.Group = QStringLiteral("EXT");
        user.GroupLong = QStringLiteral("Institute of Catalysis");
        // Compose() gives the content of a user file as issued. It has to pass the check that
        // turns away the files of externalUserFileRefused().
        writeUserFile(Quorvel::Db::TUserDataFile::Compose(user));
        fixture_->Context().InternalMode = false;
        QCOMPARE(stopText(), QString());
        QCOMPARE(messages_, QStringList());
        QTabWidget *tabs = fixture_->main->PageControl();
        QVERIFY(tabs->isTabVisible(0));
        // The MS tab is the first; whatever tabs follow must be hidden, however many there are.
        for (int i = 1; i < tabs->count(); ++i)
            QVERIFY(!tabs->isTabVisible(i));
        QCOMPARE(fixture_->Context().CurrentUser.NameID, QStringLiteral("MKE"));
        // The user comes from the file and not from a member's row, so there is no database ID and
        // it stays 0.
        QCOMPARE(fixture_->Context().CurrentUser.ID, 0);
        QCOMPARE(label("lblName"), QStringLiteral("Mara Keller"));
        QCOMPARE(label("lblGroup"), QStringLiteral("Institute of Catalysis"));
        QVERIFY(!shown("lbl_ExpTitle") && !shown("lbl_LastSpec"));
        // The MS form needs its list of methods, which must load for an external user too, without
        // a member having logged on.
        QVERIFY(!dm_->LoadMSMethods().isEmpty());
    }

    // An external user's number as the institute issued it: with a blank,
    // longer than an extension.
    void externalNumberIsKeptWhole()
    {
        Quorvel::Db::TUser user;
        user.Surname = QStringLiteral("Keller");
        user.FirstName = QStringLiteral("Mara");
        user.NameID = QStringLiteral("MKE");
        user.EMail = QStringLiteral("m.keller@uni.example");
        // Nine characters with a blank could not be typed into the dialog, yet have to pass
        // through it, the labels and the form unchanged.
        user.Phone = QStringLiteral("0711 4711");
        user.Group = QStringLiteral("EXT");
        user.GroupLong = QStringLiteral("Institute of Catalysis");
        writeUserFile(Quorvel::Db::TUserDataFile::Compose(user));
        fixture_->Context().InternalMode = false;
        QCOMPARE(stopText(), QString());
        QCOMPARE(label("lbl_Phone"), user.Phone);
        for (const char *button : {"btnCancel", "btnOK"}) {
            leaveContactDataUnchanged(button, user.Phone, user.EMail);
            // Stops after the first button that failed, as the helper's checks cannot end this
            // function.
            if (QTest::currentTestFailed())
                return;
        }
    }

    void externalUserFileRefused_data()
    {
        QTest::addColumn<QByteArray>("file");
        // An empty array means that no file is written at all, not that an empty one is.
        QTest::newRow("no user file") << QByteArray();
        QTest::newRow("changed after issue") << QByteArray("Code=0123456789ABCDEF0123456789ABCDEF\r\nName=Keller\r\nNameID=MKE\r\n");
    }
    void externalUserFileRefused()
    {
        QFETCH(QByteArray, file);
        if (!file.isEmpty())
            writeUserFile(file);
        fixture_->Context().InternalMode = false;
        // A missing file and a changed one end in the same stop, so the user is not told which of
        // the two it was.
        QCOMPARE(stopText(),
                 QStringLiteral("LOGON FAILURE:External User has no valid 'UserData.ini' file - Program must exit!"));
        // The message of the stop is the only one: an external user gets neither a logon dialog
        // nor a logon error.
        QCOMPARE(messages_.size(), 1);
        // Nothing of the refused file may show in the window, not even the name that could be read
        // from it.
        QVERIFY(!shown("lblName") && !shown("lbl_eMail"));
    }
};

QTEST_MAIN(TestLogonFirebird)
#include "tst_logonfirebird.moc"
