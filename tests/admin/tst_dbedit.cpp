// The member editor on a private copy of the test database: list, group
// filter, sorting by the column titles, the group and NameID editors, the
// stale-entry rule on every post, and what a failing post keeps.
#include "firebirdtestdatabase.h"
#include "messagerecorder.h"
#include "modaldialog.h"
#include "tfrmdbedit.h"
#include "tgrouplookupcombo.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

using namespace Quorvel::Admin;

using TestSupport::Child;
using Quorvel::Admin::TMemberTable;

// Drives one editor window in process and compares three things: what its table model holds, what
// its widgets show, and what SQL reads back from the member table. init() gives each test a new
// database and a new editor connected to it, and cleanup() takes both down in reverse order. Tests
// change rows through db_ before they show the window, then act by clicks, keys or SetField().
// Afterwards column() tells the state of the model and stored() that of the database, so an edit
// that is still pending can be told from one that was posted.
class TestDBEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<FirebirdTestDatabase> db_;
    // Declared after db_ and therefore destroyed before it, the same order that cleanup() uses.
    std::unique_ptr<TfrmDBEdit> editor_;
    // One recorder serves the whole class, so init() has to empty it; otherwise the message counts
    // and positions that the tests compare would include those of earlier tests.
    TestSupport::MessageRecorder recorder_;

    // Dereferences editor_, so it may be called only once init() has built the window and before
    // cleanup() resets it.
    TMemberTable &members() { return editor_->Members(); }
    QTableView *grid() { return editor_->Grid(); }
    static int col(const char *field) { return TMemberTable::ColumnOf(QString::fromLatin1(field)); }

    // Reads the model from top to bottom, so the list carries the current filter and sort order.
    // One comparison therefore checks both which rows are present and how they are ordered.
    QStringList column(const char *field)
    {
        QStringList values;
        for (int row = 0; row < members().rowCount(); ++row)
            values << members().Text(row, QString::fromLatin1(field));
        return values;
    }

    // Gives -1 if no row has this NameID. The number holds only for the present sort and filter
    // and must be looked up again after either changes.
    int rowOf(const QString &nameID) { return int(column("KURZ").indexOf(nameID)); }

    // The grid's open cell editor (a closed one may wait for its deletion).
    template <class T>
    T *cellEditor()
    {
        // Item views create their cell editors below the viewport, and the search is recursive, so
        // it also finds editors that are already closed but not yet deleted. Visibility picks out
        // the one in use.
        for (T *editor : grid()->viewport()->findChildren<T *>())
            if (editor->isVisible())
                return editor;
        // Null means that no editor of this type is open; callers check for it before they send
        // keys.
        return nullptr;
    }

    // Reads through db_ and not through the editor's model, so a value that is only being edited
    // in the grid does not appear here. The field name goes into the SQL text because an
    // identifier cannot be a bound parameter; the NameID is bound.
    QVariant stored(const char *field, const QString &nameID)
    {
        return db_->Scalar(QStringLiteral("SELECT \"%1\" FROM \"ACTUALMEMBERS\" WHERE \"KURZ\" = :k").arg(QLatin1String(field)),
                           {{QStringLiteral("k"), nameID}});
    }

    // Sorts the way a user does, with a mouse click on the title. The point is the middle of the
    // section, since a press near its border would start a resize: a section at 100 that is 80
    // wide is clicked at x = 140.
    void clickTitle(int column)
    {
        QHeaderView *header = grid()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Builds the expected order with QString's own comparison, which goes by character code and
    // not by locale. Descending is the exact reverse of ascending.
    static QStringList sorted(QStringList values, bool descending)
    {
        std::sort(values.begin(), values.end());
        if (descending)
            std::reverse(values.begin(), values.end());
        return values;
    }

    // The twelve surnames that an unfiltered window lists, in ascending order. The size of the
    // list also serves as the expected number of ID codes.
    const QStringList unlockedBySurname{"Bauer",   "Becker", "Brandt", "Engel",   "Hartmann", "Hofmann",
                                        "Kowalczyk", "Müller", "Nowak", "O'Brien", "Walther", "Zeller"};

private slots:

    void init()
    {
        db_ = std::make_unique<FirebirdTestDatabase>();
        // QFAIL returns from init(), and QtTest then skips the test function, so no test runs with
        // a null editor_.
        if (!db_->Problem().isEmpty())
            QFAIL(qPrintable(db_->Problem()));
        recorder_.requests.clear();
        recorder_.onMessage = nullptr;
        editor_ = std::make_unique<TfrmDBEdit>();
        editor_->OpenEditorConnection(db_->Server(), db_->Path());
    }

    void cleanup()
    {
        // Cancel() drops an edit that a test left pending. The window is hidden and not closed,
        // because close() would try to post such an edit and keep the window open if the server
        // refused it.
        if (editor_) {
            editor_->Members().Cancel();
            editor_->hide();
        }
        // The editor goes first, as it is connected to the database that db_ stands for.
        editor_.reset();
        db_.reset();
    }

    void opensWithUnlockedMembersBySurname()
    {
        editor_->show();
        QCOMPARE(editor_->windowTitle(), QStringLiteral("Edit MS-User List"));
        QCOMPARE(column("SURNAME"), unlockedBySurname);
        QCOMPARE(grid()->horizontalHeader()->sortIndicatorSection(), col("SURNAME"));
        QCOMPARE(grid()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        QStringList titles;
        for (int c = 0; c < members().columnCount(); ++c)
            titles << members().headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"ID Code", "Group", "Title", "Given Name", "Surname", "E-Mail", "Phone", "Last Date"}));
        // The ID Code cell cannot be edited in the grid; a new NameID goes through
        // JvDBMaskEdit1AcceptNewValue(), which nameIDEditorWantsOneToNine() covers.
        QVERIFY(!(members().flags(members().index(0, col("KURZ"))) & Qt::ItemIsEditable));
        // active groups by name; the ID codes of the list
        QCOMPARE(Child<TGroupLookupCombo>(editor_.get(), "cbGroupSelect")->Codes(),
                 (QStringList{"ANA", "BEC", "KAT", "HOF", "POL", "WAL"}));
        QCOMPARE(Child<QComboBox>(editor_.get(), "cbIDCode")->count(), unlockedBySurname.size());
        QCOMPARE(recorder_.Lines(), QStringList());
    }

    void countersAndValidityDateAfterACount()
    {
        // The row is dated today and starts at 41, so a single BumpCHNCount() below must show 42,
        // while the old value 977 has to come through unchanged.
        db_->Exec(QStringLiteral("UPDATE \"SYSVAR\" SET \"VALUE\" = '41', \"OLDVALUE\" = '977', \"DATEVALUE\" = CURRENT_DATE "
                                 "WHERE \"VARIABLE\" = 'CHN_Count'"));
        db_->Exec(QStringLiteral("UPDATE \"SYSVAR\" SET \"DATEVALUE\" = DATE '2024-02-29' WHERE \"VARIABLE\" = 'LastValidCheck'"));
        // Counting goes through the read-only account; showing the editor reads the counts again.
        editor_->Data().BumpCHNCount(QStringLiteral("form-1"));
        editor_->show();
        QCOMPARE(column("SURNAME"), unlockedBySurname);
        auto *counters = Child<QTableWidget>(editor_.get(), "tblCounters");
        // Row 1 holds CHN_Count, with the name, value, date and old value in columns 0 to 3.
        QCOMPARE(counters->item(1, 0)->text(), QStringLiteral("CHN_Count"));
        QCOMPARE(counters->item(1, 1)->text(), QStringLiteral("42"));
        QCOMPARE(counters->item(1, 2)->text(), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(counters->item(1, 3)->text(), QStringLiteral("977"));
        QCOMPARE(Child<QLabel>(editor_.get(), "lblValidity")->text(), QStringLiteral("Last validity check: 2024-02-29"));
    }

    void groupFilterSortsAndAllGroupsClears()
    {
        editor_->show();
        auto *selector = Child<TGroupLookupCombo>(editor_.get(), "cbGroupSelect");
        selector->SetCurrentGroup(QStringLiteral("HOF"));
        QCOMPARE(column("SURNAME"), (QStringList{"Hofmann", "Nowak", "O'Brien"}));
        // sorted by e-mail within the group (a missing e-mail first)
        clickTitle(col("EMAIL"));
        // The same three HOF members as above: the empty e-mail is that of Nowak, the only one of
        // them without an address in this list.
        QCOMPARE(column("EMAIL"), (QStringList{"", "f.hofmann@zal.example", "s.obrien@zal.example"}));
        QCOMPARE(editor_->SortField(), QStringLiteral("EMAIL"));
        // another group keeps the sort
        selector->SetCurrentGroup(QStringLiteral("WAL"));
        QCOMPARE(column("EMAIL"), (QStringList{"h.hartmann@zal.example", "t.walther@zal.example"}));
        Child<QPushButton>(editor_.get(), "btnAllGroups")->click();
        // The button lifts the filter and also brings the order back from e-mail to surname; with
        // the sort kept, the same twelve names would come in another order.
        QCOMPARE(column("SURNAME"), unlockedBySurname);
        // The selector has to end up with no choice at all, so both its code and its index are
        // checked.
        QCOMPARE(selector->CurrentGroup(), QString());
        QCOMPARE(selector->currentIndex(), -1);
    }

    void sameTitleTwiceTurnsTheOrder()
    {
        editor_->show();
        // Taken before the first click, so the expected lists rest on the unsorted content and a
        // row lost or doubled by sorting would be noticed.
        const QStringList names = column("NAME");
        clickTitle(col("NAME"));
        QCOMPARE(column("NAME"), sorted(names, false));
        QCOMPARE(grid()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        clickTitle(col("NAME"));
        QCOMPARE(column("NAME"), sorted(names, true));
        QCOMPARE(grid()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        // The third click returns to ascending: the order alternates and does not stay descending.
        clickTitle(col("NAME"));
        QCOMPARE(column("NAME"), sorted(names, false));
        // another title starts ascending
        clickTitle(col("PHONE"));
        // The column is compared with its own sorted copy, so this checks the order only, not
        // which rows are there.
        QCOMPARE(column("PHONE"), sorted(column("PHONE"), false));
        QCOMPARE(grid()->horizontalHeader()->sortIndicatorSection(), col("PHONE"));
        QVERIFY(grid()->isEnabled());
    }

    void staleEntryRuleOnPost_data()
    {
        QTest::addColumn<QString>("msDate");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("oldValue");
        // The limit is inclusive: 2021-03-05 seen from 2024-03-05 is exactly three years and gives
        // 1, while one day earlier, in the next row, it gives 0.
        QTest::newRow("three years to the day") << "20210305" << "a@b.example" << QDate(2024, 3, 5) << 1;
        QTest::newRow("a day less") << "20210305" << "a@b.example" << QDate(2024, 3, 4) << 0;
        // An empty last date or an empty e-mail is enough by itself. In the row after this one the
        // last date is only three days old, and the missing e-mail still gives 1.
        QTest::newRow("no last date") << "" << "a@b.example" << QDate(2024, 3, 4) << 1;
        QTest::newRow("no e-mail") << "20240301" << "" << QDate(2024, 3, 4) << 1;
    }

    void staleEntryRuleOnPost()
    {
        QFETCH(QString, msDate);
        QFETCH(QString, email);
        QFETCH(QDate, today);
        QFETCH(int, oldValue);
        // The date is captured by value because the editor keeps the clock until cleanup(), after
        // this function's locals are gone.
        editor_->Data().SetClock([today] { return today; });
        // Stores the opposite of the expected flag first, for example 0 where 1 is expected. The
        // check at the end can then pass only if the post itself wrote OLDVALUE.
        db_->Exec(QStringLiteral("UPDATE \"ACTUALMEMBERS\" SET \"OLDVALUE\" = :v WHERE \"KURZ\" = 'ABR'"),
                  {{QStringLiteral("v"), 1 - oldValue}});
        editor_->show();
        const int row = rowOf(QStringLiteral("ABR"));
        // Both fields are set in one pending edit, and PostPending() writes them together, so the
        // rule sees the new date along with the new e-mail.
        QVERIFY(members().SetField(row, QStringLiteral("MSDATE"), msDate));
        QVERIFY(members().SetField(row, QStringLiteral("EMAIL"), email));
        QVERIFY(editor_->PostPending());
        QCOMPARE(stored("OLDVALUE", QStringLiteral("ABR")).toInt(), oldValue);
        QCOMPARE(stored("MSDATE", QStringLiteral("ABR")).toString(), msDate);
        QVERIFY(!members().IsEditing());
    }

    void typedValueIsPostedByEnter()
    {
        // Fixes today one day past three years after the date typed below, which is why the post
        // has to set OLDVALUE to 1.
        editor_->Data().SetClock([] { return QDate(2024, 3, 5); });
        editor_->show();
        const QModelIndex cell = members().index(rowOf(QStringLiteral("KBE")), col("MSDATE"));
        grid()->setCurrentIndex(cell);
        grid()->edit(cell);
        auto *line = cellEditor<QLineEdit>();
        QVERIFY(line);
        // Selecting everything makes the first key replace the old value instead of adding to it.
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("2021x0304")); // the letter is refused
        QCOMPARE(line->text(), QStringLiteral("20210304"));
        QTest::keyClick(line, Qt::Key_Return);
        // Polls because Qt's item delegate commits on Return through a queued call, so the value
        // may reach the database only after the event loop has run.
        QTRY_COMPARE(stored("MSDATE", QStringLiteral("KBE")).toString(), QStringLiteral("20210304"));
        QVERIFY(!members().IsEditing());
        QCOMPARE(stored("OLDVALUE", QStringLiteral("KBE")).toInt(), 1);

        // The navigator's post takes what the open cell editor holds.
        const QModelIndex phone = members().index(rowOf(QStringLiteral("KBE")), col("PHONE"));
        grid()->setCurrentIndex(phone);
        grid()->edit(phone);
        line = cellEditor<QLineEdit>();
        QVERIFY(line);
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("4102"));
        // A click() from code does not move the focus, so nothing else closes the cell editor
        // beforehand: the post itself has to fetch the typed 4102.
        Child<QToolButton>(editor_.get(), "nbPost")->click();
        QCOMPARE(stored("PHONE", QStringLiteral("KBE")).toString(), QStringLiteral("4102"));
        QCOMPARE(recorder_.Lines(), QStringList());
    }

    // A stored value beyond the column's typing limit is shown whole in its
    // cell editor, takes no more typing, and is left as it was.
    void storedValueBeyondTheLimitStaysWhole()
    {
        // Ten characters, against the eight of a date such as 20210304, written by SQL because the
        // cell editor would not accept them.
        db_->Exec(QStringLiteral("UPDATE \"ACTUALMEMBERS\" SET \"MSDATE\" = '2019-05-03' WHERE \"KURZ\" = 'KBE'"));
        editor_->show();
        const QModelIndex cell = members().index(rowOf(QStringLiteral("KBE")), col("MSDATE"));
        grid()->setCurrentIndex(cell);
        grid()->edit(cell);
        auto *line = cellEditor<QLineEdit>();
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("2019-05-03"));
        // Puts the cursor at the end without a selection. With the text selected, the 7 would
        // replace it and the test would no longer show that further typing is refused.
        line->end(false);
        QTest::keyClicks(line, QStringLiteral("7"));
        QCOMPARE(line->text(), QStringLiteral("2019-05-03"));
        QTest::keyClick(line, Qt::Key_Return);
        // Return on an unchanged text must not leave the row in editing.
        QVERIFY(!members().IsEditing());
        QCOMPARE(members().Text(rowOf(QStringLiteral("KBE")), QStringLiteral("MSDATE")), QStringLiteral("2019-05-03"));
        QCOMPARE(stored("MSDATE", QStringLiteral("KBE")).toString(), QStringLiteral("2019-05-03"));
        QCOMPARE(recorder_.Lines(), QStringList());
    }

    // One edit of ABR's group is refused three times, on Return, on leaving the row and on closing
    // the window, with one message each. Only a valid code at the end lets it through.
    void groupEditorListsAllGroupsAndTheServerRefusalKeepsEdits()
    {
        // A group code longer than a member's group column can hold.
        db_->Exec(QStringLiteral("INSERT INTO \"GROUPS\" (\"GROUP\", \"FULLTEXT\", \"INST\", \"ACTIVE\") "
                                 "VALUES ('LONGCODE', 'Code too long', 'ZAL', 1)"));
        editor_->show();
        // A posted row is committed at once.
        const int becker = rowOf(QStringLiteral("KBE"));
        // The edited row must be the current one first, so that moving to ABR's row counts as
        // leaving it and posts the phone number without any explicit call.
        grid()->setCurrentIndex(members().index(becker, col("PHONE")));
        QVERIFY(members().SetField(becker, QStringLiteral("PHONE"), QStringLiteral("4999")));
        grid()->setCurrentIndex(members().index(rowOf(QStringLiteral("ABR")), col("GROUP")));
        QVERIFY(!members().IsEditing());
        QCOMPARE(stored("PHONE", QStringLiteral("KBE")).toString(), QStringLiteral("4999"));

        const QModelIndex groupCell = grid()->currentIndex();
        grid()->edit(groupCell);
        auto *combo = cellEditor<QComboBox>();
        QVERIFY(combo);
        QCOMPARE(combo->objectName(), QStringLiteral("JvDBComboBox1"));
        QVERIFY(combo);
        QStringList offered;
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        // every group by code, the inactive ones too
        QCOMPARE(offered, (QStringList{"ANA", "BEC", "HOF", "KAT", "LONGCODE", "OLD", "PHO", "POL", "WAL"}));
        combo->setCurrentIndex(int(offered.indexOf(QStringLiteral("LONGCODE"))));
        QTest::keyClick(combo, Qt::Key_Return);
        // the server refuses the post: its message, the row keeps its edit
        QTRY_COMPARE(recorder_.requests.size(), 1);
        QTest::qWait(20);
        QCOMPARE(recorder_.requests.size(), 1);
        QVERIFY2(recorder_.Lines().first().startsWith(u"Quorvel:")
                     && recorder_.Lines().first().contains(u"truncation", Qt::CaseInsensitive),
                 qPrintable(recorder_.Lines().first()));
        QVERIFY(members().IsEditing());
        // The two sides differ here on purpose: the model still holds LONGCODE while the database
        // keeps BEC.
        QCOMPARE(members().Text(members().EditingRow(), QStringLiteral("GROUP")), QStringLiteral("LONGCODE"));
        QCOMPARE(stored("GROUP", QStringLiteral("ABR")).toString(), QStringLiteral("BEC"));
        QCOMPARE(stored("PHONE", QStringLiteral("KBE")).toString(), QStringLiteral("4999"));
        // leaving the group editor lists all groups by name in the selector too
        QCOMPARE(Child<TGroupLookupCombo>(editor_.get(), "cbGroupSelect")->Codes(),
                 (QStringList{"ANA", "BEC", "LONGCODE", "KAT", "HOF", "PHO", "POL", "OLD", "WAL"}));

        // Leaving the row or closing the window does not drop the edit.
        grid()->setCurrentIndex(members().index(0, 0));
        // The current row jumps back to the one being edited, possibly only after events have run,
        // hence the polling.
        QTRY_COMPARE(grid()->currentIndex().row(), members().EditingRow());
        QTest::qWait(20);
        QCOMPARE(recorder_.requests.size(), 2);
        // Closing tries the post again. The refusal adds the third message and keeps the window
        // open.
        editor_->close();
        QVERIFY(editor_->isVisible());
        QVERIFY2(recorder_.requests.size() == 3, qPrintable(recorder_.Lines().join(u'|')));
        QCOMPARE(recorder_.Lines().at(1), recorder_.Lines().at(0));
        // a code from the list posts
        QVERIFY(members().SetField(members().EditingRow(), QStringLiteral("GROUP"), QStringLiteral("OLD")));
        editor_->close();
        QVERIFY(!editor_->isVisible());
        QCOMPARE(stored("GROUP", QStringLiteral("ABR")).toString(), QStringLiteral("OLD"));
    }

    void nameIDEditorWantsOneToNine()
    {
        editor_->show();
        grid()->setCurrentIndex(members().index(rowOf(QStringLiteral("NOW")), col("KURZ")));
        // The leading 0 is what gets refused. The row can still be found under NOW afterwards,
        // which shows that nothing was written.
        QVERIFY(!editor_->JvDBMaskEdit1AcceptNewValue(QStringLiteral("0NW")));
        QCOMPARE(recorder_.Lines(), QStringList{QStringLiteral("Error:NameID must start with 1..9!")});
        QCOMPARE(stored("ID", QStringLiteral("NOW")).toInt(), 6);
        QVERIFY(editor_->JvDBMaskEdit1AcceptNewValue(QStringLiteral("1nw")));
        // Looks the row up by ID because its NameID has just changed; the typed 1nw is stored in
        // capitals.
        QCOMPARE(db_->Scalar(QStringLiteral("SELECT \"KURZ\" FROM \"ACTUALMEMBERS\" WHERE \"ID\" = 6")).toString(),
                 QStringLiteral("1NW"));
    }
};

QTEST_MAIN(TestDBEdit)
#include "tst_dbedit.moc"
