// Issuing forms from the window on real servers: the preview opens, the
// user exports or just closes it, the usage counters of the loopback
// Firebird server move as the department expects, and the loopback SMTP
// server receives the silent PDF.
#include "issuingservers.h"
#include "messagerecorder.h"
#include "modaldialog.h"
#include "tcaesarcipher.h"
#include "tformissuingservice.h"
#include "tfrmmailform.h"
#include "tquorveldatabase.h"
#include "tquorveldm.h"
#include "treportpreview.h"
#include "tusagecounters.h"
#include "tusercontext.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::Issuing;
using namespace Quorvel::Db;
using namespace Quorvel::Forms;
using namespace Quorvel::Logon;
using Quorvel::Report::TReportPreview;
using TestSupport::Child;
using TestSupport::OnNextModal;

// The servers are started once and serve all tests, so the counters go on from one test to the
// next. The tests therefore read a counter before issuing and compare the difference, not a fixed
// number.
class TestIssuingFirebird : public QObject
{
    Q_OBJECT

    std::unique_ptr<IssuingServers> servers_;
    // Holds the PDF the user saves and the program's work folder. It is deleted together with the
    // test object.
    QTemporaryDir folders_;

    TUserContext context() const
    {
        TUserContext c;
        c.InternalMode = true;
        c.CurrentUser.Surname = QStringLiteral("Brandt");
        c.CurrentUser.FirstName = QStringLiteral("Anna");
        c.CurrentUser.NameID = QStringLiteral("ABR");
        c.CurrentUser.Group = QStringLiteral("ABC");
        c.CurrentUser.GroupLong = QStringLiteral("Group ABC");
        c.CurrentUser.EMail = QStringLiteral("anna.brandt@example.org");
        c.CurrentUser.Phone = QStringLiteral("4711");
        c.ProgramVersionText = QStringLiteral("Quorvel MS Version test");
        c.WorkFolder = folders_.filePath(QStringLiteral("work"));
        // The templates come from the source tree. If the variable is not set, the path turns into
        // one relative to the current directory.
        const QString templates = QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("data/templates"));
        c.TemplateFileMS = QDir(templates).filePath(QStringLiteral("QuorvelMS_MS.fr3"));
        c.TemplateFileCHN = QDir(templates).filePath(QStringLiteral("QuorvelMS_CHN.fr3"));
        c.TemplateFileXPS = QDir(templates).filePath(QStringLiteral("QuorvelMS_XPS.fr3"));
        return c;
    }

    // A filled MS record in which only the sample name varies, as that name becomes part of the
    // PDF's file name. The mass 180.0634 fits the formula C6H12O6.
    static TFormData msRecord(const QString &sampleName)
    {
        TFormData data;
        data.Kind = TFormKind::MS;
        data.MS.SampleName = sampleName;
        data.MS.Formula = QStringLiteral("C6H12O6");
        data.MS.MonoMassIUPAC = QStringLiteral("180.0634");
        data.MS.MonoMassLowest = QStringLiteral("180.0634");
        data.MS.Toxicity = QStringLiteral("not toxic");
        data.MS.Properties = QStringLiteral("stable");
        data.MS.Solvents = QStringLiteral("MeOH");
        data.MS.Request = QStringLiteral("Accurate mass");
        return data;
    }

    // What the window runs for one form, with the user acting in the preview.
    struct Run {
        // The order of the members matters: they are destroyed from last to first, so the service
        // goes before the context, window and database it was given, and the database before its
        // counters and module. As each lives on the heap, those pointers and references stay good
        // when a Run is returned.
        std::unique_ptr<TQuorvelDM> module;
        std::unique_ptr<TUsageCounters> counters;
        std::unique_ptr<TQuorvelDatabase> database;
        std::unique_ptr<QWidget> window;
        std::unique_ptr<Mail::TfrmMailForm> mailWindow;
        std::unique_ptr<TUserContext> context;
        std::unique_ptr<TFormIssuingService> service;
    };

    Run makeRun()
    {
        Run run;
        // A workstation holds no editor account: it counts with the read-only one.
        TDatabaseSettings workstation = servers_->Settings();
        // Only this copy loses the editor account; the fixture's own settings stay as they are.
        workstation.EditorUser.clear();
        workstation.EditorPassword.clear();
        run.module = std::make_unique<TQuorvelDM>(workstation);
        run.counters = std::make_unique<TUsageCounters>(workstation);
        run.database = std::make_unique<TQuorvelDatabase>(*run.module, run.counters.get());
        run.window = std::make_unique<QWidget>();
        run.mailWindow = std::make_unique<Mail::TfrmMailForm>();
        run.context = std::make_unique<TUserContext>(context());
        run.service = std::make_unique<TFormIssuingService>(run.window.get(), *run.context);
        // The service is built without a database and a sender; both have to be set before Issue()
        // can count and mail.
        run.service->SetDatabase(run.database.get());
        run.service->SetSender(run.mailWindow.get());
        return run;
    }

private slots:
    void initTestCase()
    {
        servers_ = std::make_unique<IssuingServers>(QStringLiteral("MS"));
        // A failure here makes Qt Test skip the tests of this class, so a server that did not
        // start is reported once with its reason.
        if (!servers_->Problem().isEmpty())
            QFAIL(qPrintable(servers_->Problem()));
    }

    void exportedMSFormIsCountedAndMailed()
    {
        TestSupport::MessageRecorder messages;
        Run run = makeRun();
        QVERIFY(run.database->ConnectInstitute());
        const int before = servers_->Counter(QStringLiteral("MS_Count"));

        QString chosen;
        // Stands in for the file dialog, which would wait for a user. It keeps just the file name
        // of the proposal, adds ".pdf" and moves it to the temporary folder.
        const auto previous = TReportPreview::SetSaveFileNameProvider([&](QWidget *, const QString &proposed) {
            chosen = folders_.filePath(QFileInfo(proposed).fileName() + QStringLiteral(".pdf"));
            return chosen;
        });
        bool previewSeen = false;
        // Has to be arranged before Issue(), which returns only after the preview is closed.
        // Exporting comes first, because closing alone would leave the form not issued.
        OnNextModal([&](QDialog *preview) {
            previewSeen = qobject_cast<TReportPreview *>(preview) != nullptr;
            Child<QPushButton>(preview, "btnExport")->click();
            Child<QPushButton>(preview, "btnClose")->click();
        });
        const TIssueResult result = run.service->Issue(msRecord(QStringLiteral("ABR-17")));
        // The provider refers to local variables of this test, so it must be replaced before they
        // go out of scope.
        TReportPreview::SetSaveFileNameProvider(previous);

        QVERIFY(previewSeen);
        QCOMPARE(messages.Lines(), QStringList());
        // The size is 0 for a missing file too, so this covers both no export and an empty one.
        QVERIFY(QFileInfo(chosen).size() > 0);
        QVERIFY(result.Issued);
        QVERIFY(result.Counted);
        QCOMPARE(servers_->Counter(QStringLiteral("MS_Count")), before + 1);
        // Group, month and day, and sample name: on 5 March the stem is "ABC_0305_ABR-17".
        const QString stem = QStringLiteral("ABC_") + QDate::currentDate().toString(QStringLiteral("MMdd")) + QStringLiteral("_ABR-17");
        // This is a second PDF, written to the work folder without asking, and not the one the
        // user saved under the chosen name.
        QCOMPARE(result.MailedPdf, QDir(run.context->WorkFolder).filePath(stem + QStringLiteral(".pdf")));
        QVERIFY(result.Mailed);

        // The department's mailbox holds exactly the silent export.
        const QJsonObject received = servers_->Mail().Received(QStringLiteral("starttls"), stem + QStringLiteral(".pdf"));
        QVERIFY2(!received.isEmpty(), "no mail arrived");
        bool attached = false;
        for (const QJsonValue &part : received.value(QStringLiteral("parts")).toArray()) {
            const QJsonObject p = part.toObject();
            // Parts with another name or none, such as the text of the mail, are passed over. The
            // hash compares the received attachment with the file in the work folder, so that file
            // must still be there after mailing.
            if (p.value(QStringLiteral("filename")).toString() == stem + QStringLiteral(".pdf"))
                attached = p.value(QStringLiteral("sha256")).toString().toLatin1() == MailFixture::Sha256(result.MailedPdf);
        }
        QVERIFY(attached);
    }

    void closedPreviewCountsOnlyXPS_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<int>("increase");
        // A preview closed without export adds nothing for MS, but one for XPS: there, opening the
        // form is what counts.
        QTest::newRow("MS looked at") << int(TFormKind::MS) << "MS_Count" << 0;
        QTest::newRow("XPS looked at") << int(TFormKind::XPS) << "XPS_Count" << 1;
    }

    void closedPreviewCountsOnlyXPS()
    {
        QFETCH(int, kind);
        QFETCH(QString, variable);
        QFETCH(int, increase);
        Run run = makeRun();
        QVERIFY(run.database->ConnectInstitute());
        const int before = servers_->Counter(variable);
        TFormData data = msRecord(QStringLiteral("ABR-18"));
        // One record serves both rows. It carries a sample name for either kind, and the kind set
        // here decides which one is used.
        data.Kind = TFormKind(kind);
        data.XPS.SampleName = QStringLiteral("ABR-18");
        OnNextModal([](QDialog *preview) { Child<QPushButton>(preview, "btnClose")->click(); });
        const TIssueResult result = run.service->Issue(data);
        // Shows that a form was really loaded, so "not issued" below comes from the missing export
        // and not from a template that failed.
        QVERIFY(result.Form.Loaded);
        QVERIFY(!result.Issued);
        QCOMPARE(servers_->Counter(variable), before + increase);
        QVERIFY(result.MailedPdf.isEmpty());
    }
};

QTEST_MAIN(TestIssuingFirebird)
#include "tst_issuingfirebird.moc"
