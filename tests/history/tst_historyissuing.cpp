// Issued forms in the history, issued through the window's service on the
// loopback Firebird and SMTP servers: the kept PDF is the one that left the
// program, a mail that failed shows as not sent, and mailing it again from
// the history window after a restart sends it without a second count.
#include "issuingservers.h"
#include "messagerecorder.h"
#include "modaldialog.h"
#include "tcaesarcipher.h"
#include "tformissuingservice.h"
#include "tfrmmailform.h"
#include "thistorykeeper.h"
#include "thistorystore.h"
#include "thistorywindow.h"
#include "tinifile.h"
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
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::Issuing;
using namespace Quorvel::History;
using Quorvel::Report::TReportPreview;
using TestSupport::Child;
using TestSupport::OnNextModal;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A loopback port on which nobody listens: the mail server is down.
int closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class TestHistoryIssuing : public QObject
{
    Q_OBJECT

    std::unique_ptr<IssuingServers> servers_;
    std::unique_ptr<QTemporaryDir> folders_;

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
        c.WorkFolder = folders_->filePath(QStringLiteral("work"));
        const QString templates = QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("data/templates"));
        c.TemplateFileMS = QDir(templates).filePath(QStringLiteral("QuorvelMS_MS.fr3"));
        c.TemplateFileCHN = QDir(templates).filePath(QStringLiteral("QuorvelMS_CHN.fr3"));
        c.TemplateFileXPS = QDir(templates).filePath(QStringLiteral("QuorvelMS_XPS.fr3"));
        return c;
    }

    static TFormData record(TFormKind kind, const QString &sampleName)
    {
        TFormData data;
        data.Kind = kind;
        data.MS.SampleName = sampleName;
        data.MS.Formula = QStringLiteral("C6H12O6");
        data.MS.MonoMassIUPAC = QStringLiteral("180.0634");
        data.MS.MonoMassLowest = QStringLiteral("180.0634");
        data.MS.Toxicity = QStringLiteral("not toxic");
        data.MS.Properties = QStringLiteral("stable");
        data.MS.Solvents = QStringLiteral("MeOH");
        data.MS.Request = QStringLiteral("Accurate mass");
        data.XPS.SampleName = sampleName;
        return data;
    }

    // The fixture's mailbox outlives a test run: each run mails its own sample names.
    static QString uniqueSample(const QString &prefix)
    {
        static const QString run = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000, 36);
        return prefix + u'-' + run;
    }

    static QString stem(const QString &sampleName)
    {
        return QStringLiteral("ABC_") + QDate::currentDate().toString(QStringLiteral("MMdd")) + u'_' + sampleName;
    }

    // One start of the program: the database, the mail window, the history
    // in the test's data folder and the service that keeps its forms there.
    struct Run {
        std::unique_ptr<TQuorvelDM> module;
        std::unique_ptr<TUsageCounters> counters;
        std::unique_ptr<TQuorvelDatabase> database;
        std::unique_ptr<QWidget> window;
        std::unique_ptr<Mail::TfrmMailForm> mailWindow;
        std::unique_ptr<TUserContext> context;
        std::unique_ptr<TIniFile> settings;
        std::unique_ptr<THistoryStore> history;
        std::unique_ptr<THistoryKeeper> keeper;
        std::unique_ptr<TFormIssuingService> service;
    };

    Run start()
    {
        Run run;
        // A workstation holds no editor account: it counts with the read-only one.
        TDatabaseSettings workstation = servers_->Settings();
        workstation.EditorUser.clear();
        workstation.EditorPassword.clear();
        run.module = std::make_unique<TQuorvelDM>(workstation);
        run.counters = std::make_unique<TUsageCounters>(workstation);
        run.database = std::make_unique<TQuorvelDatabase>(*run.module, run.counters.get());
        run.window = std::make_unique<QWidget>();
        run.mailWindow = std::make_unique<Mail::TfrmMailForm>();
        run.context = std::make_unique<TUserContext>(context());
        run.settings = std::make_unique<TIniFile>(folders_->filePath(QStringLiteral("Quorvel.ini")));
        run.history = std::make_unique<THistoryStore>(folders_->filePath(QStringLiteral("History")));
        run.keeper = std::make_unique<THistoryKeeper>(*run.history, *run.settings);
        run.service = std::make_unique<TFormIssuingService>(run.window.get(), *run.context);
        run.service->SetDatabase(run.database.get());
        run.service->SetMailWindow(run.mailWindow.get());
        run.service->SetHistory(run.keeper.get());
        if (!run.database->ConnectInstitute())
            qFatal("the institute database of the fixture cannot be reached");
        return run;
    }

    // Issues the form with the user exporting it from the preview; returns the exported file.
    QString issueExported(Run &run, const TFormData &data, TIssueResult &result)
    {
        QString chosen;
        const auto previous = TReportPreview::SetSaveFileNameProvider([&](QWidget *, const QString &proposed) {
            chosen = folders_->filePath(QStringLiteral("exported-") + QFileInfo(proposed).fileName());
            return chosen;
        });
        OnNextModal([](QDialog *preview) {
            Child<QPushButton>(preview, "btnExport")->click();
            Child<QPushButton>(preview, "btnClose")->click();
        });
        result = run.service->Issue(data);
        TReportPreview::SetSaveFileNameProvider(previous);
        return chosen;
    }

    QByteArray receivedSha256(const QString &fileName)
    {
        const QJsonObject received = servers_->Mail().Received(QStringLiteral("starttls"), fileName);
        for (const QJsonValue &part : received.value(QStringLiteral("parts")).toArray()) {
            const QJsonObject p = part.toObject();
            if (p.value(QStringLiteral("filename")).toString() == fileName)
                return p.value(QStringLiteral("sha256")).toString().toLatin1();
        }
        return QByteArray();
    }

private slots:
    void initTestCase()
    {
        servers_ = std::make_unique<IssuingServers>(QStringLiteral("MS"));
        if (!servers_->Problem().isEmpty())
            QFAIL(qPrintable(servers_->Problem()));
    }

    void init()
    {
        folders_ = std::make_unique<QTemporaryDir>(MailFixture::TemporaryTemplate());
        servers_->Mail().UseServer(servers_->Mail().Port(QStringLiteral("starttls")));
    }

    void issuedFormIsKeptAsItLeftTheProgram_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("mailed");
        QTest::newRow("MS: the mailed PDF") << int(TFormKind::MS) << true;
        QTest::newRow("XPS: the exported PDF") << int(TFormKind::XPS) << false;
    }

    void issuedFormIsKeptAsItLeftTheProgram()
    {
        QFETCH(int, kind);
        QFETCH(bool, mailed);
        TestSupport::MessageRecorder messages;
        Run run = start();
        const QString sample = uniqueSample(QStringLiteral("ABR3%1").arg(kind));
        TIssueResult result;
        const QString exported = issueExported(run, record(TFormKind(kind), sample), result);
        QCOMPARE(messages.Lines(), QStringList());
        QVERIFY(result.Issued);
        QCOMPARE(result.Mailed, mailed);

        const QList<THistoryEntry> entries = run.history->Entries();
        QCOMPARE(entries.size(), 1);
        const THistoryEntry &kept = entries.first();
        QCOMPARE(kept.Kind, TFormKind(kind));
        QCOMPARE(kept.SampleName, sample);
        QCOMPARE(kept.FileStem, stem(sample));
        QCOMPARE(kept.NameID, QStringLiteral("ABR"));
        QVERIFY(kept.Internal);
        QCOMPARE(kept.Count, TCountState::Counted);
        QCOMPARE(kept.Mail, mailed ? TMailState::Sent : TMailState::NotMailed);
        const QByteArray pdf = readAll(run.history->PdfPath(kept));
        QVERIFY(pdf.startsWith("%PDF"));
        QCOMPARE(pdf, readAll(mailed ? result.MailedPdf : exported));
        if (mailed)
            QCOMPARE(receivedSha256(stem(sample) + QStringLiteral(".pdf")), MailFixture::Sha256(run.history->PdfPath(kept)));
    }

    void failedMailIsSentAgainAfterRestartWithoutSecondCount()
    {
        TestSupport::MessageRecorder messages;
        const QString sample = uniqueSample(QStringLiteral("ABR40"));
        const int before = servers_->Counter(QStringLiteral("MS_Count"));
        {
            servers_->Mail().UseServer(closedPort());
            Run run = start();
            TIssueResult result;
            issueExported(run, record(TFormKind::MS, sample), result);
            QVERIFY(result.Issued);
            QVERIFY(!result.MailedPdf.isEmpty());
            QVERIFY(!result.Mailed);
            QCOMPARE(run.history->FindByStem(stem(sample))->Mail, TMailState::NotSent);
        }
        QCOMPARE(servers_->Counter(QStringLiteral("MS_Count")), before + 1);
        QVERIFY(receivedSha256(stem(sample) + QStringLiteral(".pdf")).isEmpty());

        // The server is back; the program starts again and the user mails the form from the history.
        servers_->Mail().UseServer(servers_->Mail().Port(QStringLiteral("starttls")));
        Run run = start();
        THistoryWindow window(*run.history, *run.settings);
        window.SetResender([&run](TFormKind kind, const QString &pdf) { return run.service->Resend(kind, pdf); });
        auto *list = Child<QTableView>(&window, "tvForms");
        QCOMPARE(list->model()->rowCount(), 1);
        list->selectRow(0);
        auto *resend = Child<QPushButton>(&window, "btnResend");
        QVERIFY(resend->isEnabled());
        resend->click();

        const THistoryEntry kept = *run.history->FindByStem(stem(sample));
        QCOMPARE(kept.Mail, TMailState::Sent);
        QCOMPARE(list->model()->index(0, 6).data().toString(), QStringLiteral("sent"));
        QCOMPARE(receivedSha256(stem(sample) + QStringLiteral(".pdf")), MailFixture::Sha256(run.history->PdfPath(kept)));
        QCOMPARE(servers_->Counter(QStringLiteral("MS_Count")), before + 1);
        QCOMPARE(run.history->Entries().size(), 1);
    }
};

QTEST_MAIN(TestHistoryIssuing)
#include "tst_historyissuing.moc"
