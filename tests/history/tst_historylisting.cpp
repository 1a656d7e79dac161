// The history's list read from the store a page at a time: the filter run by
// SQLite finds what the list's own texts hold, and the pages follow each
// other in the order a sort of the whole list gives.
#include "thistorylisting.h"
#include "thistorystore.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace Quorvel::History;
using Quorvel::Issuing::TFormKind;

namespace {

// One kept form of the test data. hoursAgo is counted back from a single time taken in
// initTestCase, so two forms with the same number get exactly the same issue time. The sample
// names all differ, so a name is enough to tell the forms apart in the results.
struct Form {
    TFormKind kind;
    const char16_t *sample;
    int hoursAgo;
    TCountState count;
    TMailState mail;
};

// Two forms at the same time (ties), case and letters beyond ASCII.
const Form Forms[] = {
    {TFormKind::MS, u"ABR-1", 24 * 400, TCountState::Counted, TMailState::Sent},
    {TFormKind::CHN, u"ABR-2", 72, TCountState::Counted, TMailState::NotSent},
    {TFormKind::XPS, u"XYZ-3", 0, TCountState::NotCounted, TMailState::NotMailed},
    {TFormKind::MS, u"abr-4", 240, TCountState::OnlyStamped, TMailState::Unknown},
    {TFormKind::CHN, u"Zümß-5", 120, TCountState::Unknown, TMailState::Sent},
    {TFormKind::MS, u"\u212A-6", 120, TCountState::Counted, TMailState::Sent}, // Kelvin sign: folds to "k"
    {TFormKind::MS, u"abr-7", 24, TCountState::Counted, TMailState::Sent},
};

// Keeps the order of the entries, so comparing two of these lists checks the order as well as the
// content.
QStringList samples(const QList<THistoryEntry> &entries)
{
    QStringList names;
    for (const THistoryEntry &entry : entries)
        names << entry.SampleName;
    return names;
}

} // namespace

// The store is filled once in initTestCase and then only read, so the tests can share it and run
// in any order.
class TestHistoryListing : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Declared after dir_ and therefore destroyed before it: the store is gone by the time its
    // folder is deleted.
    std::unique_ptr<THistoryStore> store_;
    QDateTime oldest_;

    // Every page of the listing, `size` forms each.
    QList<THistoryEntry> allPages(const THistoryListing &listing, int size)
    {
        QList<THistoryEntry> entries;
        // No cursor yet, which asks Page for the start of the list. Afterwards it holds the place
        // where the page before ended.
        std::optional<THistoryCursor> after;
        for (;;) {
            THistoryCursor last;
            const QList<THistoryEntry> page = store_->Page(listing, after, size, &last);
            entries += page;
            // A page that is not full is the last one. Four matches in pages of 2 come as 2, 2 and
            // an empty page; the return comes before the cursor of such a last page would be used.
            if (page.size() < size)
                return entries;
            after = last;
        }
    }

private slots:
    void initTestCase()
    {
        store_ = std::make_unique<THistoryStore>(dir_.filePath(QStringLiteral("History")));
        // Taken once for the whole loop. A new time for each form would set the two forms of 120
        // hours ago some milliseconds apart, and the tie would be lost.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const Form &form : Forms) {
            THistoryEntry e;
            e.Kind = form.kind;
            e.SampleName = QString::fromUtf16(form.sample);
            e.FileStem = QStringLiteral("ABC_0101_") + e.SampleName;
            e.IssuedAt = now.addSecs(-3600 * form.hoursAgo);
            e.NameID = QStringLiteral("QRS");
            e.Internal = true;
            e.Count = form.count;
            e.Mail = form.mail;
            store_->Add(e, QByteArray("%PDF-1.4\n%%EOF\n"));
            if (form.hoursAgo == 24 * 400)
                oldest_ = e.IssuedAt;
        }
    }

    void filterFindsWhatTheListShows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QStringList>("found"); // newest first
        // "ABR" can match through the sample name but not through the "ABC_0101_" stem prefix or
        // the name ID "QRS". The expected order follows the ages of 24, 72, 240 and 9600 hours.
        QTest::newRow("case ignored") << "ABR" << "" << "" << QStringList{"abr-7", "ABR-2", "abr-4", "ABR-1"};
        QTest::newRow("oldest form only") << "abr-1" << "" << "" << QStringList{"ABR-1"};
        // Lower-casing leaves the sharp s as one letter, so "zümss" does not occur in "zümß-5".
        QTest::newRow("beyond ASCII, case ignored") << "ZÜMSS" << "" << "" << QStringList{};
        // SQLite's own LIKE and lower() fold only ASCII letters by default, so this row fails if
        // the filter relies on them.
        QTest::newRow("umlaut, other case") << "ZÜM" << "" << "" << QStringList{"Zümß-5"};
        QTest::newRow("Kelvin sign found by k") << "k-6" << "" << "" << QStringList{"\u212A-6"};
        QTest::newRow("local day of issue") << "@oldest" << "" << "" << QStringList{"ABR-1"};
        QTest::newRow("counted column") << "only st" << "" << "" << QStringList{"abr-4"};
        // The word is found in two columns: the first form has an unknown count, the second an
        // unknown mail state.
        QTest::newRow("mail column, mailing shown as unknown") << "unknown" << "" << "" << QStringList{"Zümß-5", "abr-4"};
        QTest::newRow("kind") << "" << "CHN" << "" << QStringList{"ABR-2", "Zümß-5"};
        QTest::newRow("kind and mail") << "" << "MS" << "sent" << QStringList{"abr-7", "\u212A-6", "ABR-1"};
        QTest::newRow("text and kind") << "abr" << "MS" << "" << QStringList{"abr-7", "abr-4", "ABR-1"};
        QTest::newRow("nothing") << "no such form" << "" << "" << QStringList{};
    }

    // Every page of 2 and one page of all give the forms that match as the list shows them.
    void filterFindsWhatTheListShows()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(QString, mail);
        QFETCH(QStringList, found);
        THistoryListing listing;
        // The day is known only at run time and must be the local one: two hours ahead of UTC, a
        // form issued at 23:30 UTC belongs to the next day.
        listing.Text = text == u"@oldest" ? oldest_.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) : text;
        listing.Kind = kind;
        listing.Mail = mail;
        // Pages of 2 make longer results depend on the cursor, while a page of 100 holds the seven
        // forms at once. If only the first comparison fails, look at the cursor rather than the
        // filter.
        QCOMPARE(samples(allPages(listing, 2)), found);
        QCOMPARE(samples(allPages(listing, 100)), found);
        QStringList matching;
        // The same question put to Matches, entry by entry, so that the filter in SQLite and the
        // one in C++ cannot drift apart.
        for (const THistoryEntry &entry : store_->Entries())
            if (listing.Matches(entry))
                matching << entry.SampleName;
        QCOMPARE(matching, found);
    }

    void pagesFollowTheSortOfTheWholeList_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        for (int column = 0; column < HistoryColumnCount; ++column)
            for (const bool ascending : {true, false})
                QTest::addRow("column %d %s", column, ascending ? "ascending" : "descending") << column << ascending;
    }

    // As a stable sort of the whole list (newest first) by the cells' lower-case
    // texts, the issue time by itself: pages of 2 split the ties.
    void pagesFollowTheSortOfTheWholeList()
    {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QList<THistoryEntry> expected = store_->Entries();
        const auto key = [column](const THistoryEntry &entry) {
            return column == int(THistoryColumn::Issued)
                       ? issuedKey(entry)
                       : HistoryCellText(entry, THistoryColumn(column)).toLower();
        };
        // Descending swaps the operands instead of reversing the result, so equal keys stay newest
        // first in both directions. The four forms with the mail state Sent are such a tie, too
        // long to fit in a page of 2 or 3.
        std::stable_sort(expected.begin(), expected.end(), [&](const THistoryEntry &a, const THistoryEntry &b) {
            return ascending ? key(a) < key(b) : key(b) < key(a);
        });
        THistoryListing listing;
        listing.SortColumn = THistoryColumn(column);
        listing.Ascending = ascending;
        QCOMPARE(samples(allPages(listing, 2)), samples(expected));
        QCOMPARE(samples(allPages(listing, 3)), samples(expected));
    }

private:
    // UTC with milliseconds has a fixed width for these dates, so comparing the strings compares
    // the times.
    static QString issuedKey(const THistoryEntry &entry)
    {
        return entry.IssuedAt.toUTC().toString(Qt::ISODateWithMs);
    }
};

QTEST_GUILESS_MAIN(TestHistoryListing)
#include "tst_historylisting.moc"
