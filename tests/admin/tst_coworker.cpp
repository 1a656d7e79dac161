// The new-coworker window with the member editor, on a private copy of the
// test database: the other institutes' members, the surname search, NameID
// generation and checks, and the creation of a member through the editor.
#include "firebirdtestdatabase.h"
#include "messagerecorder.h"
#include "modaldialog.h"
#include "tfrmcoworker.h"
#include "tfrmdbedit.h"
#include "tgrouplookupcombo.h"
#include "tnameid.h"
#include "tquorveldm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTableView>

using namespace Quorvel::Admin;

using TestSupport::Child;
using TestSupport::OnNextModal;
using Quorvel::MessageAnswer;
using Quorvel::Db::TQuorvelDM;
using Quorvel::Admin::TMemberTable;
using Quorvel::Admin::TNameID;

// Drives the real windows against a Firebird database and compares what they show with what the
// tables hold. The windows are wired in a chain: the editor opens the coworker window, which works
// through the database module, while the editor has its own connection to the same database. Tests
// of search and checks show the coworker window directly, and tests of creation go through the
// editor's button, where the window is modal. Messages are answered by a recorder, whose lines
// read "caption:text".
class TestCoworker : public QObject
{
    Q_OBJECT

    std::unique_ptr<FirebirdTestDatabase> db_;
    std::unique_ptr<TQuorvelDM> dm_;
    std::unique_ptr<TfrmDBEdit> editor_;
    std::unique_ptr<TfrmCoworker> coworker_;
    TestSupport::MessageRecorder recorder_;

    // Reads one column of the list in the order shown. The column is found by its title, so the
    // tests do not depend on its position. An unknown title gives column -1, whose cells read as
    // empty strings, one for each row.
    QStringList listed(const char *title = "NameID")
    {
        auto *list = Child<QTableView>(coworker_.get(), "dbList");
        const int column = [&] {
            for (int c = 0; c < list->model()->columnCount(); ++c)
                if (list->model()->headerData(c, Qt::Horizontal).toString() == QString::fromLatin1(title))
                    return c;
            return -1;
        }();
        QStringList values;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            values << list->model()->index(row, column).data().toString();
        return values;
    }

    QLineEdit *edit(const char *name) { return Child<QLineEdit>(coworker_.get(), name); }
    QPushButton *button(const char *name) { return Child<QPushButton>(coworker_.get(), name); }

    // Server and path are set before show(), so that they are there when the window opens. show()
    // returns at once, which lets a test go on typing.
    void openCoworker()
    {
        coworker_->ServerName = db_->Server();
        coworker_->DatabaseName = db_->Path();
        coworker_->show();
    }

    // Uses up a NameID with a record in another group. It is locked by default, which keeps it out
    // of the opening list while its NameID still counts as taken. The surname Taken matches none
    // of the searches made here.
    void occupy(const QString &nameID, int locked = 1)
    {
        db_->Exec(QStringLiteral("INSERT INTO \"ACTUALMEMBERS\" (\"GROUP\", \"KURZ\", \"NAME\", \"SURNAME\", \"LOCKED\") "
                                 "VALUES ('KAT', :k, 'Taken', 'Taken', :l)"),
                  {{QStringLiteral("k"), nameID}, {QStringLiteral("l"), locked}});
    }

    // The condition becomes part of the SQL text as it is, so column names need their quotes.
    // Values can be bound through the parameters instead.
    int count(const QString &where, const QVariantMap &parameters = {})
    {
        return db_->Scalar(QStringLiteral("SELECT COUNT(*) FROM \"ACTUALMEMBERS\" WHERE ") + where, parameters).toInt();
    }

    // Fills the window as an administrator would and presses "Create New
    // Coworker in Database".
    static void fillAndCreate(QDialog *d, const QString &nameID)
    {
        // The blanks after Anna and before O'Neill are typed on purpose: the record is later
        // expected under the surname without them.
        QTest::keyClicks(Child<QLineEdit>(d, "edVorname"), QStringLiteral("Anna "));
        QTest::keyClicks(Child<QLineEdit>(d, "edNachname"), QStringLiteral(" O'Neill"));
        QTest::keyClicks(Child<QLineEdit>(d, "edEMail"), QStringLiteral("a.oneill@ict.example"));
        QTest::keyClicks(Child<QLineEdit>(d, "edPhone"), QStringLiteral("5599"));
        Child<TGroupLookupCombo>(d, "cbGroupSelect")->SetCurrentGroup(QStringLiteral("KAT"));
        // An empty nameID asks the window to generate one from the names just typed, so the names
        // have to be filled in first. Any other value goes into the field unchecked, and the check
        // is left to the create button.
        if (nameID.isEmpty())
            Child<QPushButton>(d, "btnFindNameID")->click();
        else
            Child<QLineEdit>(d, "edTestNameID")->setText(nameID);
        Child<QPushButton>(d, "btnNeu")->click();
    }

private slots:

    void init()
    {
        db_ = std::make_unique<FirebirdTestDatabase>();
        if (!db_->Problem().isEmpty())
            QFAIL(qPrintable(db_->Problem()));
        // The recorder lives as long as the test object. Without this reset, a Cancel answer or a
        // callback set by one test would carry over into the next.
        recorder_.requests.clear();
        recorder_.onMessage = nullptr;
        recorder_.answer = MessageAnswer::Ok;
        // Built from the bottom up: the module must be connected before the coworker window uses
        // it, and the coworker window must exist before the editor is given a pointer to it.
        dm_ = std::make_unique<TQuorvelDM>(db_->Settings());
        QVERIFY(dm_->ConnectInstitute());
        coworker_ = std::make_unique<TfrmCoworker>();
        coworker_->SetDatabaseModule(dm_.get());
        editor_ = std::make_unique<TfrmDBEdit>();
        editor_->SetCoworkerDialog(coworker_.get());
        editor_->OpenEditorConnection(db_->Server(), db_->Path());
    }

    void cleanup()
    {
        coworker_->hide();
        editor_->hide();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // Users go before what they use: the editor points to the coworker window, and that window
        // to the module. The database goes last, when no connection needs it any more. The order
        // in which the members are declared would destroy the coworker window before the editor.
        editor_.reset();
        coworker_.reset();
        dm_.reset();
        db_.reset();
    }

    void opensOnTheOtherInstitutes()
    {
        openCoworker();
        QCOMPARE(coworker_->windowTitle(), QStringLiteral("Corworker"));
        // active groups outside the institute, by name
        QCOMPARE(Child<TGroupLookupCombo>(coworker_.get(), "cbGroupSelect")->Codes(), (QStringList{"KAT", "POL"}));
        // No group is preselected, so the administrator has to choose one before a member can be
        // created.
        QCOMPARE(Child<TGroupLookupCombo>(coworker_.get(), "cbGroupSelect")->currentIndex(), -1);
        // their unlocked members, those who left included, by surname
        QCOMPARE(listed(), (QStringList{"BAU", "ENG", "CZE"}));
        QStringList titles;
        auto *list = Child<QTableView>(coworker_.get(), "dbList");
        for (int c = 0; c < list->model()->columnCount(); ++c)
            titles << list->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Group", "NameID", "Firstname", "Lastname", "LastSend", "Exit Date", "Phone", "EMail"}));
        QCOMPARE(recorder_.Lines(), QStringList());
    }

    void surnameSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // A search reaches further than the opening list: KBE, MUE and TWA are not shown when the
        // window opens but are found here.
        QTest::newRow("any case, group, exit") << "eR" << QStringList{"BAU", "KBE", "MUE", "TWA", "CZE"};
        QTest::newRow("locked members too") << "lor" << QStringList{"LOR"};
        QTest::newRow("apostrophe") << "o'br" << QStringList{"SOB"};
        QTest::newRow("umlaut, blanks") << "  mü " << QStringList{"MUE"};
        // In SQL LIKE, % stands for any text and _ for any one character. Unless the typed text is
        // escaped, % would list everybody instead of nobody.
        QTest::newRow("percent is a letter") << "%" << QStringList();
        QTest::newRow("underscore is a letter") << "B_" << QStringList();
    }

    void surnameSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        openCoworker();
        TestSupport::TypeText(edit("edNachname"), typed);
        QCOMPARE(listed(), found);
        QCOMPARE(recorder_.Lines(), QStringList());
    }

    void generation_data()
    {
        QTest::addColumn<int>("taken"); // how many of the candidates are used already
        QTest::addColumn<QString>("proposed");
        QTest::newRow("first candidate") << 0 << "9EO";
        // With one candidate taken, 9EO is gone and 9OL follows. With two, digit 9 is used up and
        // 8EO is next.
        QTest::newRow("surname letters next") << 1 << "9OL";
        QTest::newRow("next digit") << 2 << "8EO";
        QTest::newRow("all eighteen taken") << 18 << "---";
    }

    void generation()
    {
        QFETCH(int, taken);
        QFETCH(QString, proposed);
        const QStringList candidates = TNameID::Candidates(QStringLiteral("Eva"), QStringLiteral("Ölberg"));
        // Every second NameID is stored in lower case, so with two taken the table holds 9EO and
        // 9ol. A comparison that respects case would wrongly offer 9OL. The records are locked,
        // and locked members block a NameID too.
        for (int i = 0; i < taken; ++i)
            occupy(i % 2 ? candidates.at(i).toLower() : candidates.at(i)); // letter case does not matter
        openCoworker();
        QTest::keyClicks(edit("edVorname"), QStringLiteral("Eva"));
        TestSupport::TypeText(edit("edNachname"), QStringLiteral("Ölberg"));
        button("btnFindNameID")->click();
        QCOMPARE(edit("edTestNameID")->text(), proposed);
        // The list must be painting again once the button has done its work, or it would stay
        // frozen on old content.
        QVERIFY(Child<QTableView>(coworker_.get(), "dbList")->updatesEnabled());
        // the search ran for the surname: nobody is called Ölberg
        QCOMPARE(listed("Lastname"), QStringList());
        // No message appears even when all eighteen are taken. The --- in the field is the only
        // sign.
        QCOMPARE(recorder_.Lines(), QStringList());
    }

    void check_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("umlaut") << "1öz" << "Error:Name ID must not contain umlauts!";
        // The button applies the looser format rule, which lets a leading 0 pass, unlike
        // EditorAccepts().
        QTest::newRow("zero first") << "0ab" << "Information:Name ID is available!";
        QTest::newRow("two characters") << "1A" << "Error:Name ID must have exactly 3 characters!";
        QTest::newRow("locked member's") << "7lk" << "Error:Name ID is not available!";
    }

    void check()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // Only the last row depends on this record. It is locked and stored in upper case, while
        // the row types 7lk.
        occupy(QStringLiteral("7LK"));
        openCoworker();
        TestSupport::TypeText(edit("edTestNameID"), typed);
        // The field turns typing into capitals at once, ö included. The umlaut is therefore still
        // there to be reported, not folded away.
        QCOMPARE(edit("edTestNameID")->text(), typed.toUpper());
        button("btnCheckNameID")->click();
        QCOMPARE(recorder_.Lines(), QStringList{message});
    }

    void createdMemberAppearsInTheEditor()
    {
        editor_->show();
        const int before = editor_->Members().rowCount();
        // Must be set up before the click, because the click does not return until the modal
        // window has closed. The lambda captures nothing, which works because fillAndCreate() is
        // static.
        OnNextModal([](QDialog *d) { fillAndCreate(d, QString()); });
        Child<QToolButton>(editor_.get(), "btnNewCoworker")->click();
        QCOMPARE(recorder_.Lines(), QStringList{"Confirm:You will not be able to delete the new entry! - Continue?"});
        QVERIFY(!coworker_->isVisible());

        TMemberTable &members = editor_->Members();
        // The editor has to show the new member without being reopened. It is expected as the last
        // row, and the grid must have moved to it.
        QCOMPARE(members.rowCount(), before + 1);
        const int row = members.rowCount() - 1;
        // The first candidate for Anna O'Neill: digit 9, then A and O. Nobody in the test data has
        // it, so the generator stops there.
        QCOMPARE(members.Text(row, QStringLiteral("KURZ")), QStringLiteral("9AO"));
        QCOMPARE(members.Text(row, QStringLiteral("SURNAME")), QStringLiteral("O'Neill"));
        QCOMPARE(editor_->Grid()->currentIndex().row(), row);

        const QVariantMap id{{QStringLiteral("k"), QStringLiteral("9AO")}};
        const QString year = QString::number(QDate::currentDate().year());
        // The number follows from the records in the test database, so it may have to change along
        // with them.
        QCOMPARE(db_->Scalar(QStringLiteral("SELECT \"ID\" FROM \"ACTUALMEMBERS\" WHERE \"KURZ\" = :k"), id).toInt(), 15);
        // One count covers the whole record: a single wrong column turns it into 0. Text fields
        // left blank must hold an empty string, as NULL would not equal '', whereas the exit date
        // must be NULL. AKTUAL and MSDATE start at the current year followed by four zeros, such
        // as 20250000 for 2025.
        QCOMPARE(count(QStringLiteral("\"KURZ\" = :k AND \"NAME\" = 'Anna' AND \"SURNAME\" = 'O''Neill' AND \"GROUP\" = 'KAT' "
                                      "AND \"EMAIL\" = 'a.oneill@ict.example' AND \"PHONE\" = '5599' AND \"TITLE\" = '' "
                                      "AND \"BIRTHNAME\" = '' AND \"REMARK\" = '' AND \"LOCKED\" = 0 AND \"PERMANENT\" = 0 "
                                      "AND \"OLDVALUE\" = 0 AND \"EXITDATE\" IS NULL AND CAST(\"ENTRYDATE\" AS DATE) = CURRENT_DATE "
                                      "AND \"AKTUAL\" = :start AND \"MSDATE\" = :start"),
                       {{QStringLiteral("k"), QStringLiteral("9AO")}, {QStringLiteral("start"), year + QStringLiteral("0000")}}),
                 1);
        // the database module is ready for the main window again
        QVERIFY(dm_->Connected());
        QVERIFY(!dm_->IsNameIDFree(QStringLiteral("9AO")));
    }

    void cancelAtTheQuestionAddsNothing()
    {
        editor_->show();
        const int before = editor_->Members().rowCount();
        recorder_.answer = MessageAnswer::Cancel;
        OnNextModal([](QDialog *d) { fillAndCreate(d, QStringLiteral("5AN")); });
        Child<QToolButton>(editor_.get(), "btnNewCoworker")->click();
        QCOMPARE(recorder_.Lines(), QStringList{"Confirm:You will not be able to delete the new entry! - Continue?"});
        // Both sides are checked: the rows the editor holds and the table itself, since the editor
        // could be showing an old state.
        QCOMPARE(editor_->Members().rowCount(), before);
        QCOMPARE(count(QStringLiteral("\"KURZ\" = '5AN'")), 0);
    }

    void nameIDTakenBetweenCheckAndCreate()
    {
        editor_->show();
        const int before = editor_->Members().rowCount();
        // Another administrator takes the NameID while the question is up.
        recorder_.onMessage = [this](const Quorvel::MessageRequest &r) {
            // The callback runs for the error message as well. Without this condition it would try
            // to insert the same NameID a second time.
            if (r.caption == u"Confirm")
                occupy(QStringLiteral("5an"), 0);
        };
        OnNextModal([](QDialog *d) { fillAndCreate(d, QStringLiteral("5AN")); });
        Child<QToolButton>(editor_.get(), "btnNewCoworker")->click();
        QCOMPARE(recorder_.Lines(), (QStringList{"Confirm:You will not be able to delete the new entry! - Continue?",
                                                  "Error:Name ID is not available!"}));
        QCOMPARE(editor_->Members().rowCount(), before);
        // The one record is the other administrator's. NameIDs are thus checked again after the
        // question is answered, and 5an counts as equal to 5AN.
        QCOMPARE(count(QStringLiteral("UPPER(\"KURZ\") = '5AN'")), 1);
    }

    void creationNeedsGroupAndAValidNameID()
    {
        // Three attempts, each stopped by a different rule: first no group, with a NameID that is
        // valid and still free, then a group but the text for no free NameID, then a good NameID
        // that has just been taken.
        openCoworker();
        QTest::keyClicks(edit("edNachname"), QStringLiteral("Neumann"));
        edit("edTestNameID")->setText(QStringLiteral("4NE"));
        button("btnNeu")->click();
        Child<TGroupLookupCombo>(coworker_.get(), "cbGroupSelect")->SetCurrentGroup(QStringLiteral("POL"));
        edit("edTestNameID")->setText(QString::fromLatin1(TNameID::NoneFree));
        button("btnNeu")->click();
        occupy(QStringLiteral("4NE"));
        edit("edTestNameID")->setText(QStringLiteral("4NE"));
        button("btnNeu")->click();
        // No question is among the messages, so the checks come before it. The window stays open
        // after a refusal, which leaves the entries there to be corrected.
        QCOMPARE(recorder_.Lines(), (QStringList{"Error:Group must be selected!", "Error:Name ID must start with number!",
                                                  "Error:Name ID is not available!"}));
        QVERIFY(coworker_->isVisible());
        QCOMPARE(count(QStringLiteral("\"SURNAME\" = 'Neumann'")), 0);
    }
};

// Unlike the guiless tests, this one creates widgets and therefore needs a full QApplication.
QTEST_MAIN(TestCoworker)
#include "tst_coworker.moc"
