// Issued forms in the history, issued through the window's service on the
// loopback Firebird and SMTP servers: the kept PDF is the one that left the
// program, a mail that failed shows as not sent, and mailing it again from
// the history window after a restart sends it without a second count. A
// program killed at any step of issuing, or a disk that fills up, leaves a
// history that says what was done, from which the form can be sent again.
#include "cliprocess.h"
#include "iformcounter.h"
#include "issuingservers.h"
#include "messagerecorder.h"
#include "modaldialog.h"
#include "tcaesarcipher.h"
#include "tformissuingservice.h"
#include "tfrmmailform.h"
#include "thistorykeeper.h"
#include "thistoryresend.h"
#include "thistorystore.h"
#include "thistorywindow.h"
#include "tinifile.h"
#include "tquorveldatabase.h"
#include "tquorveldm.h"
#include "treportpreview.h"
#include "tusagecounters.h"
#include "tusercontext.h"
#include "siteconfig.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QApplication>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <optional>
#include <unistd.h>

using namespace Quorvel;
using namespace Quorvel::Issuing;
using namespace Quorvel::History;
using namespace Quorvel::Db;
using namespace Quorvel::Forms;
using namespace Quorvel::Logon;
using Quorvel::Report::TReportPreview;
using TestSupport::Child;
using TestSupport::OnNextModal;

namespace {

// Issues forms through the service on loopback servers and compares three witnesses: the history
// record, the MS_Count counter in the database and the mailbox. Each test gets a new folder, and
// start() builds one program run in it, so a second start() on the same folder plays the restart.
// To die in the middle of issuing, the test starts its own executable again with variables in the
// environment; main() sees them and runs IssueAndDie() instead of the tests. Tests of a full disk
// fill a small file system, and cleanup() frees it after each test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A loopback port on which nobody listens: the mail server is down.
int closedPort()
{
    QTcpServer server;
    // Port 0 lets the system choose a free port. If listening fails, 0 is returned as the port.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    // Read before close(), because a server that no longer listens reports port 0.
    const int port = server.serverPort();
    server.close();
    return port;
}

// Where a child process of this test issues a form and is killed.
enum class DeathPoint { Kept, Counted, Mailed };

// The parent hands these to its child. The presence of this first one is also what turns the
// executable into the child.
const char *const DieAtVariable = "QUORVEL_TEST_DIE_AT";
const char *const FolderVariable = "QUORVEL_TEST_FOLDER";
const char *const DatabaseConfigVariable = "QUORVEL_TEST_DATABASE_CONFIG";
const char *const DatabaseVariable = "QUORVEL_TEST_DATABASE";

// The window's counter and mailer, killed outright at one point of issuing
// as a power cut or the task manager would stop the program. It counts
// through the database and mails through the mail window it is given.
class DyingSteps : public IFormCounter, public Mail::IFormSender
{
public:
    // Keeps references only. Run declares the database and the mail window before this object, so
    // they are destroyed after it.
    DyingSteps(DeathPoint at, IFormCounter &database, Mail::IFormSender &mailWindow)
        : at_(at), counter_(database), mailWindow_(mailWindow)
    {
    }

    // Kept dies before the database is asked, so the counter stays as it was. Counted dies after
    // the database has counted but before the caller gets the answer, so the history cannot know
    // of it.
    bool BumpCount(TFormKind kind, const QString &formKey) override
    {
        if (at_ == DeathPoint::Kept)
            die();
        const bool counted = counter_.BumpCount(kind, formKey);
        if (at_ == DeathPoint::Counted)
            die();
        return counted;
    }

    // Dies only after a mail that went out. If the mail fails, the child lives on and ends with
    // exit code 3, which the parent takes as a failure.
    bool SendForm(const Mail::TDepartment &department, const QString &path, const Mail::TMailAccount &account) override
    {
        const bool sent = mailWindow_.SendForm(department, path, account);
        if (at_ == DeathPoint::Mailed && sent)
            die();
        return sent;
    }
    bool Busy() const override { return mailWindow_.Busy(); }

private:
    // SIGKILL cannot be caught and runs no destructors, so nothing is tidied up or flushed on the
    // way out. The calls after it only wait for the signal and keep the promise not to return.
    [[noreturn]] static void die()
    {
        ::kill(::getpid(), SIGKILL);
        ::pause();
        std::abort();
    }

    DeathPoint at_;
    IFormCounter &counter_;
    Mail::IFormSender &mailWindow_;
};

// Fills the file system up, then frees `room` bytes (a filler that ends up
// empty when there is no room at all).
void fillLeaving(const QString &folder, qint64 room)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    // Unbuffered, so that each write reaches the file system at once and a full disk shows in the
    // result of that very write.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Large chunks fill most of the disk quickly. A chunk written in part still counts as
    // progress, and the loop ends when a write fails.
    const QByteArray chunk(64 * 1024, 'x');
    while (filler.write(chunk) > 0) {
    }
    // Single bytes then take up what was too small for a chunk.
    const QByteArray byte(1, 'x');
    while (filler.write(byte) > 0) {
    }
    filler.close();
    // A room of 0 leaves the disk full. Otherwise the filler is cut at its end, by 24576 bytes for
    // 24 KB, and never below length zero when it is smaller than the room asked for.
    if (room > 0)
        QVERIFY(filler.resize(qMax<qint64>(0, filler.size() - room)));
}

} // namespace

// In the child process only folder_ and settings_ are filled. start(), context(), record() and
// issueExported() run there too, so they must not use servers_ or databaseConfig_.
class TestHistoryIssuing : public QObject
{
    Q_OBJECT

    std::unique_ptr<IssuingServers> servers_;
    // Held by pointer so that init() can replace it, which deletes the previous test's folder with
    // all that is in it.
    std::unique_ptr<QTemporaryDir> folders_;
    QString folder_; // the run's data folder: the temporary one, or a child's
    TDatabaseSettings settings_;
    QString databaseConfig_; // the site configuration that names the Firebird server

    // Built from folder_ at the time of the call, so folder_ must be set first. The group ABC and
    // the name ID ABR come back in the file stems and in the records that the tests expect.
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
        c.WorkFolder = QDir(folder_).filePath(QStringLiteral("work"));
        // The report templates are read from the source tree, so the run needs QUORVEL_SOURCE_DIR
        // in its environment.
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
        // Both parts carry the sample name, so one function serves MS and XPS forms. The part for
        // CHN is not filled.
        data.XPS.SampleName = sampleName;
        return data;
    }

    // The fixture's mailbox outlives a test run: each run mails its own sample names.
    static QString uniqueSample(const QString &prefix)
    {
        // Static, so all names of one process share the ending. Milliseconds modulo 100000000
        // repeat after about 28 hours, and base 36 keeps them to six characters, at most "1njchr".
        static const QString run = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000, 36);
        return prefix + u'-' + run;
    }

    static QString stem(const QString &sampleName)
    {
        // Must match the file name the service builds: group, month and day, sample name. On 5
        // March the sample ABR40-x gives ABC_0305_ABR40-x.
        return QStringLiteral("ABC_") + QDate::currentDate().toString(QStringLiteral("MMdd")) + u'_' + sampleName;
    }

    // One start of the program: the database, the mail window, the history
    // in the test's data folder and the service that keeps its forms there.
    struct Run {
        // The order matters: members are destroyed from the last to the first, so the service goes
        // before the keeper, the database and the mail window it was given. Being held by pointer,
        // they also keep their addresses when a Run is moved.
        std::unique_ptr<TQuorvelDM> module;
        std::unique_ptr<TUsageCounters> counters;
        std::unique_ptr<TQuorvelDatabase> database;
        std::unique_ptr<QWidget> window;
        std::unique_ptr<Mail::TfrmMailForm> mailWindow;
        std::unique_ptr<TUserContext> context;
        std::unique_ptr<TIniFile> settings;
        std::unique_ptr<THistoryStore> history;
        std::unique_ptr<THistoryKeeper> keeper;
        std::unique_ptr<DyingSteps> dying;
        std::unique_ptr<TFormIssuingService> service;
    };

    // Without `dieAt` the real counter and mail window are used; an empty `historyFolder` means
    // History in folder_. Called again on the same folder, it opens what the run before left
    // there.
    Run start(std::optional<DeathPoint> dieAt = std::nullopt, const QString &historyFolder = QString())
    {
        Run run;
        // A workstation holds no editor account: it counts with the read-only one.
        TDatabaseSettings workstation = settings_;
        workstation.EditorUser.clear();
        workstation.EditorPassword.clear();
        run.module = std::make_unique<TQuorvelDM>(workstation);
        run.counters = std::make_unique<TUsageCounters>(workstation);
        run.database = std::make_unique<TQuorvelDatabase>(*run.module, run.counters.get());
        run.window = std::make_unique<QWidget>();
        run.mailWindow = std::make_unique<Mail::TfrmMailForm>();
        run.context = std::make_unique<TUserContext>(context());
        run.settings = std::make_unique<TIniFile>(QDir(folder_).filePath(QStringLiteral("Quorvel.ini")));
        run.history = std::make_unique<THistoryStore>(historyFolder.isEmpty() ? QDir(folder_).filePath(QStringLiteral("History"))
                                                                              : historyFolder);
        run.keeper = std::make_unique<THistoryKeeper>(*run.history, *run.settings);
        run.service = std::make_unique<TFormIssuingService>(run.window.get(), *run.context);
        run.service->SetDatabase(run.database.get());
        run.service->SetSender(run.mailWindow.get());
        // Comes after the database and the mail window have been set, so that DyingSteps takes
        // their place in the service while it still passes the calls on to them.
        if (dieAt) {
            run.dying = std::make_unique<DyingSteps>(*dieAt, *run.database, *run.mailWindow);
            run.service->Issuer().SetCounter(run.dying.get());
            run.service->SetSender(run.dying.get());
        }
        run.service->SetHistory(run.keeper.get());
        // A Run must be returned, so QVERIFY cannot be used here, and without the database no
        // count could be checked.
        if (!run.database->ConnectInstitute())
            qFatal("the institute database of the fixture cannot be reached");
        return run;
    }

    // Issues the form with the user exporting it from the preview; returns the exported file.
    QString issueExported(Run &run, const TFormData &data, TIssueResult &result)
    {
        QString chosen;
        // Answers the question for a file name in place of the user. The lambda refers to the
        // local `chosen`, so the previous provider has to be back before this function returns.
        const auto previous = TReportPreview::SetSaveFileNameProvider([&](QWidget *, const QString &proposed) {
            chosen = QDir(folder_).filePath(QStringLiteral("exported-") + QFileInfo(proposed).fileName());
            return chosen;
        });
        // Set up before Issue(), because the modal preview would otherwise wait for a user. Export
        // is clicked before Close, so the file exists once the preview is gone.
        OnNextModal([](QDialog *preview) {
            Child<QPushButton>(preview, "btnExport")->click();
            Child<QPushButton>(preview, "btnClose")->click();
        });
        result = run.service->Issue(data);
        TReportPreview::SetSaveFileNameProvider(previous);
        // Empty when the export never got as far as asking for a name.
        return chosen;
    }

    // A fresh folder on the small file system of the fixture; emptied by cleanup().
    QString fullDiskFolder()
    {
        // Without a usable directory the result is empty, which the callers turn into a failure.
        const QString root = qEnvironmentVariable("QUORVEL_HISTORY_DISK_DIR");
        if (root.isEmpty() || !QFileInfo(root).isDir())
            return QString();
        // Emptied before use, hidden entries included, so that the free space does not depend on
        // what an earlier run left behind.
        for (const QFileInfo &entry : QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            // A link to a directory also answers isDir(). It is removed as a link, so that its
            // target outside the disk is not emptied.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
        return root;
    }

    // The hash of the attachment with this name. It is empty both when no mail came and when the
    // mail has no such part, so the tests read an empty result as "not mailed".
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

    // The history holds the form and says no more and no less than the
    // database and the mailbox show.
    void checkRecordTells(const THistoryStore &history, const QString &sampleName, int counterBefore,
                          TCountState count, TMailState mail, bool counted)
    {
        // A failed check here leaves only this function. A caller that goes on afterwards has to
        // ask QTest::currentTestFailed().
        const std::optional<THistoryEntry> kept = history.FindByStem(stem(sampleName));
        QVERIFY2(kept, "the issued form is not in the history");
        QCOMPARE(CountStateText(kept->Count), CountStateText(count));
        QCOMPARE(MailStateText(kept->Mail), MailStateText(mail));
        QVERIFY(!kept->FormKey.isEmpty());
        QVERIFY(readAll(history.PdfPath(*kept)).startsWith("%PDF"));
        // Checks the expectations against each other, not the record: Unknown goes with either
        // outcome, Counted needs a database that counted, and OnlyStamped needs one that did not.
        QCOMPARE(count == TCountState::Unknown || (count == TCountState::Counted) == counted, true);
        QCOMPARE(servers_->Counter(QStringLiteral("MS_Count")), counterBefore + (counted ? 1 : 0));
        const QByteArray received = receivedSha256(stem(sampleName) + QStringLiteral(".pdf"));
        // Only NotSent demands an empty mailbox. Unknown is held to the same proof as Sent: the
        // mail must have arrived with the bytes of the kept PDF.
        if (mail == TMailState::NotSent)
            QVERIFY(received.isEmpty());
        else
            QCOMPARE(received, MailFixture::Sha256(history.PdfPath(*kept)));
    }

public:
    // In a child process: issue one MS form and be killed where the parent said.
    int IssueAndDie()
    {
        folder_ = qEnvironmentVariable(FolderVariable);
        // The child has no servers of its own and rebuilds the parent's settings from the same
        // configuration file.
        settings_ = TDatabaseSettings::FromSiteConfig(SiteConfig::FromFile(qEnvironmentVariable(DatabaseConfigVariable)));
        // The database name comes separately from the parent and replaces the one from the file,
        // so that both processes use the same counter.
        settings_.Database = qEnvironmentVariable(DatabaseVariable);
        const DeathPoint at = DeathPoint(qEnvironmentVariableIntValue(DieAtVariable));
        Run run = start(at);
        TIssueResult result;
        issueExported(run, record(TFormKind::MS, qEnvironmentVariable("QUORVEL_TEST_SAMPLE")), result);
        // A normal exit, which the parent's demand for CrashExit rejects.
        return 3; // not killed: the step was never reached
    }

private slots:
    void initTestCase()
    {
        databaseConfig_ = qEnvironmentVariable("QUORVEL_SITE_CONFIG");
        servers_ = std::make_unique<IssuingServers>(QStringLiteral("MS"));
        // QFAIL here also keeps the test functions from running.
        if (!servers_->Problem().isEmpty())
            QFAIL(qPrintable(servers_->Problem()));
        settings_ = servers_->Settings();
    }

    void init()
    {
        folders_ = std::make_unique<QTemporaryDir>(MailFixture::TemporaryTemplate());
        folder_ = folders_->path();
        // Set for each test anew, because the test of a failed mail points the configuration at a
        // closed port.
        servers_->Mail().UseServer(servers_->Mail().Port(QStringLiteral("starttls")));
    }

    void killedWhileIssuingLeavesAHistoryThatTellsWhatWasDone_data()
    {
        // The enumerators travel as int, which is also how the point of death gets into the
        // child's environment.
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("mail");
        QTest::addColumn<bool>("counted"); // by the database
        // This row and the next leave the same record, Unknown and not sent, although only the
        // second has raised the counter. The record alone cannot tell them apart and must not
        // pretend to.
        QTest::newRow("after the PDF was kept") << int(DeathPoint::Kept) << int(TCountState::Unknown)
                                                << int(TMailState::NotSent) << false;
        QTest::newRow("after the count") << int(DeathPoint::Counted) << int(TCountState::Unknown)
                                         << int(TMailState::NotSent) << true;
        // By now the count is recorded. The mail has arrived, but its success was never written
        // down, hence Unknown rather than NotSent.
        QTest::newRow("after the mail") << int(DeathPoint::Mailed) << int(TCountState::Counted)
                                        << int(TMailState::Unknown) << true;
    }

    void killedWhileIssuingLeavesAHistoryThatTellsWhatWasDone()
    {
        QFETCH(int, at);
        QFETCH(int, count);
        QFETCH(int, mail);
        QFETCH(bool, counted);
        // The point of death becomes part of the name, ABR50 to ABR52, so the rows do not find
        // each other's mails.
        const QString sample = uniqueSample(QStringLiteral("ABR5%1").arg(at));
        const int before = servers_->Counter(QStringLiteral("MS_Count"));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(DieAtVariable), QString::number(at));
        environment.insert(QLatin1String(FolderVariable), folder_);
        environment.insert(QLatin1String(DatabaseConfigVariable), databaseConfig_);
        environment.insert(QLatin1String(DatabaseVariable), settings_.Database);
        // Passed on because the child would make a different ending from its own start time.
        environment.insert(QStringLiteral("QUORVEL_TEST_SAMPLE"), sample);
        child.setProcessEnvironment(environment);
        // The child's output goes straight to this test's output, where its messages can be read
        // if the row fails.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        // Being killed by a signal counts as a crash. A child that passed the point of death ends
        // normally with 3 and fails here.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // The program starts again: the record says what was done.
        Run run = start();
        checkRecordTells(*run.history, sample, before, TCountState(count), TMailState(mail), counted);
        // Goes on only when the record says that the mail was not sent. In the last row it is
        // already in the mailbox.
        if (QTest::currentTestFailed() || TMailState(mail) != TMailState::NotSent)
            return;

        // And the form can be sent from the history, without a second count.
        const THistoryEntry kept = *run.history->FindByStem(stem(sample));
        // Resend gets just the kind and the kept PDF. THistoryResend::Run calls it and brings the
        // record up to date.
        const THistoryResend::Outcome outcome = THistoryResend::Run(
            *run.history, kept, [&run](TFormKind kind, const QString &pdf) { return run.service->Resend(kind, pdf); });
        QVERIFY2(outcome.Sent && outcome.Problem.isEmpty(), qPrintable(outcome.Problem));
        QCOMPARE(run.history->FindByStem(stem(sample))->Mail, TMailState::Sent);
        QCOMPARE(receivedSha256(stem(sample) + QStringLiteral(".pdf")), MailFixture::Sha256(run.history->PdfPath(kept)));
        // Compared with the value from before the child ran, so a count made by the resend would
        // show as one too many.
        QCOMPARE(servers_->Counter(QStringLiteral("MS_Count")), before + (counted ? 1 : 0));
    }

    // The work folder, and mostly the history too, on a disk that is nearly
    // full: either the form is kept and its record tells what was done, or
    // nothing is counted or mailed and the user is told so. (An MS form's
    // PDF takes about 46 KB; it is written twice, for the mail and the history.)
    void nearlyFullDiskLeavesNoCountedFormUnrecorded_data()
    {
        QTest::addColumn<int>("roomKB");
        QTest::addColumn<bool>("historyOnDisk");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("mail");
        // Neither copy of about 46 KB fits. In the rows that keep nothing the mail column is 0
        // only as a filler, as the test returns before using it.
        QTest::newRow("24 KB left: no room for a PDF") << 24 << true << false << 0;
        // One copy leaves about 18 KB of the 64, too little for the second, so issuing must stop
        // although the first could be written.
        QTest::newRow("64 KB left: room for one PDF") << 64 << true << false << 0;
        QTest::newRow("1 MB left") << 1024 << true << true << int(TMailState::Sent);
        // The mail's copy cannot be written but the history's can, so the form is counted and kept
        // as not sent.
        QTest::newRow("work folder full, history elsewhere") << 0 << false << true << int(TMailState::NotSent);
    }

    void nearlyFullDiskLeavesNoCountedFormUnrecorded()
    {
        QFETCH(int, roomKB);
        QFETCH(bool, historyOnDisk);
        QFETCH(bool, kept);
        QFETCH(int, mail);
        const QString disk = fullDiskFolder();
        QVERIFY(!disk.isEmpty());
        TestSupport::MessageRecorder messages;
        const QString sample = uniqueSample(QStringLiteral("ABR6%1").arg(roomKB));
        const int before = servers_->Counter(QStringLiteral("MS_Count"));
        // The history is opened and the work folder made before the disk is filled, as there would
        // be no room for them afterwards.
        Run run = start(std::nullopt, historyOnDisk ? QDir(disk).filePath(QStringLiteral("History")) : QString());
        run.context->WorkFolder = QDir(disk).filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(run.context->WorkFolder));
        fillLeaving(disk, roomKB * 1024);

        TIssueResult result;
        issueExported(run, record(TFormKind::MS, sample), result);
        // Nothing may be left half done: no record, the counter unchanged, no mail, and exactly
        // one message that says so.
        if (!kept) {
            QVERIFY(!run.history->FindByStem(stem(sample)));
            QCOMPARE(servers_->Counter(QStringLiteral("MS_Count")), before);
            QVERIFY(receivedSha256(stem(sample) + QStringLiteral(".pdf")).isEmpty());
            QCOMPARE(messages.Lines().size(), 1);
            QVERIFY2(messages.Lines().first().contains(QStringLiteral("neither counted nor mailed")),
                     qPrintable(messages.Lines().first()));
            return;
        }
        checkRecordTells(*run.history, sample, before, TCountState::Counted, TMailState(mail), true);
        // A silent export that failed is reported after the count, as ever.
        QCOMPARE(messages.Lines().size(), TMailState(mail) == TMailState::Sent ? 0 : 1);
    }

    // "Mail again" with no room left on the disk: the mail goes out and the
    // history says so, or at least the user is told that it went out.
    void resendOnAFullDiskNeverClaimsNotSent()
    {
        const QString disk = fullDiskFolder();
        QVERIFY(!disk.isEmpty());
        const QString sample = uniqueSample(QStringLiteral("ABR70"));
        // The command line looks for QuorvelMS/History below XDG_DATA_HOME, so the store is
        // created at that very path.
        const QString data = QDir(disk).filePath(QStringLiteral("data"));
        {
            // The block closes the store before the disk is filled, so the record and its PDF are
            // complete by then.
            THistoryStore history(QDir(data).filePath(QStringLiteral("QuorvelMS/History")));
            THistoryEntry e;
            e.Kind = TFormKind::MS;
            e.SampleName = sample;
            e.FileStem = stem(sample);
            e.IssuedAt = QDateTime::currentDateTimeUtc();
            e.NameID = QStringLiteral("ABR");
            e.Internal = true;
            e.Count = TCountState::Counted;
            e.Mail = TMailState::NotSent;
            e.FormKey = QStringLiteral("0b9d4c1e-2f3a-4e5d-8c7b-6a5f4e3d2c1b");
            history.Add(e, readAll(servers_->Mail().MakeForm()));
        }
        fillLeaving(disk, 0);

        // Started directly with an environment of its own, so that only the command line sees the
        // data folder on the full disk.
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
        cli.setProcessEnvironment(environment);
        cli.start(TestSupport::CliPath(), {QStringLiteral("history"), QStringLiteral("--resend"), stem(sample),
                                           QStringLiteral("--login"), servers_->Mail().User(),
                                           QStringLiteral("--password-file"), servers_->Mail().PasswordFile()});
        QVERIFY(cli.waitForFinished(120000));
        const QByteArray err = cli.readAllStandardError();
        // Success is expected even if the record could not be updated, because the mail itself
        // went out.
        QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0, err.constData());
        QVERIFY(!receivedSha256(stem(sample) + QStringLiteral(".pdf")).isEmpty());

        THistoryStore history(QDir(data).filePath(QStringLiteral("QuorvelMS/History")));
        const TMailState state = history.FindByStem(stem(sample))->Mail;
        // Either outcome is allowed, as the update may or may not still fit on the disk. NotSent
        // is not, since it would invite the user to mail the form a second time; with Unknown the
        // error output has to say that it went out.
        if (state != TMailState::Sent) {
            QCOMPARE(state, TMailState::Unknown);
            QVERIFY2(err.contains("has been sent"), err.constData());
        }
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
        // Compared with an empty list rather than by size, so that a failure shows the unexpected
        // message.
        QCOMPARE(messages.Lines(), QStringList());
        QVERIFY(result.Issued);
        QCOMPARE(result.Mailed, mailed);

        const QList<THistoryEntry> entries = run.history->Entries();
        // The folder is new for each test, so this form must be the only entry.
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
        // Compared byte for byte with the file that left the program: the mailed PDF for MS, and
        // for XPS, which is not mailed, the one the user exported.
        QCOMPARE(pdf, readAll(mailed ? result.MailedPdf : exported));
        if (mailed)
            QCOMPARE(receivedSha256(stem(sample) + QStringLiteral(".pdf")), MailFixture::Sha256(run.history->PdfPath(kept)));
    }

    // The counter only stamps the day's first MS form; the history says so
    // and does not claim a count.
    void daysFirstMSFormIsKeptAsOnlyStamped()
    {
        TestSupport::MessageRecorder messages;
        // The placeholder takes an SQL expression, not a value, so the server's own date is used.
        const QString dayGate = QStringLiteral("UPDATE \"SYSVAR\" SET \"DATEVALUE\" = %1 WHERE \"VARIABLE\" = 'LastValidCheck'");
        // With yesterday as the last check, the next MS form is the first of the day.
        servers_->Database().Exec(dayGate.arg(QStringLiteral("CURRENT_DATE - 1")));
        const int before = servers_->Counter(QStringLiteral("MS_Count"));
        Run run = start();
        const QString sample = uniqueSample(QStringLiteral("ABR39"));
        TIssueResult result;
        issueExported(run, record(TFormKind::MS, sample), result);
        // Set back to today before the first check, so that a failure here cannot leave the
        // following tests with a form that is only stamped.
        servers_->Database().Exec(dayGate.arg(QStringLiteral("CURRENT_DATE")));
        QCOMPARE(messages.Lines(), QStringList());
        QVERIFY(result.Issued && !result.Counted);
        // The last argument expects the counter unchanged, while the mail must have gone out all
        // the same.
        checkRecordTells(*run.history, sample, before, TCountState::OnlyStamped, TMailState::Sent, false);
        THistoryWindow window(*run.history, *run.settings);
        // Column 5 of the list shows the count and column 6 the state of the mail.
        QCOMPARE(Child<QTableView>(&window, "tvForms")->model()->index(0, 5).data().toString(),
                 QStringLiteral("only stamped"));
    }

    void cleanup()
    {
        const QString root = qEnvironmentVariable("QUORVEL_HISTORY_DISK_DIR");
        // Runs after a failed test too, so a full disk does not carry over to the next one.
        // Removing a filler that was never made does nothing.
        if (!root.isEmpty())
            QFile::remove(QDir(root).filePath(QStringLiteral("filler")));
    }

    void failedMailIsSentAgainAfterRestartWithoutSecondCount()
    {
        TestSupport::MessageRecorder messages;
        const QString sample = uniqueSample(QStringLiteral("ABR40"));
        const int before = servers_->Counter(QStringLiteral("MS_Count"));
        {
            // Done before start(), so that the whole first run finds the mail server down.
            servers_->Mail().UseServer(closedPort());
            Run run = start();
            TIssueResult result;
            issueExported(run, record(TFormKind::MS, sample), result);
            QVERIFY(result.Issued);
            QVERIFY(!result.MailedPdf.isEmpty());
            QVERIFY(!result.Mailed);
            // The end of the block destroys the Run, which stands for closing the program; the
            // second start() then has only the files to go by.
            QCOMPARE(run.history->FindByStem(stem(sample))->Mail, TMailState::NotSent);
        }
        // The form was counted although its mail failed. This is the value that must still hold at
        // the end.
        QCOMPARE(servers_->Counter(QStringLiteral("MS_Count")), before + 1);
        QVERIFY(receivedSha256(stem(sample) + QStringLiteral(".pdf")).isEmpty());

        // The server is back; the program starts again and the user mails the form from the history.
        servers_->Mail().UseServer(servers_->Mail().Port(QStringLiteral("starttls")));
        Run run = start();
        THistoryWindow window(*run.history, *run.settings);
        // The lambda refers to `run`, which is declared before the window and so outlives it.
        window.SetResender([&run](TFormKind kind, const QString &pdf) { return run.service->Resend(kind, pdf); },
                           run.service->MailUnavailable());
        auto *list = Child<QTableView>(&window, "tvForms");
        QCOMPARE(list->model()->rowCount(), 1);
        // The button works on the selected row, so the row is selected before the button is
        // checked and clicked.
        list->selectRow(0);
        auto *resend = Child<QPushButton>(&window, "btnResend");
        QVERIFY(resend->isEnabled());
        resend->click();

        // Read again from the store, while the next check but one looks at the list in the window:
        // both must have changed.
        const THistoryEntry kept = *run.history->FindByStem(stem(sample));
        QCOMPARE(kept.Mail, TMailState::Sent);
        QCOMPARE(list->model()->index(0, 6).data().toString(), QStringLiteral("sent"));
        QCOMPARE(receivedSha256(stem(sample) + QStringLiteral(".pdf")), MailFixture::Sha256(run.history->PdfPath(kept)));
        QCOMPARE(servers_->Counter(QStringLiteral("MS_Count")), before + 1);
        // Mailing again updates the existing record and adds no second one.
        QCOMPARE(run.history->Entries().size(), 1);
    }
};

// Written out in place of QTEST_MAIN because the same executable also has to serve as the child.
int main(int argc, char **argv)
{
    // Created before the choice below, since the child opens the preview as well.
    QApplication application(argc, argv);
    TestHistoryIssuing test;
    // Only the presence counts here. The value may be 0, which is DeathPoint::Kept.
    if (qEnvironmentVariableIsSet(DieAtVariable))
        return test.IssueAndDie();
    // QTEST_MAIN would do this too; it tells Qt Test the folder of the source file for finding
    // test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_historyissuing.moc"
