// The rules for issued forms, run through the issuing service with recording
// steps: what is counted, exported and mailed after the preview closes.
#include "iformcounter.h"
#include "iformsender.h"
#include "iissuingsteps.h"
#include "messagerecorder.h"
#include "requestfixture.h"
#include "siteconfig.h"
#include "tcaesarcipher.h"
#include "tformdatajson.h"
#include "tformissuer.h"
#include "uncertainoutcome.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::SourceFile;
using TestSupport::RequestFixture;
using namespace Quorvel::Issuing;
using Quorvel::Report::TFormReport;

namespace {

// Steps that act like a user in the preview (print, export or just look)
// and record what the service asks of the database and the mailer.
class RecordingSteps : public IIssuingSteps, public IFormCounter, public Quorvel::Mail::IFormSender
{
public:
    // What the pretended user does while the preview is open. Looks is the default and leaves the
    // report unissued; the other two mark it as issued, one by printing and one by exporting.
    enum class User { Looks, Prints, Exports };
    User user = User::Looks;
    QString exportFolder;
    // One list for preview, count and mail, because the tests compare their order and not just
    // whether each happened.
    QStringList calls;
    QByteArray mailedBytes;

    // Returns at once, as if the user had closed the window. Printing is only signalled through
    // AfterPrintReport and needs no printer, while exporting really writes a file, so exportFolder
    // must be set for that case.
    void ShowPreview(TFormReport &report) override
    {
        calls << QStringLiteral("preview");
        if (user == User::Prints)
            report.AfterPrintReport();
        else if (user == User::Exports)
            report.ExportPdf(QDir(exportFolder).filePath(QStringLiteral("chosen.pdf")));
    }
    // The key handed over with each count, in order, for comparison with the key in the result and
    // in the record.
    QStringList keys;
    bool countAnswer = true; // false: the counter only stamped the day
    bool BumpCount(TFormKind kind, const QString &formKey) override;
    // Reads the PDF during the call, so the tests can look at exactly the bytes that were there
    // when the mail was to be sent. The result is true only for the right login, so a mail
    // reported as sent also proves that the account was deciphered.
    bool SendForm(const Quorvel::Mail::TDepartment &department, const QString &path,
                  const Quorvel::Mail::TMailAccount &account) override
    {
        calls << QStringLiteral("mail ") + department.Label + u' ' + QFileInfo(path).fileName();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            mailedBytes = file.readAll();
        // the account comes deciphered from the parameters the record was built with
        return account.Login == u"ms-forms";
    }
    bool Busy() const override { return false; }
};

// Notes the call before it answers, so a count shows up in the list even when countAnswer is
// false.
bool RecordingSteps::BumpCount(TFormKind kind, const QString &formKey)
{
    calls << QStringLiteral("count ") + FormKindName(kind);
    keys << formKey;
    return countAnswer;
}

// Used both for the site file written in initTestCase and for enciphering the login in the tests.
// The two must agree, or SendForm sees a garbled login and answers false.
constexpr const char *CipherKey = "k3y9for0tests7ab";

} // namespace

class TestFormIssuer : public QObject
{
    Q_OBJECT

    QTemporaryDir siteDir_;

private slots:
    void initTestCase();
    void rulesAfterThePreview_data();
    void rulesAfterThePreview();
    void missingTemplateStopsBeforeThePreview();
    void failedCountStopsBeforeTheMail_data();
    void failedCountStopsBeforeTheMail();
    void everyStepIsRecordedBeforeTheNext_data();
    void everyStepIsRecordedBeforeTheNext();
    void eachFormHasItsOwnKey();
    void theCountersAnswerIsKept();
};

// The stored mail account is deciphered with the site's key.
void TestFormIssuer::initTestCase()
{
    // The file lies in a directory owned by the test object, so it lasts for all slots; a local
    // directory would be gone when this method returns.
    const QString path = siteDir_.filePath(QStringLiteral("site.ini"));
    QFile site(path);
    QVERIFY(site.open(QIODevice::WriteOnly));
    site.write(QByteArray("[Mail]\nCipherKey = ") + CipherKey + '\n');
    site.close();
    qputenv("QUORVEL_SITE_CONFIG", path.toLocal8Bit());
    // The reload comes last: the file must be closed, so that its content is on disk, and the
    // variable must be set, so that the new path is the one read.
    Quorvel::SiteConfig::Reload();
}

// The rows spell out the rules. MS and CHN forms are counted and mailed only when an internal user
// has printed or exported them, and mailed only with the switch at exactly "true". An XPS form is
// counted for an internal user even if it was just looked at, and is not mailed. For an external
// user nothing follows the preview.
void TestFormIssuer::rulesAfterThePreview_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("mailSwitch"); // value of the department's switch
    QTest::addColumn<bool>("internal");
    QTest::addColumn<int>("user");
    QTest::addColumn<QStringList>("calls");

    const QString stem = QStringLiteral("ABC_0820_1AB-17.pdf");
    const QString chnStem = QStringLiteral("ABC_0105_1AB-C17.pdf");
    using U = RecordingSteps::User;
    QTest::newRow("MS printed, internal, mail on")
        << "request_ms.json" << "true" << true << int(U::Prints)
        << QStringList{"preview", "count MS", "mail MS " + stem};
    QTest::newRow("MS exported, internal, mail on")
        << "request_ms.json" << "true" << true << int(U::Exports)
        << QStringList{"preview", "count MS", "mail MS " + stem};
    QTest::newRow("MS printed, internal, mail off")
        << "request_ms.json" << "True" << true << int(U::Prints) << QStringList{"preview", "count MS"};
    QTest::newRow("MS only looked at") << "request_ms.json" << "true" << true << int(U::Looks) << QStringList{"preview"};
    QTest::newRow("MS printed by an external user")
        << "request_ms.json" << "true" << false << int(U::Prints) << QStringList{"preview"};
    QTest::newRow("CHN printed, internal, mail on")
        << "request_chn.json" << "true" << true << int(U::Prints)
        << QStringList{"preview", "count CHN", "mail CHN " + chnStem};
    QTest::newRow("CHN only looked at") << "request_chn.json" << "true" << true << int(U::Looks) << QStringList{"preview"};
    QTest::newRow("XPS only looked at, internal")
        << "request_xps.json" << "true" << true << int(U::Looks) << QStringList{"preview", "count XPS"};
    QTest::newRow("XPS printed, internal, never mailed")
        << "request_xps.json" << "true" << true << int(U::Prints) << QStringList{"preview", "count XPS"};
    QTest::newRow("XPS external") << "request_xps.json" << "true" << false << int(U::Prints) << QStringList{"preview"};
}

void TestFormIssuer::rulesAfterThePreview()
{
    QFETCH(QString, request);
    QFETCH(QString, mailSwitch);
    QFETCH(bool, internal);
    QFETCH(int, user);
    QFETCH(QStringList, calls);

    QTemporaryDir dir;
    TFormData data = RequestFixture(request);
    // Sets the department switches to the row's value and spares login and password, which share
    // the prefix. It changes only parameters that the fixture already has, so a row that expects a
    // mail needs the switch in its request file.
    for (auto &p : data.Parameters)
        if (p.first.startsWith(u"SendMail_") && !p.first.endsWith(u"Login") && !p.first.endsWith(u"Pass"))
            p.second = mailSwitch;
    const Quorvel::Mail::TCaesarCipher cipher{QLatin1String(CipherKey)};
    // The login is stored enciphered, as the issuer expects it, and must come out as "ms-forms" on
    // the other side.
    data.Parameters.append({QStringLiteral("SendMail_MS_Login"), cipher.Encipher(QStringLiteral("ms-forms"))});
    RecordingSteps steps;
    steps.user = RecordingSteps::User(user);
    steps.exportFolder = dir.path();
    TFormIssuer issuer(steps);
    issuer.SetCounter(&steps);
    issuer.SetSender(&steps);
    TIssueSetup setup;
    setup.TemplatePath = SourceFile(QStringLiteral("data/templates/") + TemplateFileName(data.Kind));
    // A folder of its own beneath the one that receives the user's export. This way chosen.pdf
    // cannot be mistaken for the silent export, and the check for an empty work folder holds when
    // nothing is mailed.
    setup.WorkFolder = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(setup.WorkFolder));
    setup.InternalMode = internal;

    const TIssueResult result = issuer.Issue(data, setup);
    // Comparing the whole list also catches calls that should not happen, such as a mail for a
    // form that was only looked at.
    QCOMPARE(steps.calls, calls);
    QVERIFY(result.Form.Loaded);
    // Issued depends on the user's action alone. An XPS form that was only looked at is therefore
    // counted but not issued.
    QCOMPARE(result.Issued, user != int(RecordingSteps::User::Looks));
    QCOMPARE(result.Counted, calls.contains(QStringLiteral("count ") + FormKindName(data.Kind)));
    QVERIFY(result.MailProblem.isEmpty());
    // Each row has at least the preview in its list, so last() always finds an entry.
    const bool mailed = calls.last().startsWith(u"mail");
    QCOMPARE(result.Mailed, mailed);
    if (mailed) {
        // the silent export lies in the work folder under the stem; the CHN
        // result cells are fillable there even though its preview has no fields
        QCOMPARE(result.MailedPdf, QDir(setup.WorkFolder).filePath(result.Form.FileStem + QStringLiteral(".pdf")));
        QVERIFY(steps.mailedBytes.startsWith("%PDF-1.7"));
        QCOMPARE(steps.mailedBytes.contains("/AcroForm"), data.Kind == TFormKind::CHN);
    } else {
        // Without a mail no silent export is made, so no PDF stays behind in the work folder.
        QVERIFY(QDir(setup.WorkFolder).isEmpty());
    }
}

// The user would print and the mode is internal, so every later step would run if the issuer went
// on. With Loaded false it stops before the preview, and the message from Fill is the only thing
// the user sees.
void TestFormIssuer::missingTemplateStopsBeforeThePreview()
{
    TestSupport::MessageRecorder messages;
    RecordingSteps steps;
    steps.user = RecordingSteps::User::Prints;
    TFormIssuer issuer(steps);
    issuer.SetCounter(&steps);
    issuer.SetSender(&steps);
    TIssueSetup setup;
    setup.TemplatePath = QDir::temp().filePath(QStringLiteral("no-such-folder/QuorvelMS_MS.fr3"));
    setup.InternalMode = true;
    const TIssueResult result = issuer.Issue(RequestFixture(QStringLiteral("request_ms.json")), setup);
    QVERIFY(!result.Form.Loaded);
    QVERIFY(steps.calls.isEmpty());
    QCOMPARE(messages.Lines(),
             QStringList{QStringLiteral("File not found!:Reportfile: ") + setup.TemplatePath + QStringLiteral(" not found!")});
}

namespace {

// Turns a state into a short word, so the expected sequences can be written as plain text. The
// switch has no default branch, which lets a compiler warn when a new state is not handled.
QString stepText(TStepState state)
{
    switch (state) {
    case TStepState::NotDue: return QStringLiteral("-");
    case TStepState::Due: return QStringLiteral("due");
    case TStepState::Begun: return QStringLiteral("begun");
    case TStepState::Done: return QStringLiteral("done");
    case TStepState::Failed: return QStringLiteral("failed");
    }
    return QString();
}

// Records each state the issuer writes down; the record at `failAt` (0: the
// first) fails as a full disk would.
class RecordKeepingSteps : public RecordingSteps
{
public:
    // The value -1 never equals an index, so by default no record fails.
    int failAt = -1;
    QString recordedKey;
    // The line and the key are stored before the exception is thrown, so a failed record still
    // appears in the list and its key can be checked.
    void Record(const TFormData &, const TIssueResult &result) override
    {
        // Counts the records already listed, which makes the first one 0. Only lines written by
        // this method contain the word "record", so previews, counts and mails do not disturb the
        // number.
        const int index = int(calls.filter(QStringLiteral("record")).size());
        calls << QStringLiteral("record count %1 mail %2").arg(stepText(result.Count), stepText(result.Mail));
        recordedKey = result.FormKey;
        if (index == failAt)
            throw std::runtime_error("database or disk is full");
    }
};

} // namespace

// A count that was certainly refused is recorded as failed. One whose answer was lost stays at
// begun, because calling it failed would invite a second count of the same form. The mail remains
// due in both cases, as it was never started.
void TestFormIssuer::failedCountStopsBeforeTheMail_data()
{
    QTest::addColumn<bool>("answerLost");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("refused: not counted") << false << "record count failed mail due";
    // The link died after the commit was sent: counted or not, nobody knows.
    QTest::newRow("answer lost: unknown") << true << "record count begun mail due";
}

void TestFormIssuer::failedCountStopsBeforeTheMail()
{
    // A database error while counting reaches the caller; nothing is mailed,
    // and the record says what is known of the count.
    QFETCH(bool, answerLost);
    QFETCH(QString, recorded);
    // The error is an ordinary runtime_error that also carries the UncertainOutcome mark, so the
    // issuer can tell a refusal from a lost answer without reading the message text.
    struct CountError : std::runtime_error, Quorvel::UncertainOutcome {
        using std::runtime_error::runtime_error;
    };
    class FailingCount : public RecordKeepingSteps
    {
    public:
        bool answerLost = false;
        // Throws without noting the call, which is why the expected list has no "count CHN"
        // between its two records.
        bool BumpCount(TFormKind, const QString &) override
        {
            CountError error("Error reading data from the connection.");
            if (answerLost)
                error.SetMayHaveTakenEffect();
            throw error;
        }
    } steps;
    steps.answerLost = answerLost;
    steps.user = RecordingSteps::User::Prints;
    QTemporaryDir dir;
    TFormIssuer issuer(steps);
    issuer.SetCounter(&steps);
    issuer.SetSender(&steps);
    TIssueSetup setup;
    setup.TemplatePath = SourceFile(QStringLiteral("data/templates/QuorvelMS_CHN.fr3"));
    setup.WorkFolder = dir.path();
    setup.InternalMode = true;
    TFormData data = RequestFixture(QStringLiteral("request_chn.json"));
    // The switch must be on, or the records would show "-" for the mail and the test would not
    // prove that the failed count held it back.
    for (auto &p : data.Parameters)
        if (p.first == u"SendMail_CHN")
            p.second = QStringLiteral("true");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, issuer.Issue(data, setup));
    // Two records are expected: one before the count, with both steps still due, and one after it
    // with what is known of the outcome.
    QCOMPARE(steps.calls, (QStringList{"preview", "record count due mail due", recorded}));
}

// Each state is written down before the step it announces, so what was recorded never lags behind
// what may already have happened. The list for MS has four records, numbered 0 to 3, and a failure
// at one of them cuts the sequence off right after it.
void TestFormIssuer::everyStepIsRecordedBeforeTheNext_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<QStringList>("calls");
    const QString mail = QStringLiteral("mail MS ABC_0820_1AB-17.pdf");
    const QStringList all{"preview",
                          "record count due mail due",
                          "count MS",
                          "record count done mail due",
                          "record count done mail begun",
                          mail,
                          "record count done mail done"};
    QTest::newRow("MS, all recorded") << "request_ms.json" << -1 << all;
    // mid(0, 2) keeps the preview and record 0. In the same way failAt 1 ends after the fourth
    // entry and failAt 2 after the fifth, just before the mail.
    QTest::newRow("MS, not kept: neither counted nor mailed") << "request_ms.json" << 0 << all.mid(0, 2);
    QTest::newRow("MS, count not recorded: not mailed") << "request_ms.json" << 1 << all.mid(0, 4);
    QTest::newRow("MS, mail not announced: not mailed") << "request_ms.json" << 2 << all.mid(0, 5);
    // Record 3 follows the mail, so its failure cannot hold the mail back. The full list is
    // expected, although Issue still throws.
    QTest::newRow("MS, mail result not recorded") << "request_ms.json" << 3 << all;
    // An XPS form has no mail step, shown by "-" from the first record on, so two records are
    // enough.
    QTest::newRow("XPS, all recorded")
        << "request_xps.json" << -1
        << QStringList{"preview", "record count due mail -", "count XPS", "record count done mail -"};
}

void TestFormIssuer::everyStepIsRecordedBeforeTheNext()
{
    QFETCH(QString, request);
    QFETCH(int, failAt);
    QFETCH(QStringList, calls);
    QTemporaryDir dir;
    TFormData data = RequestFixture(request);
    // Needed for the MS rows, whose mail must be due. The XPS row gets the login below as well,
    // but that does not make a mail due.
    for (auto &p : data.Parameters)
        if (p.first == u"SendMail_MS")
            p.second = QStringLiteral("true");
    const Quorvel::Mail::TCaesarCipher cipher{QLatin1String(CipherKey)};
    data.Parameters.append({QStringLiteral("SendMail_MS_Login"), cipher.Encipher(QStringLiteral("ms-forms"))});
    RecordKeepingSteps steps;
    steps.user = RecordingSteps::User::Prints;
    steps.failAt = failAt;
    TFormIssuer issuer(steps);
    issuer.SetCounter(&steps);
    issuer.SetSender(&steps);
    TIssueSetup setup;
    setup.TemplatePath = SourceFile(QStringLiteral("data/templates/") + TemplateFileName(data.Kind));
    setup.WorkFolder = dir.path();
    setup.InternalMode = true;
    // A record that fails stops issuing there.
    if (failAt >= 0)
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, issuer.Issue(data, setup));
    else
        issuer.Issue(data, setup);
    QCOMPARE(steps.calls, calls);
    // The counter and the record know the form by the same key.
    QVERIFY(!steps.recordedKey.isEmpty());
    // contains() on a string list compares whole entries, so "record count done mail due" does not
    // pass for "count MS". If the form was counted, exactly one key is expected, the same one that
    // was recorded; otherwise none.
    QCOMPARE(steps.keys, calls.contains(QStringLiteral("count ") + FormKindName(data.Kind))
                             ? QStringList{steps.recordedKey}
                             : QStringList());
}

// Issues the same data twice through the same issuer. The keys must differ, so the key cannot be
// derived from the form's content alone, and two equal forms stay two forms for the counter.
void TestFormIssuer::eachFormHasItsOwnKey()
{
    QTemporaryDir dir;
    RecordingSteps steps;
    steps.user = RecordingSteps::User::Prints;
    TFormIssuer issuer(steps);
    issuer.SetCounter(&steps);
    issuer.SetSender(&steps);
    TIssueSetup setup;
    setup.TemplatePath = SourceFile(QStringLiteral("data/templates/QuorvelMS_XPS.fr3"));
    setup.WorkFolder = dir.path();
    setup.InternalMode = true;
    const TFormData data = RequestFixture(QStringLiteral("request_xps.json"));
    const TIssueResult first = issuer.Issue(data, setup);
    const TIssueResult second = issuer.Issue(data, setup);
    // The counter must get the very key that the caller finds in the result, in the order of the
    // two calls.
    QCOMPARE(steps.keys, (QStringList{first.FormKey, second.FormKey}));
    QVERIFY(!first.FormKey.isEmpty());
    QVERIFY(first.FormKey != second.FormKey);
}

// The day's first MS form is only stamped: issued and done, but not counted.
void TestFormIssuer::theCountersAnswerIsKept()
{
    QTemporaryDir dir;
    RecordingSteps steps;
    steps.user = RecordingSteps::User::Prints;
    // The counter now answers that it did not add to the count. That is a valid answer and not an
    // error, so nothing is thrown.
    steps.countAnswer = false;
    TFormIssuer issuer(steps);
    // No sender is set: the form used here is an XPS form, which is not mailed, so the issuer has
    // no need of one.
    issuer.SetCounter(&steps);
    TIssueSetup setup;
    setup.TemplatePath = SourceFile(QStringLiteral("data/templates/QuorvelMS_XPS.fr3"));
    setup.WorkFolder = dir.path();
    setup.InternalMode = true;
    const TIssueResult result = issuer.Issue(RequestFixture(QStringLiteral("request_xps.json")), setup);
    QCOMPARE(steps.calls, (QStringList{"preview", "count XPS"}));
    // Count tells whether the step was carried out and Counted what the counter answered. Merging
    // the two would make a stamped form look like a failed count.
    QCOMPARE(result.Count, TStepState::Done);
    QVERIFY(!result.Counted);
}

// The reports are really filled and exported here too, so the slots need the application object
// that this macro creates before running them.
QTEST_MAIN(TestFormIssuer)
#include "tst_formissuer.moc"
