// The submission history on its own: a kept form and its PDF survive a
// restart unchanged, record and PDF are written together or not at all, the
// age limit removes exactly the old entries, and a damaged file is set aside
// with a clear message and a fresh history.
#include "tformreport.h"
#include "thistorykeeper.h"
#include "thistorysettings.h"
#include "thistorystart.h"
#include "thistorystore.h"
#include "tinifile.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::History;
using Quorvel::Issuing::TFormKind;

namespace {

// Binary content as a PDF has it: zero bytes, CR, LF, high bytes.
QByteArray pdfBytes(int seed)
{
    QByteArray bytes("%PDF-1.6\n");
    for (int i = 0; i < 5000; ++i)
        bytes.append(char((i * 31 + seed) % 256));
    return bytes;
}

THistoryEntry entry(const QString &stem, const QDateTime &issuedAt, TFormKind kind = TFormKind::MS)
{
    THistoryEntry e;
    e.Kind = kind;
    e.SampleName = stem.section(u'_', -1);
    e.FileStem = stem;
    e.IssuedAt = issuedAt;
    e.NameID = QStringLiteral("ABR");
    e.Internal = true;
    e.Count = TCountState::Counted;
    e.Mail = TMailState::NotSent;
    return e;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList stems(const QList<THistoryEntry> &entries)
{
    QStringList result;
    for (const THistoryEntry &e : entries)
        result << e.FileStem;
    return result;
}

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;

    QString folder() const { return dir_->filePath(QStringLiteral("History")); }
    QString iniPath() const { return dir_->filePath(QStringLiteral("Quorvel.ini")); }

private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void keptFormSurvivesRestartUnchanged()
    {
        const QDateTime issued = QDateTime::currentDateTimeUtc();
        const QByteArray pdf = pdfBytes(7);
        {
            THistoryStore store(folder());
            THistoryEntry e = entry(QStringLiteral("ABC_1213_ABR-17"), issued);
            store.Add(e, pdf);
            QVERIFY(e.Id > 0);
        }
        THistoryStore store(folder());
        QVERIFY(store.RecoveryMessage().isEmpty());
        const QList<THistoryEntry> entries = store.Entries();
        QCOMPARE(entries.size(), 1);
        const THistoryEntry &kept = entries.first();
        QCOMPARE(kept.FileStem, QStringLiteral("ABC_1213_ABR-17"));
        QCOMPARE(kept.SampleName, QStringLiteral("ABR-17"));
        QCOMPARE(kept.Kind, TFormKind::MS);
        QCOMPARE(kept.NameID, QStringLiteral("ABR"));
        QCOMPARE(kept.Mail, TMailState::NotSent);
        QCOMPARE(kept.IssuedAt, issued);
        QCOMPARE(readAll(store.PdfPath(kept)), pdf);

        store.SetMailState(kept.Id, TMailState::Sent);
        QCOMPARE(store.FindByStem(QStringLiteral("ABC_1213_ABR-17"))->Mail, TMailState::Sent);
        QVERIFY(!store.FindByStem(QStringLiteral("ABC_1213_ABR-1")));
    }

    // The stem holds the sample name as the user typed it.
    void sampleNameCannotLeaveTheFormsFolder()
    {
        THistoryStore store(folder());
        THistoryEntry e = entry(QStringLiteral("ABC_1213_../../../evil"), QDateTime::currentDateTimeUtc());
        store.Add(e, pdfBytes(1));
        const QString path = QFileInfo(store.PdfPath(e)).canonicalFilePath();
        QVERIFY2(path.startsWith(QDir(folder() + QStringLiteral("/forms")).canonicalPath() + u'/'), qPrintable(path));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("ABC_1213_.._.._.._evil.pdf"));
        QCOMPARE(readAll(path), pdfBytes(1));
    }

    void unwritablePdfLeavesNoRecord()
    {
        THistoryStore store(folder());
        // A file where the forms folder should be: no PDF can be written.
        const QString forms = QDir(folder()).filePath(QStringLiteral("forms"));
        QVERIFY(QDir(forms).removeRecursively());
        QFile blocker(forms);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        THistoryEntry e = entry(QStringLiteral("ABC_1213_ABR-19"), QDateTime::currentDateTimeUtc());
        QVERIFY_THROWS_EXCEPTION(THistoryError, store.Add(e, pdfBytes(2)));
        QCOMPARE(e.Id, 0);
        QVERIFY(store.Entries().isEmpty());
    }

    void ageLimitRemovesExactlyTheOldEntries_data()
    {
        QTest::addColumn<int>("maxAgeDays");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("default two years") << 0 << QStringList{"day-1", "day-729", "day-730-less-1min"};
        QTest::newRow("thirty days") << 30 << QStringList{"day-1"};
    }

    void ageLimitRemovesExactlyTheOldEntries()
    {
        QFETCH(int, maxAgeDays);
        QFETCH(QStringList, kept);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QList<QPair<QString, QDateTime>> issued{
            {QStringLiteral("day-1"), now.addDays(-1)},
            {QStringLiteral("day-729"), now.addDays(-729)},
            {QStringLiteral("day-730-less-1min"), now.addDays(-730).addSecs(60)},
            {QStringLiteral("day-730-and-1min"), now.addDays(-730).addSecs(-60)},
            {QStringLiteral("day-1000"), now.addDays(-1000)},
        };
        QMap<QString, QString> pdfs;
        {
            THistoryStore store(folder());
            for (const auto &[stem, time] : issued) {
                THistoryEntry e = entry(stem, time);
                store.Add(e, pdfBytes(int(time.toSecsSinceEpoch() % 97)));
                pdfs[stem] = store.PdfPath(e);
            }
        }
        TIniFile settings(iniPath());
        if (maxAgeDays > 0) {
            THistorySettings s;
            s.MaxAgeDays = maxAgeDays;
            s.Write(settings);
        }
        const THistoryStart start = THistoryStart::Open(settings, folder(), now);
        QVERIFY(start.Store);
        QVERIFY(start.Message.isEmpty());
        QCOMPARE(start.Removed, int(issued.size() - kept.size()));
        QCOMPARE(stems(start.Store->Entries()), kept);
        for (auto it = pdfs.cbegin(); it != pdfs.cend(); ++it)
            QCOMPARE(QFile::exists(it.value()), kept.contains(it.key()));
    }

    void damagedFileGivesMessageAndFreshHistory_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no database") << QByteArray("this is no database\n").repeated(300);
        QByteArray truncated("SQLite format 3");
        truncated.append('\0');
        truncated.append(QByteArray(2048, '\xff'));
        QTest::newRow("cut off") << truncated;
        QTest::newRow("another table") << QByteArray();
    }

    void damagedFileGivesMessageAndFreshHistory()
    {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(folder()));
        const QString file = QDir(folder()).filePath(QStringLiteral("history.sqlite"));
        if (content.isEmpty()) {
            // A readable SQLite file whose table is not the history's.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE \"forms\" (\"name\" TEXT)")));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
            content = readAll(file);
        } else {
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(content);
        }

        TIniFile settings(iniPath());
        const THistoryStart start = THistoryStart::Open(settings, folder());
        QVERIFY(start.Store);
        QVERIFY2(start.Message.startsWith(QStringLiteral("The submission history could not be read")), qPrintable(start.Message));
        QVERIFY(start.Message.contains(QStringLiteral("a new, empty history has been started")));
        QVERIFY(start.Store->Entries().isEmpty());
        // Nothing is lost: the damaged file lies where the message says.
        const QStringList aside = QDir(folder()).entryList({QStringLiteral("damaged-*")}, QDir::Dirs);
        QCOMPARE(aside.size(), 1);
        QVERIFY(start.Message.contains(aside.first()));
        QCOMPARE(readAll(QDir(folder()).filePath(aside.first() + QStringLiteral("/history.sqlite"))), content);

        THistoryEntry e = entry(QStringLiteral("ABC_1213_ABR-20"), QDateTime::currentDateTimeUtc());
        start.Store->Add(e, pdfBytes(3));
        QCOMPARE(stems(start.Store->Entries()), QStringList{QStringLiteral("ABC_1213_ABR-20")});
    }

    void keepingIsOnUntilTurnedOff()
    {
        TIniFile settings(iniPath());
        QCOMPARE(THistorySettings::Read(settings).Keep, true);
        QCOMPARE(THistorySettings::Read(settings).MaxAgeDays, 730);

        THistoryStore store(folder());
        THistoryKeeper keeper(store, settings);
        Issuing::TFormData data;
        data.Kind = TFormKind::XPS;
        data.XPS.SampleName = QStringLiteral("ABR-21");
        data.User.NameID = QStringLiteral("ABR");
        Issuing::TIssueResult result;
        result.Issued = true;
        result.Form.FileStem = QStringLiteral("ABC_1213_ABR-21");
        const QString exported = dir_->filePath(QStringLiteral("exported.pdf"));
        QFile file(exported);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pdfBytes(4));
        file.close();
        Report::TFormReport report;
        report.ExportedPdfPath = exported;

        THistorySettings off;
        off.Keep = false;
        off.Write(settings);
        QVERIFY(!keeper.Keep(data, result, report, false));
        QVERIFY(store.Entries().isEmpty());

        off.Keep = true;
        off.Write(settings);
        const std::optional<THistoryEntry> kept = keeper.Keep(data, result, report, false);
        QVERIFY(kept);
        QCOMPARE(kept->Mail, TMailState::NotMailed);
        QCOMPARE(kept->SampleName, QStringLiteral("ABR-21"));
        QVERIFY(!kept->CanResend());
        QCOMPARE(readAll(store.PdfPath(*kept)), pdfBytes(4));

        // Only a printed or exported form is kept.
        result.Issued = false;
        QVERIFY(!keeper.Keep(data, result, report, false));
        QCOMPARE(store.Entries().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_historystore.moc"
