// The CHN and XPS tabs and the element picker in the main window, on the
// real database module: a private copy of the test database on the loopback
// Firebird server fills the lists, answers the logon, holds the department
// contacts and counts the forms; the loopback SMTP server receives the
// mailed CHN form. Issued PDFs are read back as the department reads them.
#include "fieldview.h"
#include "issuingservers.h"
#include "mainwindowfixture.h"
#include "messagerecorder.h"
#include "modaldialog.h"
#include "sourcetree.h"
#include "tcaesarcipher.h"
#include "tchntab.h"
#include "tusagecounters.h"
#include "tfrmelementselection.h"
#include "tfrmmailform.h"
#include "tinputmarks.h"
#include "tpsedmodul.h"
#include "tquorveldatabase.h"
#include "tquorveldm.h"
#include "treportpreview.h"
#include "txpstab.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel::Db;
using namespace Quorvel::Forms;
using namespace Quorvel::Logon;

using Quorvel::Report::TReportPreview;
using TestSupport::Child;
using TestSupport::MessageRecorder;
using TestSupport::OnNextModal;
using TestSupport::SourceFile;

namespace {

// problemMessages() picks the element warnings out of all recorded messages by this caption.
const QString ProblemCaption = QStringLiteral("Problematic Elements!");

// A sample name no earlier run of the fixture's mail server has seen.
QString runTag()
{
    // 1679616 is 36 to the power of 4, so the tag has at most four characters: 1679615 gives ZZZZ
    // and 35 gives just Z. It repeats after about 19 days. Four characters matter because the CHN
    // sample name holds only ten: "ABR-C" plus the tag makes nine.
    return QString::number(QDateTime::currentSecsSinceEpoch() % 1679616, 36).toUpper();
}

// An empty text gives an empty list here, whereas split alone would give a list with one empty
// string.
QStringList lines(const QString &text)
{
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

} // namespace

// Qt Test calls initTestCase once and then init and cleanup around each test and each data row.
// The servers and the tables therefore live through the whole run, while the module, the windows
// and the message recorder are new for each row. What a test writes to the database stays there
// for the next ones, so counters are compared with a value read beforehand.
class TestCHNXPSTabs : public QObject
{
    Q_OBJECT

    std::unique_ptr<IssuingServers> servers_;
    std::unique_ptr<MS::TPSEDModul> tables_;
    // Not released in cleanup; the next init replaces it, which deletes the old folder with its
    // settings and PDFs.
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<Quorvel::Db::TQuorvelDM> module_;
    std::unique_ptr<Quorvel::Db::TUsageCounters> counters_;
    std::unique_ptr<TQuorvelDatabase> database_;
    std::unique_ptr<Quorvel::Mail::TfrmMailForm> mailWindow_;
    std::unique_ptr<TfrmElementSelection> picker_;
    std::unique_ptr<TestSupport::MainWindowFixture> window_;
    // Borrowed from window_, which owns the window; null again after cleanup.
    TfrmSpecFormMain *main_ = nullptr;
    // Created in init before the main window is shown, so messages of the start-up are recorded as
    // well.
    std::unique_ptr<MessageRecorder> messages_;

    // Looks below main_, so it can be used only between init and cleanup.
    template <class T> T *child(const char *name) const { return Child<T>(main_, name); }

    // The remembered logon of Anna Brandt (ABR, group BEC) against the copy.
    void rememberBrandt()
    {
        // Must lie under the folder that init puts into XDG_CONFIG_HOME, and must be written
        // before the main window is shown, since the start-up logs on with it. Server and path
        // come from the running database copy. The file is closed when f goes out of scope, so its
        // text is on disk on return.
        const QString folder = home_->filePath(QStringLiteral("config/QuorvelMS"));
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath(QStringLiteral("Quorvel.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=Brandt\nStoredUserID=ABR\nDBServerName="
                + servers_->Database().Server().toUtf8() + "\nDBName=" + servers_->Database().Path().toUtf8() + "\n");
    }

    void showTab(QWidget *tab)
    {
        // Widgets on a tab page that is not current are hidden and cannot take the focus, so the
        // tab is brought forward before anything is typed.
        main_->PageControl()->setCurrentWidget(tab);
    }

    // Leaves a field with the Tab key, as the user does.
    void leave(QWidget *field)
    {
        // A widget has the focus only while its window is active, which is why init waits for
        // activation. Both checks matter: without the first, a field that never had the focus
        // would pass the second one. A failed check returns from this helper, not from the calling
        // test.
        field->setFocus(Qt::OtherFocusReason);
        QVERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(!field->hasFocus());
    }

    QStringList problemMessages() const
    {
        // Keeps the order of arrival and leaves out messages with other captions; the list is
        // empty when no warning came.
        QStringList texts;
        for (const auto &r : messages_->requests)
            if (r.caption == ProblemCaption)
                texts << r.text;
        return texts;
    }

    static void check(QListWidget *list, const QString &caption)
    {
        // Exactly one match is demanded, so a caption missing from the test database or listed
        // twice is reported by name. On a failure QVERIFY2 returns before first() could be called
        // on an empty list.
        const auto found = list->findItems(caption, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(caption));
        found.first()->setCheckState(Qt::Checked);
    }

    // For rows whose caption does not matter; the row must exist, as item() gives null beyond the
    // end.
    static void checkRow(QListWidget *list, int row) { list->item(row)->setCheckState(Qt::Checked); }

    // Types a sample name after the NameID the logon put there.
    static void typeSampleName(QLineEdit *edit, const QString &rest)
    {
        // The keys go in at the cursor, so it is put behind the existing text first; "12" then
        // gives "ABR-12" wherever the cursor stood before.
        edit->setCursorPosition(edit->text().size());
        QTest::keyClicks(edit, rest);
    }

    // Gives the CHN tab everything its button asks for, apart from what the arguments leave out:
    // an empty sampleRest keeps the bare "ABR-", which is too short. It expects a fresh tab,
    // because the formula is typed into the field without clearing it.
    void fillCHN(const QString &sampleRest, const QString &formula)
    {
        showTab(main_->CHNTab());
        typeSampleName(child<QLineEdit>("ed_SampleNameCHN"), sampleRest);
        check(child<QListWidget>("clb_Tox_CHN"), QStringLiteral("harmful / irritant"));
        // Ticked in the opposite order to the one in which the expected request of the mailed form
        // names the two properties.
        check(child<QListWidget>("clb_Prop_CHN"), QStringLiteral("hygroscopic"));
        check(child<QListWidget>("clb_Prop_CHN"), QStringLiteral("air sensitive"));
        QTest::keyClicks(child<QLineEdit>("edFormula_CHN"), formula);
    }

    // Opens the picker from the tab, clicks the symbols and closes it.
    void pickElements(const QStringList &symbols, bool confirm)
    {
        // The handler has to be in place before the button is clicked, because the click returns
        // only after the dialog has closed. BitBtn1 confirms the choice and BitBtn2 drops it. A
        // click on a symbol that is already selected takes it out again, so the symbols mean
        // changes to the selection, not the selection itself.
        OnNextModal([symbols, confirm](QDialog *dialog) {
            for (const QString &symbol : symbols)
                Child<QPushButton>(dialog, qPrintable(QStringLiteral("BitBtn_") + symbol))->click();
            Child<QPushButton>(dialog, confirm ? "BitBtn1" : "BitBtn2")->click();
        });
        child<QPushButton>("btnSelectElements")->click();
    }

    static void choose(QGroupBox *group, int item)
    {
        // Counts only the buttons directly inside the group, from 0, and clicks instead of setting
        // the state so that the clicked signal is sent too.
        group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly).at(item)->click();
    }

    // Fills all inputs of the XPS tab so that its button is enabled. It relies on the new picker
    // that init creates: with elements already selected, the four clicks in pickElements would
    // remove them instead of adding them.
    void fillXPS(const QString &sampleRest)
    {
        showTab(main_->XPSTab());
        typeSampleName(child<QLineEdit>("ed_SampleNameXPS"), sampleRest);
        auto *count = child<QSpinBox>("seNoSamples");
        // With the old number selected, the typed 6 replaces it instead of being added to its
        // digits.
        count->selectAll();
        QTest::keyClicks(count, QStringLiteral("6"));
        child<QCheckBox>("cbSampleReturnXPS")->setChecked(true);
        choose(child<QGroupBox>("rgStructureXPS"), 1);
        choose(child<QGroupBox>("rgConductiveXPS"), 2);
        choose(child<QGroupBox>("rgDataAnalysis"), 1);
        check(child<QListWidget>("clb_Tox_XPS"), QStringLiteral("no known hazard"));
        check(child<QListWidget>("clb_Prop_XPS"), QStringLiteral("thin film on substrate"));
        check(child<QListWidget>("clb_DataExports_XPS"), QStringLiteral("VAMAS (ISO 14976, .vms)"));
        check(child<QListWidget>("clb_Experiments_XPS"), QStringLiteral("ARXPS (Angle-resolved XPS)"));
        check(child<QListWidget>("clb_Experiments_XPS"), QStringLiteral("DP (Depth profile by argon sputtering)"));
        pickElements({QStringLiteral("Fe"), QStringLiteral("O"), QStringLiteral("C"), QStringLiteral("Pt")}, true);
        QTest::keyClicks(child<QLineEdit>("edXPSComment"), QStringLiteral("Films on Si wafer, keep under argon."));
    }

    // What the department must find on the form, written from what the test
    // typed and the rows of the test database, for the form checker.
    QJsonObject request(const QString &kind, const QJsonObject &sample)
    {
        // The kind is used in three ways: in upper case as the ending of the parameter names, so
        // "chn" leads to "Phone_CHN"; as the value of "kind"; and as the key under which the
        // sample is stored.
        const QString suffix = u'_' + kind.toUpper();
        QJsonArray organisation;
        for (const char *name : {"Faculty", "Department", "LabManager", "Phone", "Fax", "Email", "HomePage"}) {
            const QVariantMap parameter{{QStringLiteral("n"), QLatin1String(name) + suffix}};
            const QString where = QStringLiteral(" FROM \"ORGANISATION\" WHERE \"PARAMETER_NAME\" = :n");
            // A parameter without a row is left out of the request altogether, so it is not
            // confused with one whose value is empty. The name is bound as :n in both queries.
            if (servers_->Database().Scalar(QStringLiteral("SELECT COUNT(*)") + where, parameter).toInt() == 0)
                continue;
            organisation << QJsonObject{
                {QStringLiteral("name"), QLatin1String(name) + suffix},
                {QStringLiteral("value"), servers_->Database().Scalar(QStringLiteral("SELECT \"PARAMETER\"") + where, parameter).toString()}};
        }
        // The user's data are fixed values, not read from the program, so a wrong value in the
        // program shows up as a difference on the form. Only the version text is taken from the
        // running context.
        return {{QStringLiteral("kind"), kind},
                {QStringLiteral("today"), QDate::currentDate().toString(Qt::ISODate)},
                {QStringLiteral("programVersionText"), main_->Context().ProgramVersionText},
                {QStringLiteral("contactDataChanged"), false},
                {QStringLiteral("user"),
                 QJsonObject{{QStringLiteral("surname"), QStringLiteral("Brandt")},
                             {QStringLiteral("firstName"), QStringLiteral("Anna")},
                             {QStringLiteral("nameID"), QStringLiteral("ABR")},
                             {QStringLiteral("group"), QStringLiteral("BEC")},
                             {QStringLiteral("groupLong"), QStringLiteral("Becker Group, Heterocycles")},
                             {QStringLiteral("phone"), QStringLiteral("4123")},
                             {QStringLiteral("eMail"), QStringLiteral("a.brandt@zal.example")}}},
                {QStringLiteral("organisation"), organisation},
                {kind, sample}};
    }

    // Runs the form checker on a PDF; empty when the department finds it right.
    QString checkForm(const QString &pdf, const QJsonObject &request, const QString &templateName, bool fields)
    {
        // Named after the PDF without its last suffix. The mailed and the exported copy of one
        // form share that name, so the second check writes over the first request, which has the
        // same content.
        const QString requestFile = home_->filePath(QFileInfo(pdf).completeBaseName() + QStringLiteral(".json"));
        QFile f(requestFile);
        if (!f.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write ") + requestFile;
        f.write(QJsonDocument(request).toJson());
        // Closed before the checker starts, so that the buffered text is in the file when the
        // other process reads it.
        f.close();
        QStringList arguments{SourceFile(QStringLiteral("tests/report/check_form_pdf.py")), QStringLiteral("--pdf"), pdf,
                              QStringLiteral("--request"), requestFile, QStringLiteral("--template"),
                              SourceFile(QStringLiteral("data/templates/") + templateName)};
        // Asks the checker to look at the fillable cells too; the CHN test sets this for the
        // mailed copy and not for the export.
        if (fields)
            arguments << QStringLiteral("--fields");
        QProcess checker;
        // Puts the error output into the same text, so a Python traceback also appears in the
        // test's failure message.
        checker.setProcessChannelMode(QProcess::MergedChannels);
        checker.start(QStringLiteral("/usr/bin/python3"), arguments);
        // Waits up to three minutes. waitForFinished also gives false when the program could not
        // be started, so both cases end in this message.
        if (!checker.waitForFinished(180000))
            return QStringLiteral("the form checker did not finish");
        const QString output = QString::fromUtf8(checker.readAll());
        // The exit code means something only after a normal exit, so the exit status is asked
        // first; after a crash the output is returned as the problem.
        return checker.exitStatus() == QProcess::NormalExit && checker.exitCode() == 0 ? QString() : output;
    }

    QString fileStem(const QString &sampleName) const
    {
        // Group, month and day, and sample name: on 14 March the sample ABR-C1 gives
        // BEC_0314_ABR-C1. The tests compare this with the name the preview proposes and with the
        // attachment of the mail.
        return QStringLiteral("BEC_") + QDate::currentDate().toString(QStringLiteral("MMdd")) + u'_' + sampleName;
    }

private slots:
    void initTestCase()
    {
        servers_ = std::make_unique<IssuingServers>(QStringLiteral("CHN"));
        // QFAIL returns at once, so the database is not touched when the servers did not come up;
        // Qt Test then runs none of the tests.
        if (!servers_->Problem().isEmpty())
            QFAIL(qPrintable(servers_->Problem()));
        // A fifth additional experiment, for the limit of four.
        servers_->Database().Exec(QStringLiteral("INSERT INTO \"XPS_ADDEXPERIMENTS\" (\"METHOD\", \"SHORT\", \"COMMENT\") "
                                 "VALUES ('Work function measurement', 'WF', 'Needs a conductive sample.')"));
        tables_ = std::make_unique<MS::TPSEDModul>(SourceFile(QStringLiteral("data")));
    }

    // The order counts: the settings folder and the remembered logon come first, then the
    // recorder, then the database objects and the windows that point to them. The mail window, the
    // picker, the folders and the templates are handed over before show(), which runs the
    // start-up.
    void init()
    {
        home_ = std::make_unique<QTemporaryDir>();
        // Each row gets its own empty settings folder, so neither the settings of the person
        // running the test nor those of an earlier row come in.
        qputenv("XDG_CONFIG_HOME", home_->filePath(QStringLiteral("config")).toUtf8());
        rememberBrandt();
        messages_ = std::make_unique<MessageRecorder>();

        module_ = std::make_unique<Quorvel::Db::TQuorvelDM>(servers_->Settings());
        counters_ = std::make_unique<Quorvel::Db::TUsageCounters>(servers_->Settings());
        database_ = std::make_unique<TQuorvelDatabase>(*module_, counters_.get());
        mailWindow_ = std::make_unique<Quorvel::Mail::TfrmMailForm>();
        picker_ = std::make_unique<TfrmElementSelection>();
        window_ = std::make_unique<TestSupport::MainWindowFixture>(database_.get());
        main_ = window_->main.get();
        main_->SetMailWindow(mailWindow_.get());
        main_->XPSTab()->SetElementSelection(picker_.get());
        TUserContext &context = window_->Context();
        context.InternalMode = true;
        // Lies inside the temporary folder and is new for each row, so files found in it later
        // come from the form being tested.
        context.WorkFolder = home_->filePath(QStringLiteral("work/"));
        context.TemplateFileCHN = SourceFile(QStringLiteral("data/templates/QuorvelMS_CHN.fr3"));
        context.TemplateFileXPS = SourceFile(QStringLiteral("data/templates/QuorvelMS_XPS.fr3"));

        main_->show(); // the start-up: database, lists, remembered logon
        main_->activateWindow();
        // Without an active window the fields cannot take the focus, and leave() would fail.
        QVERIFY(QTest::qWaitForWindowActive(main_));
        // Shows that the remembered logon was accepted; the prefix "ABR-" in both sample names
        // depends on it.
        QCOMPARE(main_->Context().CurrentUser.NameID, QStringLiteral("ABR"));
        // A silent start-up is required here, so the tests can compare the whole message list with
        // what they caused themselves.
        QCOMPARE(messages_->Lines(), QStringList());
    }

    // Takes things down in the reverse order of their use: the window holds plain pointers to the
    // picker, the mail window and the database, and the database was built on the module and the
    // counters. Qt Test calls this after a failed test as well.
    void cleanup()
    {
        window_.reset();
        main_ = nullptr;
        picker_.reset();
        mailWindow_.reset();
        database_.reset();
        counters_.reset();
        module_.reset();
        messages_.reset();
    }

    void listsComeFromTheDatabase()
    {
        // Counts and rows are those of the test database, with rows counted from 0; other tests
        // address rows by number and rely on this order.
        QCOMPARE(child<QListWidget>("clb_Prop_CHN")->count(), 7);
        QCOMPARE(child<QListWidget>("clb_Prop_CHN")->item(1)->text(), QStringLiteral("contains fluorine"));
        QCOMPARE(child<QListWidget>("clb_Tox_XPS")->count(), 10);
        QCOMPARE(child<QListWidget>("clb_DataExports_XPS")->item(3)->text(), QStringLiteral("VAMAS (ISO 14976, .vms)"));
        QCOMPARE(child<QListWidget>("clb_Experiments_XPS")->item(0)->text(), QStringLiteral("ARXPS (Angle-resolved XPS)"));
        QCOMPARE(child<QLineEdit>("ed_SampleNameCHN")->text(), QStringLiteral("ABR-"));
        QCOMPARE(child<QLineEdit>("ed_SampleNameXPS")->text(), QStringLiteral("ABR-"));
    }

    void chnSampleNameTakesTenCharacters()
    {
        auto *name = child<QLineEdit>("ed_SampleNameCHN");
        // Of the four keys only 1 and 2 are taken; the space and the slash are refused, as are the
        // umlaut and the full stop that follow. "ABR-12" then has room for four more characters,
        // so 3456 goes in and 789 is dropped.
        typeSampleName(name, QStringLiteral("12 /"));
        // Sent with its text given explicitly, so that the field is offered the letter itself and
        // not just a key code.
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_Adiaeresis, QStringLiteral("ä"), Qt::NoModifier);
        QTest::keyClicks(name, QStringLiteral(".3456789"));
        QCOMPARE(name->text(), QStringLiteral("ABR-123456"));
        QVERIFY(!TInputMarks::BackgroundMarked(name));
        // the XPS field is longer
        auto *xps = child<QLineEdit>("ed_SampleNameXPS");
        // Brackets are allowed here. The field takes 20 characters: the prefix has four, so 16 of
        // the 19 typed ones fit and the last 567 is dropped.
        typeSampleName(xps, QStringLiteral("123456789(0)1234567"));
        QCOMPARE(xps->text(), QStringLiteral("ABR-123456789(0)1234"));
    }

    void chnButtonFollowsTheInputs()
    {
        // All other inputs are filled, so the short sample name is the only thing that can hold
        // the button back.
        fillCHN(QString(), QStringLiteral("C6H12O6"));
        auto *button = child<QPushButton>("btnCHN");
        auto *name = child<QLineEdit>("ed_SampleNameCHN");
        QCOMPARE(name->text(), QStringLiteral("ABR-"));
        QVERIFY(TInputMarks::BackgroundMarked(name));
        QVERIFY(!button->isEnabled()); // four characters
        // The fifth character is enough: the mark goes and the button is enabled with the same
        // key.
        QTest::keyClick(name, Qt::Key_1);
        QVERIFY(!TInputMarks::BackgroundMarked(name));
        QVERIFY(button->isEnabled());

        // Unchecking the only toxicity class disables it again.
        auto *toxicity = child<QListWidget>("clb_Tox_CHN");
        toxicity->findItems(QStringLiteral("harmful / irritant"), Qt::MatchExactly).first()->setCheckState(Qt::Unchecked);
        QVERIFY(TInputMarks::TextMarked(toxicity));
        QVERIFY(!button->isEnabled());
        check(toxicity, QStringLiteral("flammable"));
        QVERIFY(button->isEnabled());

        // A fifth property removes all of them.
        auto *properties = child<QListWidget>("clb_Prop_CHN");
        // fillCHN has ticked two properties, so rows 1 and 2 make four, which is allowed, and row
        // 3 makes five.
        for (int row : {1, 2, 3})
            checkRow(properties, row);
        // Exactly one message: removing the ticks by program must not bring up further ones.
        QCOMPARE(messages_->Lines(), QStringList{QStringLiteral("Error:Not more than 4 selections allowed!")});
        // The loop covers all rows because the two ticks from fillCHN have to go as well, not just
        // the last one.
        for (int row = 0; row < properties->count(); ++row)
            QCOMPARE(properties->item(row)->checkState(), Qt::Unchecked);
        QVERIFY(!button->isEnabled());
        check(properties, QStringLiteral("volatile"));
        QVERIFY(button->isEnabled());

        // Clearing the formula empties the percentages at once.
        child<QLineEdit>("edFormula_CHN")->clear();
        // The percentages become empty, not "0.00 %", which would be the answer for a formula
        // without that element.
        for (const char *field : {"lblEditC", "lblEditH", "lblEditN"})
            QCOMPARE(child<QLineEdit>(field)->text(), QString());
        QVERIFY(TInputMarks::TextMarked(child<QLabel>("lblFormula_CHN")));
        QVERIFY(!button->isEnabled());
    }

    void percentagesWhileTyping()
    {
        showTab(main_->CHNTab());
        auto *formula = child<QLineEdit>("edFormula_CHN");
        auto *label = child<QLabel>("lblFormula_CHN");
        // An empty formula counts as missing input, so the label is marked before the first key.
        QVERIFY(TInputMarks::TextMarked(label));
        auto *problem = child<QLabel>("lblFormulaProblem_CHN");
        // carbon, hydrogen and nitrogen after each key, and the line under the field
        const QList<QStringList> expected{
            {"C", "100.00 %", "0.00 %", "0.00 %", ""},   {"6", "100.00 %", "0.00 %", "0.00 %", ""},
            {"H", "98.62 %", "1.38 %", "0.00 %", ""},    {"1", "98.62 %", "1.38 %", "0.00 %", ""},
            {"2", "85.63 %", "14.37 %", "0.00 %", ""},   {"N", "73.41 %", "12.32 %", "14.27 %", ""},
            {"O", "63.12 %", "10.59 %", "12.27 %", ""},  {")", "", "", "", "unbalanced ')' at 8"},
        };
        // The keys add up in one field, so each row describes the text so far. After "C6H" carbon
        // is 72.066 of 73.074, or 98.62 %; the 1 changes nothing, and the 2 turns it into H12,
        // giving 72.066 of 84.162, or 85.63 %.
        for (const QStringList &step : expected) {
            QTest::keyClicks(formula, step.at(0));
            const QStringList shown{child<QLineEdit>("lblEditC")->text(), child<QLineEdit>("lblEditH")->text(),
                                    child<QLineEdit>("lblEditN")->text(), problem->text()};
            // mid(1) drops the typed key and leaves the three percentages and the problem text.
            // The last row names position 8 because "C6H12NO" has seven characters and positions
            // count from 1.
            QCOMPARE(shown, step.mid(1));
            // The label is marked exactly when the carbon percentage is empty, that is, when the
            // text is not a valid formula.
            QCOMPARE(TInputMarks::TextMarked(label), step.at(1).isEmpty());
        }
        // An invalid text clears the shared formula instead of leaving the last valid one there.
        QCOMPARE(main_->Context().FormulaText, QString());
        // Removing the bracket makes the text valid again, so the values of the row before must
        // come back and the mark must go.
        QTest::keyClick(formula, Qt::Key_Backspace);
        QCOMPARE(child<QLineEdit>("lblEditN")->text(), QStringLiteral("12.27 %"));
        QCOMPARE(problem->text(), QString());
        QVERIFY(!TInputMarks::TextMarked(label));
        // The normalised text becomes the formula both forms carry.
        QCOMPARE(main_->Context().FormulaText, QStringLiteral("C6 H12 N O"));
        QVERIFY(main_->CHNTab()->FormulaValid());
        // A long formula is seen whole.
        QVERIFY(TestSupport::ShowsWhole(formula, QStringLiteral("C20H25N3O(CH2)4Cl2Br")));
    }

    void chnFormKeepsItsOwnFormula()
    {
        fillCHN(QStringLiteral("1"), QStringLiteral("C6H12O6"));
        QCOMPARE(main_->Context().FormulaText, QStringLiteral("C6 H12 O6"));
        // The MS tab accepts another formula afterwards.
        window_->Context().FormulaText = QStringLiteral("C2 H6 O");
        // The form data are gathered only after the shared formula was changed, so they would show
        // C2 H6 O if the CHN tab read it from there. Carbon makes up 72.066 of 180.156 in C6 H12
        // O6, hence 40.00 %.
        const auto data = main_->CHNTab()->FormData();
        QCOMPARE(data.CHN.Formula, QStringLiteral("C6 H12 O6"));
        QCOMPARE(data.CHN.CPercent, QStringLiteral("40.00 %"));
    }

    void problematicElements_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<bool>("warned");
        QTest::newRow("platinum") << "PtCl2" << true;
        QTest::newRow("fluorine") << "C6F6" << true;
        QTest::newRow("fluorine isotope") << "C6H5^19F" << true;
        // Lead and iron start with the letters of P and F without containing platinum or fluorine,
        // so a search for single letters in the text would fail on them.
        QTest::newRow("lead") << "PbCl2" << false;
        QTest::newRow("iron") << "Fe2O3" << false;
        // Contains fluorine, but the stray bracket makes the formula invalid, and an invalid
        // formula brings no warning.
        QTest::newRow("invalid") << "C6F6)" << false;
        QTest::newRow("empty") << "" << false;
    }

    void problematicElements()
    {
        QFETCH(QString, formula);
        QFETCH(bool, warned);
        // The department's contacts are read when the field is left.
        servers_->SetParameter(QStringLiteral("Phone_CHN"), QStringLiteral("4721"));
        showTab(main_->CHNTab());
        auto *field = child<QLineEdit>("edFormula_CHN");
        QTest::keyClicks(field, formula);
        // The warning comes when the field is left, not while typing; for the empty formula this
        // still passes through the field with nothing typed.
        leave(field);
        const QString warning = QStringLiteral("Sample contains Pt of F which are problematic for the instrument! \n"
                                               "Please contact the department for further information!\n\n"
                                               "Phone: 4721\nE-Mail: chn@zal.example");
        // Also checks the number: one warning for one departure from the field, or none at all.
        QCOMPARE(problemMessages(), warned ? QStringList{warning} : QStringList());
        QCOMPARE(field->text(), formula);
        // The database is shared by all rows and tests, so the usual number is put back.
        servers_->SetParameter(QStringLiteral("Phone_CHN"), QStringLiteral("4720"));
    }

    void chnFormIsCountedAndMailed()
    {
        // The tag makes the file name new for the mail server, so the mail found later cannot be
        // that of an earlier run. mid(4) below cuts off "ABR-", which the field already holds.
        const QString sampleName = QStringLiteral("ABR-C") + runTag();
        fillCHN(sampleName.mid(4), QStringLiteral("C6H12O6"));
        child<QCheckBox>("cbOnRequest")->setChecked(true);
        child<QCheckBox>("cbEncapsulate")->setChecked(true);
        child<QCheckBox>("cbDoubleMeasurement")->setChecked(true);
        QVERIFY(child<QPushButton>("btnCHN")->isEnabled());
        // Read before the form is issued, because other tests raise the same counter in the shared
        // database.
        const int before = servers_->Counter(QStringLiteral("CHN_Count"));

        QString proposed;
        QString exported;
        // Takes the place of the dialog that asks for a file name: it notes the proposed name and
        // sends the export to the temporary folder. It refers to local variables, so the previous
        // provider has to be put back before they are gone.
        const auto previous = TReportPreview::SetSaveFileNameProvider([&](QWidget *, const QString &name) {
            proposed = QFileInfo(name).fileName();
            exported = home_->filePath(proposed);
            return exported;
        });
        // Set up before the click, which does not return until the preview is closed; the export
        // has to come before closing.
        OnNextModal([](QDialog *preview) {
            Child<QPushButton>(preview, "btnExport")->click();
            Child<QPushButton>(preview, "btnClose")->click();
        });
        child<QPushButton>("btnCHN")->click();
        TReportPreview::SetSaveFileNameProvider(previous);

        QCOMPARE(messages_->Lines(), QStringList());
        const QString stem = fileStem(sampleName);
        QCOMPARE(proposed, stem + QStringLiteral(".pdf"));
        // One form raises the counter by one, although it is both exported by the user and mailed.
        QCOMPARE(servers_->Counter(QStringLiteral("CHN_Count")), before + 1);

        // The department's mailbox holds the silent export of the work folder.
        const QString mailed = QDir(main_->Context().WorkFolder).filePath(stem + QStringLiteral(".pdf"));
        // Looked up by the attachment's name, which holds the date and the sample name with the
        // tag of this run.
        const QJsonObject received = servers_->Mail().Received(QStringLiteral("starttls"), stem + QStringLiteral(".pdf"));
        QVERIFY2(!received.isEmpty(), "no mail arrived");
        bool attached = false;
        // Comparing SHA-256 sums shows that the attachment has the same bytes as the file in the
        // work folder; the name alone would not prove that.
        for (const QJsonValue &part : received.value(QStringLiteral("parts")).toArray())
            if (part.toObject().value(QStringLiteral("filename")).toString() == stem + QStringLiteral(".pdf"))
                attached = part.toObject().value(QStringLiteral("sha256")).toString().toLatin1() == MailFixture::Sha256(mailed);
        QVERIFY(attached);

        // Written from what was typed, not read from the tab. In C6 H12 O6 with a mass of 180.156,
        // carbon has 72.066 and hydrogen 12.096, which gives 40.00 % and 6.71 %; there is no
        // nitrogen, so 0.00 %. sampleReturn is false because nothing ticks it.
        const QJsonObject sample{{QStringLiteral("sampleName"), sampleName},
                                 {QStringLiteral("onRequest"), true},
                                 {QStringLiteral("sampleReturn"), false},
                                 {QStringLiteral("formula"), QStringLiteral("C6 H12 O6")},
                                 {QStringLiteral("cPercent"), QStringLiteral("40.00 %")},
                                 {QStringLiteral("hPercent"), QStringLiteral("6.71 %")},
                                 {QStringLiteral("nPercent"), QStringLiteral("0.00 %")},
                                 {QStringLiteral("toxicity"), QJsonArray{QStringLiteral("harmful / irritant")}},
                                 {QStringLiteral("properties"),
                                  QJsonArray{QStringLiteral("air sensitive"), QStringLiteral("hygroscopic")}},
                                 {QStringLiteral("encapsulate"), true},
                                 {QStringLiteral("doubleMeasurement"), true}};
        const QJsonObject expected = request(QStringLiteral("chn"), sample);
        // The mailed copy carries the fillable result cells; the user's export does not.
        const QString mailedProblems = checkForm(mailed, expected, QStringLiteral("QuorvelMS_CHN.fr3"), true);
        QVERIFY2(mailedProblems.isEmpty(), qPrintable(mailedProblems));
        // Checked without the fields, but against the same request: both copies must state the
        // same facts.
        const QString exportProblems = checkForm(exported, expected, QStringLiteral("QuorvelMS_CHN.fr3"), false);
        QVERIFY2(exportProblems.isEmpty(), qPrintable(exportProblems));
    }

    void closedPreview_data()
    {
        QTest::addColumn<bool>("xps");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<int>("increase");
        // The two forms are counted by different rules: a CHN form that is only looked at does not
        // count, an XPS form does.
        QTest::newRow("CHN looked at") << false << "CHN_Count" << 0;
        QTest::newRow("XPS looked at") << true << "XPS_Count" << 1;
    }

    void closedPreview()
    {
        QFETCH(bool, xps);
        QFETCH(QString, variable);
        QFETCH(int, increase);
        if (xps)
            fillXPS(QStringLiteral("X1"));
        else
            fillCHN(QStringLiteral("C1"), QStringLiteral("C6H12O6"));
        auto *button = child<QPushButton>(xps ? "btnXPS" : "btnCHN");
        QVERIFY(button->isEnabled());
        const int before = servers_->Counter(variable);
        bool previewSeen = false;
        // Closes the preview without exporting. The cast gives null for any other dialog, so
        // previewSeen shows that it was really the report preview.
        OnNextModal([&](QDialog *preview) {
            previewSeen = qobject_cast<TReportPreview *>(preview) != nullptr;
            Child<QPushButton>(preview, "btnClose")->click();
        });
        button->click();
        // Without this check a button that opened nothing would still pass the CHN row, where the
        // counter must stay the same.
        QVERIFY(previewSeen);
        QCOMPARE(servers_->Counter(variable), before + increase);
        // No silent copy may have been written for a form that was only looked at; a folder that
        // does not exist gives an empty list too.
        QVERIFY(QDir(main_->Context().WorkFolder).entryList(QDir::Files).isEmpty());
        QCOMPARE(messages_->Lines(), QStringList());
    }

    void xpsFormIsCountedNotMailed()
    {
        // With the brackets and a full tag the name has 14 characters, within the 20 of the XPS
        // field but too long for the CHN one.
        const QString sampleName = QStringLiteral("ABR-Film(") + runTag() + u')';
        fillXPS(sampleName.mid(4));
        QVERIFY(child<QPushButton>("btnXPS")->isEnabled());
        const int before = servers_->Counter(QStringLiteral("XPS_Count"));
        QString proposed;
        QString exported;
        const auto previous = TReportPreview::SetSaveFileNameProvider([&](QWidget *, const QString &name) {
            proposed = QFileInfo(name).fileName();
            exported = home_->filePath(proposed);
            return exported;
        });
        // The same steps as for the CHN form, so the difference in mailing comes from the form and
        // not from the handling.
        OnNextModal([](QDialog *preview) {
            Child<QPushButton>(preview, "btnExport")->click();
            Child<QPushButton>(preview, "btnClose")->click();
        });
        child<QPushButton>("btnXPS")->click();
        TReportPreview::SetSaveFileNameProvider(previous);

        QCOMPARE(messages_->Lines(), QStringList());
        const QString stem = fileStem(sampleName);
        QCOMPARE(proposed, stem + QStringLiteral(".pdf"));
        // Still one, although the preview was opened and the form was also exported: looking and
        // exporting do not count twice.
        QCOMPARE(servers_->Counter(QStringLiteral("XPS_Count")), before + 1);
        // The user's export went to the temporary folder itself, so the work folder stays empty
        // when no copy is made for mailing.
        QVERIFY(QDir(main_->Context().WorkFolder).entryList(QDir::Files).isEmpty());
        QVERIFY(servers_->Mail().Received(QStringLiteral("starttls"), stem + QStringLiteral(".pdf")).isEmpty());

        const QJsonObject sample{
            {QStringLiteral("sampleName"), sampleName},
            {QStringLiteral("noSamples"), 6},
            {QStringLiteral("sampleReturn"), true},
            {QStringLiteral("structure"), QStringLiteral("Surface")},
            {QStringLiteral("conductive"), QStringLiteral("I don't know")},
            {QStringLiteral("dataAnalysis"), 1},
            {QStringLiteral("toxicity"), QJsonArray{QStringLiteral("no known hazard")}},
            {QStringLiteral("properties"), QJsonArray{QStringLiteral("thin film on substrate")}},
            {QStringLiteral("elements"), QStringLiteral("Fe, O, C, Pt")},
            {QStringLiteral("addExperiments"),
             QJsonArray{QStringLiteral("Angle-resolved XPS"), QStringLiteral("Depth profile by argon sputtering")}},
            {QStringLiteral("dataFormat"), QJsonArray{QStringLiteral("VAMAS (ISO 14976, .vms)")}},
            {QStringLiteral("comment"), QStringLiteral("Films on Si wafer, keep under argon.")}};
        const QString problems =
            checkForm(exported, request(QStringLiteral("xps"), sample), QStringLiteral("QuorvelMS_XPS.fr3"), false);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void xpsButtonFollowsTheInputs()
    {
        fillXPS(QStringLiteral("X2"));
        auto *button = child<QPushButton>("btnXPS");
        QVERIFY(button->isEnabled());
        for (const char *group : {"rgStructureXPS", "rgConductiveXPS", "rgDataAnalysis"})
            QVERIFY(!TInputMarks::AreaMarked(child<QGroupBox>(group)));

        // A second data format removes both.
        auto *formats = child<QListWidget>("clb_DataExports_XPS");
        // VAMAS is already ticked by fillXPS, so this is the second format where one is allowed.
        check(formats, QStringLiteral("ASCII text (.txt)"));
        QCOMPARE(messages_->Lines(), QStringList{QStringLiteral("Error:Only 1 selection allowed!")});
        for (int row = 0; row < formats->count(); ++row)
            QCOMPARE(formats->item(row)->checkState(), Qt::Unchecked);
        // A format is required, so the emptied list is marked and holds the button back until one
        // is ticked again.
        QVERIFY(TInputMarks::TextMarked(formats));
        QVERIFY(!button->isEnabled());
        check(formats, QStringLiteral("CSV table (.csv)"));
        QVERIFY(button->isEnabled());

        // A fifth additional experiment removes all five; the button does not care.
        auto *experiments = child<QListWidget>("clb_Experiments_XPS");
        auto *info = child<QPlainTextEdit>("XPSExperimentInfo");
        // One line of information for each of the two experiments that fillXPS has ticked.
        QCOMPARE(lines(info->toPlainText()),
                 (QStringList{QStringLiteral("Only for flat samples; about one hour per angle."),
                              QStringLiteral("Destroys the analysed area; state the layer thickness in the comment.")}));
        checkRow(experiments, 1);
        checkRow(experiments, 3);
        // Four ticked experiments give four lines with three line breaks between them and none at
        // the end.
        QCOMPARE(main_->XPSTab()->AddExperimentsText().count(u'\n'), 3);
        // Clears the earlier message about the data format, so the next comparison sees only what
        // the fifth tick causes.
        messages_->requests.clear();
        // Row 4 exists because initTestCase adds another experiment to the database copy.
        checkRow(experiments, 4);
        QCOMPARE(messages_->Lines(), QStringList{QStringLiteral("Error:In this case only 4 selections allowed!")});
        for (int row = 0; row < experiments->count(); ++row)
            QCOMPARE(experiments->item(row)->checkState(), Qt::Unchecked);
        QCOMPARE(info->toPlainText(), QString());
        QCOMPARE(main_->XPSTab()->AddExperimentsText(), QString());
        // Additional experiments are optional, so an empty list is neither marked nor a reason to
        // disable the button.
        QVERIFY(!TInputMarks::TextMarked(experiments));
        QVERIFY(button->isEnabled());

        // The series has one to six samples.
        auto *count = child<QSpinBox>("seNoSamples");
        // The old number is selected, so the key would replace it; 7 is out of range and the value
        // stays at 6.
        count->selectAll();
        QTest::keyClicks(count, QStringLiteral("7"));
        QCOMPARE(count->value(), 6);
        count->selectAll();
        // 0 is below the minimum and is refused as well, so the 6 entered by fillXPS is what
        // reaches the form data.
        QTest::keyClicks(count, QStringLiteral("0"));
        QCOMPARE(count->value(), 6);
        QCOMPARE(count->minimum(), 1);
        QCOMPARE(main_->XPSTab()->FormData().XPS.NoSamples, 6);
    }

    void radioGroupsAreRedUntilChosen()
    {
        showTab(main_->XPSTab());
        for (const char *name : {"rgStructureXPS", "rgConductiveXPS", "rgDataAnalysis"}) {
            auto *group = child<QGroupBox>(name);
            // The group's name is given as the message, so a failure tells which of the three it
            // was.
            QVERIFY2(TInputMarks::AreaMarked(group), name);
            // Takes the first button on purpose: its index is 0, and it must count as an answer
            // like the others.
            choose(group, 0);
            QVERIFY2(!TInputMarks::AreaMarked(group), name);
        }
        QCOMPARE(main_->XPSTab()->FormData().XPS.Conductive, 0);
    }

    void elementPickerFromTheTab()
    {
        fillXPS(QStringLiteral("X3"));
        auto *elements = child<QLineEdit>("edElementsXPS");
        auto *button = child<QPushButton>("btnXPS");
        QCOMPARE(elements->text(), QStringLiteral("Fe, O, C, Pt"));
        QVERIFY(button->isEnabled());

        // A seventh element is refused without a message.
        pickElements({QStringLiteral("Li"), QStringLiteral("Na"), QStringLiteral("Bi")}, true);
        // Four elements were selected, so Li and Na bring them to six and Bi is left out. The text
        // keeps the order of the clicks.
        QCOMPARE(elements->text(), QStringLiteral("Fe, O, C, Pt, Li, Na"));
        QCOMPARE(messages_->Lines(), QStringList());

        // Cancelled changes are dropped, also at the next opening.
        pickElements({QStringLiteral("Fe"), QStringLiteral("W")}, false);
        // The click on Fe would have removed it and made room for W; after cancelling, neither
        // change may show.
        QCOMPARE(elements->text(), QStringLiteral("Fe, O, C, Pt, Li, Na"));
        // Opens the picker again to see what it remembers, not just what the field shows. A
        // selected symbol has red text and an unselected one black, so Fe must still be red and W
        // black.
        OnNextModal([](QDialog *dialog) {
            QCOMPARE(Child<QLineEdit>(dialog, "leSelElements")->text(), QStringLiteral("Fe, O, C, Pt, Li, Na"));
            QCOMPARE(Child<QPushButton>(dialog, "BitBtn_Fe")->palette().color(QPalette::ButtonText), QColor(Qt::red));
            QCOMPARE(Child<QPushButton>(dialog, "BitBtn_W")->palette().color(QPalette::ButtonText), QColor(Qt::black));
            dialog->reject();
        });
        child<QPushButton>("btnSelectElements")->click();

        // An empty selection confirmed empties the field and disables the form.
        pickElements({QStringLiteral("Fe"), QStringLiteral("O"), QStringLiteral("C"), QStringLiteral("Pt"),
                      QStringLiteral("Li"), QStringLiteral("Na")},
                     true);
        // All six symbols were selected, so clicking each once more has removed them all before
        // confirming.
        QCOMPARE(elements->text(), QString());
        QVERIFY(TInputMarks::BackgroundMarked(elements));
        QVERIFY(!button->isEnabled());
        // An empty selection must be an empty list, not a list holding one empty string.
        QCOMPARE(main_->XPSTab()->Elements(), QStringList());
    }
};

// Creates the QApplication the widgets need and runs the private slots in their declared order. As
// the class with Q_OBJECT is declared in a source file, its generated code has to be included
// below.
QTEST_MAIN(TestCHNXPSTabs)
#include "tst_chnxpstabs.moc"
