// Find through the full-text index of the sample names, stems and NameIDs:
// the forms it finds are the ones reading every form finds, in a history
// that had the index all along, in one that gains it when opened, after
// pruning, and after another program wrote to the file.
#include "thistorylisting.h"
#include "thistorystore.h"
#include "thistorytextindex.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel::History;
using Quorvel::Issuing::TFormKind;

namespace {

struct Form {
    const char16_t *sample;
    const char16_t *nameId;
    int daysAgo;
};

// Case beyond ASCII, a folded letter that is not lower case (Kelvin sign),
// "ß" beside "SS", and the full-text query's own syntax in sample names and
// a NameID (read as syntax, the last would look for "d" in sample names).
const Form Forms[] = {
    {u"Äpfel-12", u"QRS", 1},        {u"äPFEL-13", u"QRS", 2},
    {u"Straße-1", u"XYZW", 3},       {u"STRASSE-2", u"XYZW", 400},
    {u"Q\"uote*7", u"QRS", 5},       {u"AND-or-NOT", u"ÄÖÜ", 6},
    {u"x:y-z (a)", u"ÄÖÜ", 500},     {u"Mix\u212Aed", u"QRS", 8},
    {u"plain-9", u"äöü", 9},         {u"quoted-10", u"abc\" sample_name : \"def", 10},
};

// The sample names Find shows, page by page, against those that the list's
// own matching finds reading every form.
QStringList found(THistoryStore &store, const QString &text, int pageSize)
{
    THistoryListing listing;
    listing.Text = text;
    QStringList names;
    std::optional<THistoryCursor> after;
    for (;;) {
        THistoryCursor last;
        const QList<THistoryEntry> page = store.Page(listing, after, pageSize, &last);
        for (const THistoryEntry &entry : page)
            names << entry.SampleName;
        if (page.size() < pageSize)
            return names;
        after = last;
    }
}

QStringList matching(const THistoryStore &store, const QString &text)
{
    THistoryListing listing;
    listing.Text = text;
    QStringList names;
    for (const THistoryEntry &entry : store.Entries())
        if (listing.Matches(entry))
            names << entry.SampleName;
    return names;
}

// A second connection to the file, as another program has it.
class TOtherProgram
{
public:
    explicit TOtherProgram(const QString &file) : name_(QStringLiteral("other-%1").arg(++count_))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(file);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(file));
    }
    ~TOtherProgram() { QSqlDatabase::database(name_, false).close(); QSqlDatabase::removeDatabase(name_); }

    void Exec(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        if (!query.exec(sql))
            QFAIL(qPrintable(sql + QStringLiteral(": ") + query.lastError().text()));
    }
    qint64 Count(const QString &table)
    {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        if (!query.exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)) || !query.next())
            return -1;
        return query.value(0).toLongLong();
    }

private:
    QString name_;
    static inline int count_ = 0;
};

} // namespace

class TestHistoryTextIndex : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    QString folder(const QString &name) const { return dir_.filePath(name); }

    void addForms(THistoryStore &store) const
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        int i = 0;
        for (const Form &form : Forms) {
            THistoryEntry e;
            e.Kind = TFormKind(i++ % 3);
            e.SampleName = QString::fromUtf16(form.sample);
            e.FileStem = QStringLiteral("ABC_1231_") + e.SampleName;
            e.IssuedAt = now.addDays(-form.daysAgo);
            e.NameID = QString::fromUtf16(form.nameId);
            e.Internal = true;
            e.Count = TCountState(i % 4);
            e.Mail = TMailState(i % 4);
            store.Add(e, QByteArray("%PDF-1.4\n%%EOF\n"));
        }
    }

    // Each text of the table found as reading every form finds it.
    void compareAllTexts(THistoryStore &store)
    {
        for (const auto &[text, count] : texts()) {
            const QStringList expected = matching(store, text);
            QCOMPARE(expected.size(), count);
            QCOMPARE(found(store, text, 2), expected);
            QCOMPARE(found(store, text, 200), expected);
        }
    }


    static QList<std::pair<QString, int>> texts()
    {
        return {{QStringLiteral("äpf"), 2},     {QStringLiteral("ÄPFEL-1"), 2}, {QStringLiteral("straße"), 1},
                {QStringLiteral("STRASSE"), 1}, {QStringLiteral("q\"uo"), 1},  {QStringLiteral("and"), 1},
                {QStringLiteral("y-z (a"), 1},  {QStringLiteral("MIXK"), 1},   {QStringLiteral("äöü"), 3},
                {QStringLiteral("_1231_"), 10},  {QStringLiteral("no such form"), 0}};
    }

private slots:
    void findTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("indexed"); // the index stands in for reading every form
        QTest::addColumn<int>("count");    // forms that hold it
        QTest::newRow("umlaut, other case") << "äpf" << true << 2;
        QTest::newRow("sample, mixed case") << "ÄPFEL-1" << true << 2;
        QTest::newRow("sharp s is not ss") << "straße" << true << 1;
        QTest::newRow("ss is not sharp s") << "STRASSE" << true << 1;
        QTest::newRow("Kelvin sign found by k") << "MIXK" << true << 1;
        QTest::newRow("stem") << "_1231_" << true << 10;
        QTest::newRow("NameID beyond ASCII") << "ÄÖÜ" << true << 3;
        QTest::newRow("NameID") << "xyzw" << true << 2;
        QTest::newRow("quote") << "q\"uo" << true << 1;
        QTest::newRow("quote only") << "\"\"\"" << true << 0;
        QTest::newRow("quotes around a column filter") << "c\" SAMPLE_NAME : \"d" << true << 1;
        QTest::newRow("star") << "te*7" << true << 1;
        QTest::newRow("AND") << "AND" << true << 1;
        QTest::newRow("minus and NOT") << "-NOT" << true << 1;
        QTest::newRow("colon and brackets") << "x:y-z (a)" << true << 1;
        QTest::newRow("column filter syntax") << "sample_name:x" << true << 0;
        QTest::newRow("no form holds it") << "no such form" << true << 0;
        QTest::newRow("two letters") << "pf" << false << 2;
        QTest::newRow("a kind") << "chn" << false << 3;
        QTest::newRow("a count text") << "STAMP" << false << 3;
        QTest::newRow("a mail text") << "mailed" << false << 2;
        QTest::newRow("part of not sent") << "t se" << false << 3;
        QTest::newRow("a count text") << "yes" << false << 3;
        QTest::newRow("a time") << "-12-" << false << -1;
        QTest::newRow("a control character") << "äpf\t" << false << 0;
    }

    // The list shows what reading every form shows, page by page.
    void findTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, indexed);
        QFETCH(int, count);
        THistoryStore store(folder(QStringLiteral("texts")));
        if (store.Entries().isEmpty())
            addForms(store);
        QCOMPARE(!THistoryTextIndex::Phrase(text).isEmpty(), indexed);
        const QStringList expected = matching(store, text);
        if (count >= 0)
            QCOMPARE(expected.size(), count);
        QCOMPARE(found(store, text, 2), expected);
        QCOMPARE(found(store, text, 200), expected);
    }

    // Every character against its other cases: equal to Qt's own case
    // ignoring exactly when their folded forms are equal.
    void foldingIsQtsCaseIgnoring()
    {
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const QString one = QString::fromUcs4(&c, 1);
            for (const char32_t other : {QChar::toLower(c), QChar::toUpper(c), QChar::toTitleCase(c), QChar::toCaseFolded(c)}) {
                if (other == c)
                    continue;
                const QString two = QString::fromUcs4(&other, 1);
                if (one.contains(two, Qt::CaseInsensitive) != (THistoryTextIndex::Folded(one) == THistoryTextIndex::Folded(two)))
                    QFAIL(qPrintable(QStringLiteral("U+%1 against U+%2").arg(uint(c), 4, 16).arg(uint(other), 4, 16)));
            }
        }
    }

    // A history written without the index (an older version, or forms added
    // by another program) gains it when opened; then pruning keeps it in step.
    void olderHistoryGainsTheIndexAndPruningKeepsIt()
    {
        const QString where = folder(QStringLiteral("older"));
        {
            THistoryStore store(where);
            addForms(store);
        }
        const QString file = QDir(where).filePath(QStringLiteral("history.sqlite"));
        {
            TOtherProgram other(file);
            other.Exec(QStringLiteral("DROP TABLE \"forms_text\""));
        }
        THistoryStore store(where);
        TOtherProgram other(file);
        QCOMPARE(other.Count(QStringLiteral("forms_text")), other.Count(QStringLiteral("forms")));
        compareAllTexts(store);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(store.RemoveIssuedBefore(QDateTime::currentDateTimeUtc().addDays(-100)), 2);
        QCOMPARE(other.Count(QStringLiteral("forms_text")), 8);
        QCOMPARE(found(store, QStringLiteral("STRASSE"), 200), QStringList{});
        QCOMPARE(found(store, QStringLiteral("y-z (a"), 200), QStringList{});
        QCOMPARE(found(store, QStringLiteral("straße"), 200), QStringList{"Straße-1"});
        QCOMPARE(found(store, QStringLiteral("äöü"), 200), (QStringList{"AND-or-NOT", "plain-9"}));
    }

    // Forms another program adds while the history is open are found, and
    // Find reads only the forms the index names (a sample name changed in the
    // index alone hides its form from a text of three letters, not from one
    // of two, which reads every form).
    void formsWrittenByAnotherProgramAreFound()
    {
        const QString where = folder(QStringLiteral("other"));
        THistoryStore store(where);
        addForms(store);
        TOtherProgram other(QDir(where).filePath(QStringLiteral("history.sqlite")));
        other.Exec(QStringLiteral(
            "INSERT INTO \"forms\" (\"kind\", \"sample_name\", \"file_stem\", \"issued_at\", \"name_id\", \"internal\", "
            "\"counted\", \"mail_state\", \"pdf_file\") VALUES ('MS', 'Fremd-1', 'ABC_1231_Fremd-1', "
            "'2026-01-02T03:04:05.000Z', 'QRS', 1, 1, 'sent', 'x/y.pdf')"));
        QCOMPARE(found(store, QStringLiteral("FREMD"), 200), QStringList{"Fremd-1"});
        QCOMPARE(other.Count(QStringLiteral("forms_text")), 11);

        other.Exec(QStringLiteral("UPDATE \"forms_text\" SET \"sample_name\" = 'gone', \"file_stem\" = 'gone' WHERE \"sample_name\" = 'fremd-1'"));
        QCOMPARE(found(store, QStringLiteral("emd-1"), 200), QStringList{});
        QCOMPARE(found(store, QStringLiteral("md"), 200), QStringList{"Fremd-1"});
    }
};

QTEST_GUILESS_MAIN(TestHistoryTextIndex)
#include "tst_historytextindex.moc"
