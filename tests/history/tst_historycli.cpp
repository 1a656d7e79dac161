// quorvel-cli history: the kept forms listed as text and JSON, and a form
// whose mail failed sent again to the loopback SMTP server.
#include "cliprocess.h"
#include "mailfixture.h"
#include "thistorystore.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Quorvel::History;
using Quorvel::Issuing::TFormKind;

// Runs the command line program against a history folder it shares with this process through
// XDG_DATA_HOME, and checks exit codes, output, the stored records and the mailbox of the loopback
// server. One PDF is stored at the start as an internal MS form and as an external XPS form. The
// tests run in the order they are declared and build on each other: the listing expects just these
// two records, so it comes before the tests that add more. Records are planted through the store
// or by SQL, then the program is run, then a newly opened store shows what it wrote.
class TestHistoryCli : public QObject
{
    Q_OBJECT

    MailFixture fixture_;
    // Set once by initTestCase. Later stems are stemMS_ with a suffix, which keeps their records
    // and mails apart from the first two.
    QString stemMS_;
    QString stemXPS_;

    // Stores the bytes of `pdfPath` under the given stem and returns the entry after Add. Callers
    // use its Id and PdfFile, neither of which is set here before that call.
    THistoryEntry add(THistoryStore &store, TFormKind kind, const QString &stem, bool internal, const QString &pdfPath)
    {
        THistoryEntry e;
        e.Kind = kind;
        // Takes what follows the last underscore: "ABC_0101_nothing" gives "nothing".
        e.SampleName = stem.section(u'_', -1);
        e.FileStem = stem;
        e.IssuedAt = QDateTime::currentDateTimeUtc();
        e.NameID = QStringLiteral("ABR");
        e.Internal = internal;
        e.Count = internal ? TCountState::Counted : TCountState::NotCounted;
        e.Mail = internal ? TMailState::NotSent : TMailState::NotMailed;
        QFile pdf(pdfPath);
        // QVERIFY expands to a plain return, which does not compile in a function that returns a
        // value, so an unreadable PDF ends the process.
        if (!pdf.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(pdfPath));
        store.Add(e, pdf.readAll());
        return e;
    }

    // Checks nothing itself: callers expect exit code 0 after a mailing, 1 for a record whose PDF
    // is skipped and 2 for a form that is refused.
    TestSupport::CliRun resend(const QString &stem)
    {
        return TestSupport::RunCli({QStringLiteral("history"), QStringLiteral("--resend"), stem, QStringLiteral("--login"),
                                    fixture_.User(), QStringLiteral("--password-file"), fixture_.PasswordFile()});
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the test functions, so none of them runs
        // without the servers.
        if (!fixture_.Ready())
            QFAIL(qPrintable(fixture_.Problem()));
        // The tests ask Received for this same "starttls" mailbox.
        fixture_.UseServer(fixture_.Port(QStringLiteral("starttls")));
        // The program's data folder, for this process and the command line alike.
        qputenv("XDG_DATA_HOME", fixture_.Folder.filePath(QStringLiteral("data")).toLocal8Bit());
        const QString ms = fixture_.MakeForm();
        stemMS_ = QFileInfo(ms).completeBaseName();
        // Both records hold the same PDF, so the XPS stem needs its suffix for FindByStem and
        // --resend to tell them apart.
        stemXPS_ = stemMS_ + QStringLiteral("-xps");
        THistoryStore store;
        add(store, TFormKind::MS, stemMS_, true, ms);
        add(store, TFormKind::XPS, stemXPS_, false, ms);
    }

    void listsTheKeptForms()
    {
        const TestSupport::CliRun json = TestSupport::RunCli({QStringLiteral("history"), QStringLiteral("--json")});
        QCOMPARE(json.exitCode, 0);
        const QJsonArray entries = QJsonDocument::fromJson(json.out).array();
        // Holds only while no earlier test adds a record; the planted and odd ones come later.
        QCOMPARE(entries.size(), 2);
        QStringList stems;
        for (const QJsonValue &value : entries) {
            const QJsonObject entry = value.toObject();
            stems << entry.value(QStringLiteral("fileStem")).toString();
            QVERIFY(QFile::exists(entry.value(QStringLiteral("pdf")).toString()));
            QCOMPARE(entry.value(QStringLiteral("nameId")).toString(), QStringLiteral("ABR"));
        }
        QVERIFY(stems.contains(stemMS_));
        QVERIFY(stems.contains(stemXPS_));

        const TestSupport::CliRun text = TestSupport::RunCli({QStringLiteral("history")});
        QCOMPARE(text.exitCode, 0);
        QVERIFY(text.out.startsWith("Issued\tKind\tSample name"));
        // Tabs are part of the expected text, so this also fixes the order of the columns after
        // the stem.
        QVERIFY(text.out.contains(stemXPS_.toUtf8() + "\tABR\tno\tnot mailed"));
    }

    void refusesWhatCannotBeMailed_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown stem") << "ABC_0101_nothing" << "no kept form has the file stem";
        // The empty stem stands for stemXPS_, which the test function puts in its place.
        QTest::newRow("external XPS form") << QString() << "is no form that is mailed";
    }

    void refusesWhatCannotBeMailed()
    {
        QFETCH(QString, stem);
        QFETCH(QString, message);
        const TestSupport::CliRun run = resend(stem.isEmpty() ? stemXPS_ : stem);
        // A refusal gives 2, unlike the 1 of a record that is found but whose PDF is skipped.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    }

    void resendMailsTheKeptPdf()
    {
        const TestSupport::CliRun run = resend(stemMS_);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // Opened after the program has ended, so it reads the state that the other process wrote.
        THistoryStore store;
        const THistoryEntry kept = *store.FindByStem(stemMS_);
        QCOMPARE(kept.Mail, TMailState::Sent);
        const QJsonObject received = fixture_.Received(QStringLiteral("starttls"), stemMS_ + QStringLiteral(".pdf"));
        QVERIFY2(!received.isEmpty(), "no mail arrived");
        bool attached = false;
        // The part is found by its file name and then compared by hash with the PDF in the
        // history, so a mail with the right name but other content fails.
        for (const QJsonValue &part : received.value(QStringLiteral("parts")).toArray())
            if (part.toObject().value(QStringLiteral("filename")).toString() == stemMS_ + QStringLiteral(".pdf"))
                attached = part.toObject().value(QStringLiteral("sha256")).toString().toLatin1()
                           == MailFixture::Sha256(store.PdfPath(kept));
        QVERIFY(attached);
    }

    // A record whose PDF lies outside the forms folder is reported and
    // nothing is mailed: neither the file it names nor anything else.
    void resendNeverMailsWhatARecordPointsTo_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::newRow("absolute path") << "absolute";
        QTest::newRow("way up") << "up";
        QTest::newRow("PDF is a link") << "pdf-link";
    }

    void resendNeverMailsWhatARecordPointsTo()
    {
        QFETCH(QString, plant);
        // A real form PDF outside the forms folder. Its own file name lets the mailbox be searched
        // for it apart from the planted record.
        const QString secret = fixture_.MakeForm(stemMS_ + QStringLiteral("-secret-") + plant);
        const QString stem = stemMS_ + QStringLiteral("-planted-") + plant;
        THistoryEntry planted;
        {
            // The inner block destroys this store before the record or its file is changed behind
            // it.
            THistoryStore store;
            planted = add(store, TFormKind::MS, stem, true, secret);
        }
        const QString forms = QDir(THistoryStore::DefaultFolder()).filePath(QStringLiteral("forms"));
        QString pdfFile;
        if (plant == u"absolute")
            pdfFile = secret;
        else if (plant == u"up")
            pdfFile = QDir(forms).relativeFilePath(secret);
        // An empty pdfFile marks the link case: the record stays as it was stored, and the kept
        // file itself is replaced by a link to the outside PDF.
        if (pdfFile.isEmpty()) {
            const QString kept = QDir(forms).filePath(planted.PdfFile);
            QVERIFY(QFile::remove(kept));
            QVERIFY(QFile::link(secret, kept));
        } else {
            // Makes sure that the planted path really leaves the folder, as "/..." or "../...";
            // otherwise the row would prove nothing.
            QVERIFY(pdfFile.startsWith(u'/') || pdfFile.startsWith(QStringLiteral("..")));
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("planter"));
            db.setDatabaseName(QDir(THistoryStore::DefaultFolder()).filePath(QStringLiteral("history.sqlite")));
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.prepare(QStringLiteral("UPDATE \"forms\" SET \"pdf_file\" = ? WHERE \"id\" = ?")));
            query.addBindValue(pdfFile);
            query.addBindValue(planted.Id);
            QVERIFY(query.exec());
            query.finish();
            db.close();
        }
        // Stands outside the block so that the query and the database object are gone, as Qt
        // requires before a connection is removed. In the link case no such connection was added
        // and the call does nothing.
        QSqlDatabase::removeDatabase(QStringLiteral("planter"));

        const TestSupport::CliRun run = resend(stem);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("is skipped"), run.err.constData());
        // Both names are searched, since a wrong mailing could carry either the outside file's
        // name or the record's.
        QVERIFY(fixture_.Received(QStringLiteral("starttls"), QFileInfo(secret).fileName()).isEmpty());
        QVERIFY(fixture_.Received(QStringLiteral("starttls"), stem + QStringLiteral(".pdf")).isEmpty());
        QCOMPARE(THistoryStore().FindByStem(stem)->Mail, TMailState::NotSent);

        // The list still shows the record, without a PDF to it.
        const TestSupport::CliRun json = TestSupport::RunCli({QStringLiteral("history"), QStringLiteral("--json")});
        QCOMPARE(json.exitCode, 0);
        for (const QJsonValue &value : QJsonDocument::fromJson(json.out).array())
            if (value.toObject().value(QStringLiteral("fileStem")).toString() == stem)
                QVERIFY(value.toObject().value(QStringLiteral("pdf")).isNull());
    }

    // The list is written as it is read, in the very bytes Qt's JSON writer
    // gives for the whole list: escapes, letters beyond ASCII, null and order.
    void jsonIsWrittenAsQtWritesIt()
    {
        {
            THistoryStore store;
            // Added last, so it heads the list, which the check of the first entry below relies
            // on.
            THistoryEntry odd = add(store, TFormKind::CHN, stemMS_ + QStringLiteral("-odd"), true,
                                    fixture_.MakeForm(stemMS_ + QStringLiteral("-odd")));
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("odd"));
            db.setDatabaseName(store.DatabaseFile());
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The value 2 in "counted" is the case that has to come out as null in the JSON,
            // neither true nor false.
            QVERIFY(query.prepare(QStringLiteral("UPDATE \"forms\" SET \"sample_name\" = ?, \"counted\" = 2 WHERE \"id\" = ?")));
            // Quote, backslash and tab need escapes, \x01 is a control character, and U+1D11E
            // takes two UTF-16 units in a QString, so each way of writing a character is met.
            query.addBindValue(QStringLiteral("Zümß \"1\" \\ \t\x01\x7f€ \U0001D11E"));
            query.addBindValue(odd.Id);
            QVERIFY(query.exec());
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("odd"));
        const TestSupport::CliRun json = TestSupport::RunCli({QStringLiteral("history"), QStringLiteral("--json")});
        QCOMPARE(json.exitCode, 0);
        const QJsonDocument read = QJsonDocument::fromJson(json.out);
        // The first two forms and the odd one make three. The bound is no exact count because the
        // planted records are there too when the whole test runs.
        QVERIFY(read.array().size() >= 3);
        // Parsing and writing again gives Qt's own bytes. QJsonObject keeps its keys sorted, so
        // the order of the keys is compared as well.
        QCOMPARE(json.out, read.toJson(QJsonDocument::Indented));
        const QJsonObject newest = read.array().first().toObject();
        QCOMPARE(newest.value(QStringLiteral("sampleName")).toString(), QStringLiteral("Zümß \"1\" \\ \t\x01\x7f€ \U0001D11E"));
        QVERIFY(newest.value(QStringLiteral("counted")).isNull());

        const QByteArray data = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", fixture_.Folder.filePath(QStringLiteral("empty")).toLocal8Bit());
        const TestSupport::CliRun empty = TestSupport::RunCli({QStringLiteral("history"), QStringLiteral("--json")});
        // Put back before the comparison, so that a failure cannot leave the process pointing at
        // the empty folder.
        qputenv("XDG_DATA_HOME", data);
        QCOMPARE(empty.out, QByteArray("[\n]\n"));
    }
};

// The test opens no window, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestHistoryCli)
#include "tst_historycli.moc"
