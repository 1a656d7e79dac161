// The submission history on its own: a kept form and its PDF survive a
// restart unchanged, record and PDF are written together or not at all, the
// age limit removes exactly the old entries, and a damaged file is set aside
// with a clear message and a fresh history.
#include "tformreport.h"
#include "thistorykeeper.h"
#include "thistoryresend.h"
#include "thistorysettings.h"
#include "thistorystart.h"
#include "thistorystore.h"
#include "tinifile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace Quorvel;
using namespace Quorvel::History;
using Quorvel::Issuing::TFormKind;

namespace {

// Binary content as a PDF has it: zero bytes, CR, LF, high bytes.
QByteArray pdfBytes(int seed)
{
    // The header has 9 bytes and 5000 more follow. 31 and 256 share no factor, so any 256 bytes in
    // a row hold each value once; seed 7 starts with 7, 38, 69. Seeds from 0 to 255 give different
    // contents, so a mixed-up PDF shows in a comparison.
    QByteArray bytes("%PDF-1.6\n");
    for (int i = 0; i < 5000; ++i)
        bytes.append(char((i * 31 + seed) % 256));
    return bytes;
}

// A complete record apart from what Add fills in, such as the id. The sample name is the part
// after the last underscore: "ABC_1213_ABR-17" gives "ABR-17", and a stem without an underscore,
// such as "day-1", is taken whole.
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

// A file that cannot be opened reads as empty, which never equals the output of pdfBytes, so a
// missing PDF fails the comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs statements on the history file as another program (or an older version) would.
void runSql(const QString &file, const QStringList &statements)
{
    {
        // A connection name of its own keeps this apart from the store's connection, so it can
        // also be used while a store is open on the same file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outside"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        for (const QString &statement : statements) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(statement), qPrintable(statement));
        }
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed, hence the
    // inner block that ends before this line.
    QSqlDatabase::removeDatabase(QStringLiteral("outside"));
}

// Creates the missing folders above the file too. The file is closed on return, so its bytes can
// be read at once.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Keeps the order, so comparisons with it also check that entries come newest first.
QStringList stems(const QList<THistoryEntry> &entries)
{
    QStringList result;
    for (const THistoryEntry &e : entries)
        result << e.FileStem;
    return result;
}

} // namespace

// Each test starts with an empty temporary folder from init and makes its own stores. A restart of
// the program is played by letting one store go out of scope and opening another on the same
// folder.
class TestHistoryStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;

    QString folder() const { return dir_->filePath(QStringLiteral("History")); }
    // Beside the history folder, not in it, so the settings are untouched when a damaged history
    // is set aside.
    QString iniPath() const { return dir_->filePath(QStringLiteral("Quorvel.ini")); }

private slots:
    // Replacing the pointer deletes the folder of the test before. The stores are local to the
    // tests and are closed by then.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void keptFormSurvivesRestartUnchanged()
    {
        const QDateTime issued = QDateTime::currentDateTimeUtc();
        const QByteArray pdf = pdfBytes(7);
        {
            // The inner block closes this store, so what the second one returns must come from the
            // disk and not from memory.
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
        // The issue time carries milliseconds, so a record that keeps only whole seconds would
        // fail here.
        QCOMPARE(kept.IssuedAt, issued);
        QCOMPARE(readAll(store.PdfPath(kept)), pdf);

        store.SetMailState(kept.Id, TMailState::Sent);
        QCOMPARE(store.FindByStem(QStringLiteral("ABC_1213_ABR-17"))->Mail, TMailState::Sent);
        // The lookup must compare the whole stem: this one is the beginning of the stored
        // "ABC_1213_ABR-17" and must still find nothing.
        QVERIFY(!store.FindByStem(QStringLiteral("ABC_1213_ABR-1")));
    }

    // The stem holds the sample name as the user typed it.
    void sampleNameCannotLeaveTheFormsFolder()
    {
        THistoryStore store(folder());
        THistoryEntry e = entry(QStringLiteral("ABC_1213_../../../evil"), QDateTime::currentDateTimeUtc());
        store.Add(e, pdfBytes(1));
        // The canonical path has links and ".." resolved, so the check sees where the file really
        // lies. It is empty for a file that does not exist, which fails the check as well. The
        // slash added to the folder keeps a neighbour such as "forms-old" from passing as "forms".
        const QString path = QFileInfo(store.PdfPath(e)).canonicalFilePath();
        QVERIFY2(path.startsWith(QDir(folder() + QStringLiteral("/forms")).canonicalPath() + u'/'), qPrintable(path));
        // The slashes have become underscores while the dots stay, which is harmless once no
        // separator is left: "../../../evil" is part of one file name.
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("ABC_1213_.._.._.._evil.pdf"));
        QCOMPARE(readAll(path), pdfBytes(1));
    }

    void unwritablePdfLeavesNoRecord()
    {
        THistoryStore store(folder());
        // A file where the forms folder should be: no PDF can be written.
        const QString forms = QDir(folder()).filePath(QStringLiteral("forms"));
        QVERIFY(QDir(forms).removeRecursively());
        // No folder can be created where a plain file has the name. Unlike missing write
        // permission, this also stops a test run with root rights.
        QFile blocker(forms);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        THistoryEntry e = entry(QStringLiteral("ABC_1213_ABR-19"), QDateTime::currentDateTimeUtc());
        QVERIFY_THROWS_EXCEPTION(THistoryError, store.Add(e, pdfBytes(2)));
        // A caller can tell from the id that nothing was kept: it stays 0 when Add throws.
        QCOMPARE(e.Id, 0);
        QVERIFY(store.Entries().isEmpty());
    }

    void ageLimitRemovesExactlyTheOldEntries_data()
    {
        QTest::addColumn<int>("maxAgeDays");
        QTest::addColumn<QStringList>("kept");
        // 0 stands for no setting written at all, so this row checks the default limit as the
        // program meets it on a first start.
        QTest::newRow("default two years") << 0 << QStringList{"day-1", "day-729", "day-730-less-1min"};
        QTest::newRow("thirty days") << 30 << QStringList{"day-1"};
    }

    void ageLimitRemovesExactlyTheOldEntries()
    {
        QFETCH(int, maxAgeDays);
        QFETCH(QStringList, kept);
        // The same time is handed to Open below. The two forms around the limit are only 60
        // seconds from it, and a second look at the clock would make that margin depend on how
        // fast the test runs.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Newest first, the order in which the kept stems are compared. The third and fourth
        // entries lie one minute on either side of 730 days. The default limit removes two of the
        // five, the limit of 30 days removes four.
        const QList<QPair<QString, QDateTime>> issued{
            {QStringLiteral("day-1"), now.addDays(-1)},
            {QStringLiteral("day-729"), now.addDays(-729)},
            {QStringLiteral("day-730-less-1min"), now.addDays(-730).addSecs(60)},
            {QStringLiteral("day-730-and-1min"), now.addDays(-730).addSecs(-60)},
            {QStringLiteral("day-1000"), now.addDays(-1000)},
        };
        // The paths are noted while the entries exist; after the clean-up there is no record left
        // to ask for the path of a removed form.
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
        // Opening does the clean-up as well: it reads the age limit from the settings and removes
        // what is older, counted from the given time.
        const THistoryStart start = THistoryStart::Open(settings, folder(), now);
        QVERIFY(start.Store);
        QVERIFY(start.Message.isEmpty());
        QCOMPARE(start.Removed, int(issued.size() - kept.size()));
        QCOMPARE(stems(start.Store->Entries()), kept);
        // Checks both directions: the PDF of a removed record is gone, and that of a kept record
        // is still there.
        for (auto it = pdfs.cbegin(); it != pdfs.cend(); ++it)
            QCOMPARE(QFile::exists(it.value()), kept.contains(it.key()));
    }

    void damagedFileGivesMessageAndFreshHistory_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no database") << QByteArray("this is no database\n").repeated(300);
        // The file header of SQLite is this text and a zero byte, 16 bytes in all. The zero is
        // appended by itself because the constructor stops at the end of the literal. The file
        // thus begins like a database and breaks off in nonsense.
        QByteArray truncated("SQLite format 3");
        truncated.append('\0');
        truncated.append(QByteArray(2048, '\xff'));
        QTest::newRow("cut off") << truncated;
        // Empty content is a mark for the test function, which then builds a real database with a
        // foreign table.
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
            // Gives up the last handle on the connection, which must happen before removeDatabase.
            // The query above was a temporary and is already gone.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
            // From here on content is what the file on disk holds in this case too, so the
            // comparison with the file set aside works for all rows.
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
        // The file must be moved as it was, byte for byte, so that someone can still try to rescue
        // its records.
        QCOMPARE(readAll(QDir(folder()).filePath(aside.first() + QStringLiteral("/history.sqlite"))), content);

        // The new history must be usable at once, in the same run that found the damage, and not
        // only after another start.
        THistoryEntry e = entry(QStringLiteral("ABC_1213_ABR-20"), QDateTime::currentDateTimeUtc());
        start.Store->Add(e, pdfBytes(3));
        QCOMPARE(stems(start.Store->Entries()), QStringList{QStringLiteral("ABC_1213_ABR-20")});
    }

    // A history written by the version before form keys: its records read
    // as they were, and the file is upgraded in place, not set aside.
    void historyOfTheVersionBeforeIsUpgradedInPlace()
    {
        const QString file = QDir(folder()).filePath(QStringLiteral("history.sqlite"));
        // Comes before the SQL because it also creates the history folder: SQLite creates a
        // missing database file, but not the folder for it.
        writeFile(QDir(folder()).filePath(QStringLiteral("forms/20250102-0930000-1/ABC_0102_OLD-1.pdf")), pdfBytes(5));
        // The table has no form_key column. Of the two records only the first has a PDF on the
        // disk; the second one's is never read here.
        runSql(file, {QStringLiteral("CREATE TABLE \"forms\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                                     "\"kind\" TEXT NOT NULL, \"sample_name\" TEXT NOT NULL, \"file_stem\" TEXT NOT NULL, "
                                     "\"issued_at\" TEXT NOT NULL, \"name_id\" TEXT NOT NULL, \"internal\" INTEGER NOT NULL, "
                                     "\"counted\" INTEGER NOT NULL, \"mail_state\" TEXT NOT NULL, \"pdf_file\" TEXT NOT NULL)"),
                      QStringLiteral("INSERT INTO \"forms\" VALUES (1, 'MS', 'OLD-1', 'ABC_0102_OLD-1', "
                                     "'2025-01-02T09:30:00.000Z', 'ABR', 1, 1, 'sent', '20250102-0930000-1/ABC_0102_OLD-1.pdf')"),
                      QStringLiteral("INSERT INTO \"forms\" VALUES (2, 'XPS', 'OLD-2', 'ABC_0102_OLD-2', "
                                     "'2025-01-02T10:00:00.000Z', 'ABR', 0, 0, 'not mailed', '20250102-1000000-2/x.pdf')")});
        // The first round meets the old table, the second the upgraded one, so an upgrade that
        // cannot be opened again shows up as well.
        for (int start = 0; start < 2; ++start) {
            THistoryStore store(folder());
            QVERIFY2(store.RecoveryMessage().isEmpty(), qPrintable(store.RecoveryMessage()));
            const QList<THistoryEntry> entries = store.Entries();
            // The last two are the old forms in both rounds: the first round has two entries, so
            // mid starts at 0, and the second has three with the new form in front, so it starts
            // at 1.
            QCOMPARE(stems(entries).mid(entries.size() - 2),
                     (QStringList{QStringLiteral("ABC_0102_OLD-2"), QStringLiteral("ABC_0102_OLD-1")}));
            const THistoryEntry old = *store.FindByStem(QStringLiteral("ABC_0102_OLD-1"));
            QCOMPARE(old.Count, TCountState::Counted);
            QCOMPARE(old.Mail, TMailState::Sent);
            // Old records have no key, and the upgrade must leave it empty instead of making one
            // up.
            QVERIFY(old.FormKey.isEmpty());
            QCOMPARE(readAll(store.PdfPath(old)), pdfBytes(5));
            QCOMPARE(store.FindByStem(QStringLiteral("ABC_0102_OLD-2"))->Count, TCountState::NotCounted);
            // Added in the first round only. The check below then finds the key once right after
            // the upgrade and once after a reopening.
            if (start == 0) {
                THistoryEntry e = entry(QStringLiteral("ABC_1213_NEW-1"), QDateTime::currentDateTimeUtc());
                e.FormKey = QStringLiteral("6f1c2a8e-0d4b-4c3e-9a77-3b2f5e8d1c90");
                store.Add(e, pdfBytes(6));
            }
            QCOMPARE(store.FindByStem(QStringLiteral("ABC_1213_NEW-1"))->FormKey,
                     QStringLiteral("6f1c2a8e-0d4b-4c3e-9a77-3b2f5e8d1c90"));
        }
        QVERIFY(QDir(folder()).entryList({QStringLiteral("damaged-*")}, QDir::Dirs).isEmpty());
    }

    // A history made before its indexes existed (of this version or the one
    // before) gains them when it is opened: listing, pruning and the lookup
    // by stem then read through an index instead of the whole table.
    void existingHistoryGainsItsIndexes_data()
    {
        QTest::addColumn<QString>("formKey");
        // The text is put into the CREATE TABLE statement as one more column, so the rows differ
        // only in whether the table still needs its upgrade.
        QTest::newRow("this version") << ", \"form_key\" TEXT NOT NULL DEFAULT ''";
        QTest::newRow("the version before") << "";
    }

    void existingHistoryGainsItsIndexes()
    {
        QFETCH(QString, formKey);
        const QString file = QDir(folder()).filePath(QStringLiteral("history.sqlite"));
        // Makes the history folder along with the forms folder; without it runSql could not create
        // the database.
        QVERIFY(QDir().mkpath(QDir(folder()).filePath(QStringLiteral("forms"))));
        runSql(file, {QStringLiteral("CREATE TABLE \"forms\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                                     "\"kind\" TEXT NOT NULL, \"sample_name\" TEXT NOT NULL, \"file_stem\" TEXT NOT NULL, "
                                     "\"issued_at\" TEXT NOT NULL, \"name_id\" TEXT NOT NULL, \"internal\" INTEGER NOT NULL, "
                                     "\"counted\" INTEGER NOT NULL, \"mail_state\" TEXT NOT NULL, \"pdf_file\" TEXT NOT NULL")
                          + formKey + u')'});
        { THistoryStore store(folder()); }
        // Gives SQLite's plan for a statement as text, one step a line. Column 3 of EXPLAIN QUERY
        // PLAN holds the description, which names the index used. The store has been closed
        // before, so the indexes seen here are in the file itself.
        const auto plan = [&](const QString &select) {
            QString steps;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plan"));
                db.setDatabaseName(file);
                db.open();
                QSqlQuery query(db);
                query.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + select);
                while (query.next())
                    steps += query.value(3).toString() + u'\n';
            }
            QSqlDatabase::removeDatabase(QStringLiteral("plan"));
            return steps;
        };
        // "TEMP B-TREE" in a plan means that SQLite sorts the rows itself. An index entry ends
        // with the row id, which is the id column here, so an index on the issue time read
        // backwards gives both sort keys without sorting.
        const QString list = plan(QStringLiteral("SELECT * FROM \"forms\" ORDER BY \"issued_at\" DESC, \"id\" DESC"));
        QVERIFY2(list.contains(QStringLiteral("forms_issued")) && !list.contains(QStringLiteral("TEMP B-TREE")), qPrintable(list));
        const QString prune = plan(QStringLiteral("SELECT \"pdf_file\" FROM \"forms\" WHERE \"issued_at\" < '2025'"));
        QVERIFY2(prune.contains(QStringLiteral("forms_issued")), qPrintable(prune));
        // Only the search by stem has to use the index here; sorting the few rows found would be
        // no failure.
        const QString stem = plan(QStringLiteral("SELECT * FROM \"forms\" WHERE \"file_stem\" = 'x' ORDER BY \"issued_at\" DESC"));
        QVERIFY2(stem.contains(QStringLiteral("forms_stem")), qPrintable(stem));
    }

    // A step under way is written down before it begins; a program that
    // dies during it leaves a state that reads as unknown.
    void stepStatesSurviveRestart_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("mail");
        QTest::newRow("counting, to be mailed") << int(TCountState::Unknown) << int(TMailState::NotSent);
        QTest::newRow("counted, mailing") << int(TCountState::Counted) << int(TMailState::Unknown);
        QTest::newRow("counted, sent") << int(TCountState::Counted) << int(TMailState::Sent);
        QTest::newRow("only stamped, sent") << int(TCountState::OnlyStamped) << int(TMailState::Sent);
        QTest::newRow("count failed, not sent") << int(TCountState::NotCounted) << int(TMailState::NotSent);
    }

    void stepStatesSurviveRestart()
    {
        QFETCH(int, count);
        QFETCH(int, mail);
        qint64 id = 0;
        {
            THistoryStore store(folder());
            THistoryEntry e = entry(QStringLiteral("ABC_1213_ABR-30"), QDateTime::currentDateTimeUtc());
            store.Add(e, pdfBytes(8));
            id = e.Id;
            // Replaces the states that entry() sets, Counted and NotSent, in one call. The row
            // "counting, to be mailed" shows that the count can be open while the mail state is
            // already settled.
            store.SetState(id, TCountState(count), TMailState(mail));
        }
        THistoryStore store(folder());
        const THistoryEntry kept = *store.FindByStem(QStringLiteral("ABC_1213_ABR-30"));
        QCOMPARE(kept.Id, id);
        QCOMPARE(kept.Count, TCountState(count));
        QCOMPARE(kept.Mail, TMailState(mail));
    }

    // Records and links planted by anyone who could write the history: the
    // clean-up at start reports them and deletes nothing outside the forms
    // folder, and no kept PDF is handed out for them.
    void plantedPathsAndLinksLeadNowhere_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::newRow("absolute path") << "absolute";
        QTest::newRow("way up") << "up";
        QTest::newRow("way up behind a folder") << "up-behind";
        QTest::newRow("PDF is a link") << "pdf-link";
        QTest::newRow("folder of the form is a link") << "folder-link";
        QTest::newRow("forms folder is a link") << "forms-link";
        QTest::newRow("PDF is a hard link") << "hard-link";
    }

    void plantedPathsAndLinksLeadNowhere()
    {
        QFETCH(QString, plant);
        // A folder beside the history, with one file directly in it and one a level below.
        // Whatever is planted, both must still have their bytes at the end.
        const QString outside = dir_->filePath(QStringLiteral("outside"));
        const QString secret = QDir(outside).filePath(QStringLiteral("secret.pdf"));
        const QString secretBelow = QDir(outside).filePath(QStringLiteral("sub/secret.pdf"));
        writeFile(secret, pdfBytes(40));
        writeFile(secretBelow, pdfBytes(41));
        const QString forms = QDir(folder()).filePath(QStringLiteral("forms"));

        QString kept;
        qint64 plantedId = 0;
        QString plantedFolder;
        {
            THistoryStore store(folder());
            // An ordinary form next to the planted one. It shows that a bad record does not keep
            // the clean-up from dealing with the others.
            THistoryEntry own = entry(QStringLiteral("ABC_1213_OWN-1"), QDateTime::currentDateTimeUtc());
            store.Add(own, pdfBytes(42));
            kept = store.PdfPath(own);
            THistoryEntry planted = entry(QStringLiteral("ABC_1213_PLANTED"), QDateTime::currentDateTimeUtc());
            store.Add(planted, pdfBytes(43));
            plantedId = planted.Id;
            // PdfFile is relative to the forms folder and has the shape "folder/file.pdf"; the
            // first part is the folder made for this one form.
            plantedFolder = planted.PdfFile.section(u'/', 0, 0);
        }
        const QString file = QDir(folder()).filePath(QStringLiteral("history.sqlite"));
        // Goes past the store and writes the path straight into the table, so none of the store's
        // own handling of names applies to it.
        const auto setPdfFile = [&](const QString &pdfFile) {
            runSql(file, {QStringLiteral("UPDATE \"forms\" SET \"pdf_file\" = '%1' WHERE \"id\" = %2").arg(pdfFile).arg(plantedId)});
        };
        const QString plantedPdf = QDir(forms).filePath(plantedFolder + QStringLiteral("/ABC_1213_PLANTED.pdf"));
        if (plant == u"absolute") {
            setPdfFile(secret);
        } else if (plant == u"up") {
            // Read from the forms folder, the first ".." leads to the history folder and the
            // second to the temporary folder, where "outside" lies.
            setPdfFile(QStringLiteral("../../outside/secret.pdf"));
        } else if (plant == u"up-behind") {
            // Starts with a folder that exists, so a check of only the beginning of the path would
            // let it pass. The first ".." merely leads back to the forms folder, which is why
            // three are needed.
            setPdfFile(plantedFolder + QStringLiteral("/../../../outside/secret.pdf"));
        } else if (plant == u"pdf-link") {
            // The record stays as it was in this case and names the right place; what lies there
            // has become a link.
            QVERIFY(QFile::remove(plantedPdf));
            QVERIFY(QFile::link(secret, plantedPdf));
        } else if (plant == u"folder-link") {
            QVERIFY(QDir(QDir(forms).filePath(plantedFolder)).removeRecursively());
            QVERIFY(QFile::link(outside, QDir(forms).filePath(plantedFolder)));
            setPdfFile(plantedFolder + QStringLiteral("/secret.pdf"));
        } else if (plant == u"forms-link") {
            // The real forms folder is kept under another name, so that its PDFs can be looked for
            // at the end. The planted path is "sub/secret.pdf" because it then has the usual shape
            // of a folder and a file.
            QVERIFY(QDir().rename(forms, QDir(folder()).filePath(QStringLiteral("forms-real"))));
            QVERIFY(QFile::link(outside, forms));
            setPdfFile(QStringLiteral("sub/secret.pdf"));
        } else if (plant == u"hard-link") {
            QVERIFY(QFile::remove(plantedPdf));
            // A hard link cannot be told from the file by its path or by looking for a symbolic
            // link, since both names belong to the same file. Both names must be on one file
            // system, as they are inside the temporary folder.
            QCOMPARE(::link(QFile::encodeName(secret).constData(), QFile::encodeName(plantedPdf).constData()), 0);
        }

        {
            THistoryStore store(folder());
            const THistoryEntry planted = *store.FindByStem(QStringLiteral("ABC_1213_PLANTED"));
            QVERIFY_THROWS_EXCEPTION(THistoryError, store.PdfPath(planted));
        }
        TIniFile settings(iniPath());
        // 1000 days ahead, so both forms are past the default limit of 730 days and the clean-up
        // has to handle the planted record.
        const THistoryStart start = THistoryStart::Open(settings, folder(), QDateTime::currentDateTimeUtc().addDays(1000));
        QVERIFY(start.Store);
        // Counts the records removed, including the planted one, even where its path was refused
        // and no file was deleted for it.
        QCOMPARE(start.Removed, 2);
        QVERIFY(start.Store->Entries().isEmpty());
        QCOMPARE(readAll(secret), pdfBytes(40));
        QCOMPARE(readAll(secretBelow), pdfBytes(41));
        // The one own form left the forms folder with its record, unless the
        // forms folder itself was replaced; then nothing was removed at all.
        QVERIFY(!QFile::exists(kept));
        // Worked out from the path texts alone, so it also holds after the forms folder has been
        // swapped for a link. The result is the form's folder and file name, which is then looked
        // up below "forms-real".
        const QString ownPdf = QDir(forms).relativeFilePath(kept);
        QCOMPARE(QFile::exists(QDir(folder()).filePath(QStringLiteral("forms-real/") + ownPdf)), plant == u"forms-link");
        // A hard link is only a name inside the folder: removing it takes nothing from outside.
        if (plant != u"hard-link")
            QVERIFY2(start.Message.contains(QStringLiteral("ABC_1213_PLANTED")), qPrintable(start.Message));
    }

    // Mailing a kept form again: "mailing" is written before the mail
    // leaves, the result after it; a mail that went out is never written
    // down as not sent, and the user is told when the history lags behind.
    void resendWritesItsStateAroundTheMail_data()
    {
        using Issuing::TMailOutcome;
        // "never" leaves the table alone, "before" takes it away ahead of the resend, and "after"
        // does so while the mail is under way, between the two writes of the state.
        QTest::addColumn<QString>("broken"); // when the table cannot be written
        QTest::addColumn<QString>("before"); // the kept form's mail state
        QTest::addColumn<int>("answer");     // what the mailer says of its attempt
        QTest::addColumn<bool>("mailed");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("problem");
        QTest::newRow("sent") << "never" << "not sent" << int(TMailOutcome::Sent) << true << "sent" << "";
        QTest::newRow("refused") << "never" << "not sent" << int(TMailOutcome::NotSent) << true << "not sent" << "";
        QTest::newRow("could not start: state as it was")
            << "never" << "unknown" << int(TMailOutcome::NotStarted) << true << "unknown" << "has not been sent. No key";
        // If the state cannot be written first, the mail must not leave at all. Otherwise a sent
        // form could stay in the history as not sent.
        QTest::newRow("no state before the mail: not sent")
            << "before" << "not sent" << int(TMailOutcome::Sent) << false << "not sent" << "has not been sent";
        // The state "unknown" written before the mail is what remains, since the result could not
        // follow. The message has to say that the mail went out, or the user would send it twice.
        QTest::newRow("no state after the mail: told it was sent")
            << "after" << "not sent" << int(TMailOutcome::Sent) << true << "unknown" << "has been sent, but";
    }

    void resendWritesItsStateAroundTheMail()
    {
        QFETCH(QString, broken);
        QFETCH(QString, before);
        QFETCH(int, answer);
        QFETCH(bool, mailed);
        QFETCH(QString, state);
        QFETCH(QString, problem);
        THistoryStore store(folder());
        THistoryEntry e = entry(QStringLiteral("ABC_1213_ABR-31"), QDateTime::currentDateTimeUtc());
        e.Mail = MailStateFromText(before);
        store.Add(e, pdfBytes(9));
        const QString file = QDir(folder()).filePath(QStringLiteral("history.sqlite"));
        // Another program takes the table away, as a failing disk would.
        const auto breakTable = [&] { runSql(file, {QStringLiteral("ALTER TABLE \"forms\" RENAME TO \"gone\"")}); };
        if (broken == u"before")
            breakTable();
        QString stateDuringMail;
        int mails = 0;
        // The function stands for the mailer and returns what the row tells it to. It runs between
        // the two writes of the state, so it can look at what is stored at that moment.
        const THistoryResend::Outcome outcome = THistoryResend::Run(store, e, [&](TFormKind, const QString &pdfPath) {
            using Issuing::TMailOutcome;
            ++mails;
            // Read back from the store and not from the entry in memory, because only the stored
            // state would survive if the program died now.
            stateDuringMail = MailStateText(store.FindByStem(e.FileStem)->Mail);
            // QCOMPARE returns without a value on failure, so it cannot be used in a function that
            // returns an attempt. Wrong bytes are answered as not sent instead, which makes the
            // checks of the row "sent" fail.
            if (readAll(pdfPath) != pdfBytes(9))
                return Issuing::TMailAttempt{TMailOutcome::NotSent, QString()};
            if (broken == u"after")
                breakTable();
            const auto outcome = TMailOutcome(answer);
            return Issuing::TMailAttempt{outcome, outcome == TMailOutcome::NotStarted ? QStringLiteral("No key.") : QString()};
        });
        // The table gets its name back so that the stored state can be read at the end; the rename
        // has not touched the records.
        if (broken != u"never")
            runSql(file, {QStringLiteral("ALTER TABLE \"gone\" RENAME TO \"forms\"")});
        QCOMPARE(mails, mailed ? 1 : 0);
        if (mailed)
            QCOMPARE(stateDuringMail, QStringLiteral("unknown"));
        // Tells whether the mail left, not whether the history could record it: in the row broken
        // "after" the mail it is true although the stored state is still unknown.
        QCOMPARE(outcome.Sent, mailed && answer == int(Issuing::TMailOutcome::Sent));
        // An empty text in the row demands that no problem is reported at all; any other is looked
        // for as a part of the message.
        QVERIFY2(problem.isEmpty() ? outcome.Problem.isEmpty() : outcome.Problem.contains(problem), qPrintable(outcome.Problem));
        QCOMPARE(MailStateText(store.FindByStem(e.FileStem)->Mail), state);
    }

    void keepingIsOnUntilTurnedOff()
    {
        // Nothing has been written to this file yet, so both values below are defaults.
        TIniFile settings(iniPath());
        QCOMPARE(THistorySettings::Read(settings).Keep, true);
        QCOMPARE(THistorySettings::Read(settings).MaxAgeDays, 730);

        THistoryStore store(folder());
        // Made before the settings are changed. The keeper must follow them as they are at each
        // call of Keep, since the same object first refuses a form and then keeps it.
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
        // Closed before Keep is called, so the whole PDF is on the disk when it is read from the
        // path in the report.
        file.close();
        Report::TFormReport report;
        report.ExportedPdfPath = exported;

        THistorySettings off;
        off.Keep = false;
        off.Write(settings);
        // Turned off means no entry is returned and no record is left behind; the same call
        // succeeds below once keeping is on again.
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
        // Still the one entry from before: the form that was not issued has added nothing,
        // although keeping is on and its PDF exists.
        QCOMPARE(store.Entries().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_historystore.moc"
