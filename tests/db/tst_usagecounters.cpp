// The yearly usage counters against a real Firebird server: year change, the
// MS day stamp, case-insensitive rows, forms counted once under their key,
// and many client processes counting at once. The counter procedures take
// today from the server, so the rows are set up relative to the server's
// date.
#include "concurrentcounts.h"
#include "databaseerror.h"
#include "firebirdtestdatabase.h"
#include "tdbeditdata.h"

#include <QUuid>
#include <QtTest>

using namespace Quorvel;
using namespace Quorvel::Db;

// Puts counter rows into a test database, counts forms through the editor object or separate
// client processes, and reads the rows back to compare. Qt Test calls initTestCase first, then the
// slots in order of declaration, feeding a test from its _data function where there is one. The
// tests share one database and, for most counts, one editor object, so they set the rows they
// depend on before counting. Expected values rest on the server date fetched at the start. Fresh
// form keys keep the tests apart, because a key that was used before is not counted again.
class TestUsageCounters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void dateNumber_data();
    void dateNumber();
    void todayNumberUsesTheClock();

    void bump_data();
    void bump();
    void lowerCaseVariableIsFound();
    void missingCounterRowIsAnError();
    void formWithoutKeyIsNotCounted();
    void valueThatIsNoNumberRaises();
    void msFormsAreGatedByTheDayStamp();
    void msNeverCountedWithoutStampRow();
    void formCountedAgainUnderItsKeyCountsOnce_data();
    void formCountedAgainUnderItsKeyCountsOnce();
    void bumpUsesTheReadOnlyAccountAndLeavesTheEditorAlone();
    void openEditorConnection();
    void concurrentClientsCountExactly_data();
    void concurrentClientsCountExactly();
    void concurrentRetriesOfOneFormCountOnce();

private:
    // A counter row as read back by row(). A NULL column and a missing row both give empty fields,
    // so exists is what tells them apart.
    struct Row {
        QString value;
        QDate date;
        QString oldValue;
        bool exists = false;
    };
    Row row(const QString &variable);
    void setRow(const QString &variable, const QVariant &value, const QVariant &date, const QVariant &oldValue);
    // Returns what the chosen Bump method returns: true for a counted form, false for an MS form
    // that was not counted.
    bool bump(const QString &kind, const QString &formKey);
    int keptKeys(const QString &formKey);
    static QString newKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    static QString bumper();

    // Declared before editor_, so that even without cleanupTestCase the editor is destroyed before
    // the database it was set up for.
    std::unique_ptr<FirebirdTestDatabase> db_;
    std::unique_ptr<TDBEditData> editor_;
    QDate today_;
};

// A failure here makes Qt Test skip the test functions, so they can use db_, editor_ and today_
// without checking them.
void TestUsageCounters::initTestCase()
{
    db_ = std::make_unique<FirebirdTestDatabase>();
    if (!db_->Problem().isEmpty())
        QFAIL(qPrintable(db_->Problem()));
    editor_ = std::make_unique<TDBEditData>(db_->Settings());
    // Needed before any _data function builds its rows from today_. Taking the client's date
    // instead could put the rows on another day than the one the counter procedures see.
    today_ = db_->Scalar(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate();
    QVERIFY(today_.isValid());
}

void TestUsageCounters::cleanupTestCase()
{
    editor_.reset();
    db_.reset();
}

// Matches the spelling exactly, unlike the delete in setRow: a row stored as "chn_count" is not
// found as "CHN_Count". The columns come from separate queries, so call it only when no count is
// running.
TestUsageCounters::Row TestUsageCounters::row(const QString &variable)
{
    Row r;
    const QVariantMap key{{QStringLiteral("v"), variable}};
    r.exists = db_->Scalar(QStringLiteral("SELECT COUNT(*) FROM \"SYSVAR\" WHERE \"VARIABLE\" = :v"), key).toInt() > 0;
    if (!r.exists)
        return r;
    r.value = db_->Scalar(QStringLiteral("SELECT \"VALUE\" FROM \"SYSVAR\" WHERE \"VARIABLE\" = :v"), key).toString();
    r.date = db_->Scalar(QStringLiteral("SELECT \"DATEVALUE\" FROM \"SYSVAR\" WHERE \"VARIABLE\" = :v"), key).toDate();
    r.oldValue = db_->Scalar(QStringLiteral("SELECT \"OLDVALUE\" FROM \"SYSVAR\" WHERE \"VARIABLE\" = :v"), key).toString();
    return r;
}

// Replaces the row whatever its spelling, so that one row per variable is left, spelled as given.
// An invalid QVariant is stored as NULL.
void TestUsageCounters::setRow(const QString &variable, const QVariant &value, const QVariant &date,
                               const QVariant &oldValue)
{
    db_->Exec(QStringLiteral("DELETE FROM \"SYSVAR\" WHERE UPPER(\"VARIABLE\") = UPPER(:v)"),
              {{QStringLiteral("v"), variable}});
    db_->Exec(QStringLiteral("INSERT INTO \"SYSVAR\" (\"VARIABLE\", \"VALUE\", \"DATEVALUE\", \"OLDVALUE\") "
                             "VALUES (:v, :value, :d, :old)"),
              {{QStringLiteral("v"), variable}, {QStringLiteral("value"), value}, {QStringLiteral("d"), date},
               {QStringLiteral("old"), oldValue}});
}

// Any kind other than MS and CHN is counted as XPS, so a misspelt kind in a data row would move
// the wrong counter.
bool TestUsageCounters::bump(const QString &kind, const QString &formKey)
{
    if (kind == u"MS")
        return editor_->BumpMSCount(formKey);
    if (kind == u"CHN")
        return editor_->BumpCHNCount(formKey);
    return editor_->BumpXPSCount(formKey);
}

// Tells whether a form left its key behind: 0 after a failed count, 1 after a form was handled,
// however often it was repeated.
int TestUsageCounters::keptKeys(const QString &formKey)
{
    return db_->Scalar(QStringLiteral("SELECT COUNT(*) FROM \"COUNTED_FORMS\" WHERE \"FORM_KEY\" = :k"),
                       {{QStringLiteral("k"), formKey}})
        .toInt();
}

// Path of the client program that the concurrent tests start. With the variable unset, QDir falls
// back to the working directory.
QString TestUsageCounters::bumper()
{
    return QDir(qEnvironmentVariable("QUORVEL_BIN_DIR")).filePath(QStringLiteral("quorvel_db_bumper"));
}

void TestUsageCounters::dateNumber_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("number");
    // Month and day take two digits each: 2024 * 10000 + 3 * 100 + 5 = 20240305.
    QTest::newRow("5 March 2024") << QDate(2024, 3, 5) << 20240305;
    QTest::newRow("two-digit month and day") << QDate(2025, 12, 31) << 20251231;
    QTest::newRow("first day") << QDate(2026, 1, 1) << 20260101;
}

void TestUsageCounters::dateNumber()
{
    QFETCH(QDate, date);
    QFETCH(int, number);
    QCOMPARE(TDBEditData::DateNumber(date), number);
}

void TestUsageCounters::todayNumberUsesTheClock()
{
    // An editor of its own, so the fixed date does not carry over to the shared editor_ and the
    // tests after this one.
    TDBEditData editor(db_->Settings());
    editor.SetClock([] { return QDate(2024, 3, 5); });
    QCOMPARE(editor.TodayNumber(), 20240305);
    TDBEditData systemClock(db_->Settings());
    QCOMPARE(systemClock.TodayNumber(), TDBEditData::DateNumber(QDate::currentDate()));
}

void TestUsageCounters::bump_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("date");
    QTest::addColumn<QVariant>("oldValue");
    QTest::addColumn<QString>("newValue");
    QTest::addColumn<QString>("newOldValue");
    // The year decides, not the distance in days: even on 1 January, 30 December lies in another
    // year and starts the counter afresh.
    const QVariant lastYear = QDate(today_.year() - 1, 12, 30);
    QTest::newRow("year change keeps 57 as last year's")
        << "CHN_Count" << QVariant("57") << lastYear << QVariant("3") << "1" << "57";
    // A finished year with no counts does not overwrite the older total: 0 with old value 3
    // becomes 1, and 3 stays.
    QTest::newRow("year change with 0 keeps the old total")
        << "CHN_Count" << QVariant("0") << lastYear << QVariant("3") << "1" << "3";
    QTest::newRow("earlier this year adds one")
        << "CHN_Count" << QVariant("41") << QVariant(QDate(today_.year(), 1, 1)) << QVariant("3") << "42" << "3";
    QTest::newRow("same day adds one")
        << "XPS_Count" << QVariant("9") << QVariant(today_) << QVariant() << "10" << "";
    // A null QVariant that still carries the date type, so NULL goes into DATEVALUE. The counter
    // then starts again at 1, and 12 replaces the old value 5.
    QTest::newRow("no date counts as a year long past")
        << "XPS_Count" << QVariant("12") << QVariant(QMetaType(QMetaType::QDate)) << QVariant("5") << "1" << "12";
    QTest::newRow("several years ago")
        << "CHN_Count" << QVariant("7") << QVariant(QDate(2019, 5, 5)) << QVariant() << "1" << "7";
}

void TestUsageCounters::bump()
{
    QFETCH(QString, variable);
    QFETCH(QVariant, value);
    QFETCH(QVariant, date);
    QFETCH(QVariant, oldValue);
    QFETCH(QString, newValue);
    QFETCH(QString, newOldValue);
    setRow(variable, value, date, oldValue);
    // The part before the underscore is the kind, so "CHN_Count" gives "CHN". The new key makes
    // sure the form is not taken for a repeated one.
    QVERIFY(bump(variable.section(u'_', 0, 0), newKey()));
    const Row after = row(variable);
    QCOMPARE(after.value, newValue);
    QCOMPARE(after.oldValue, newOldValue);
    QCOMPARE(after.date, today_);
}

void TestUsageCounters::lowerCaseVariableIsFound()
{
    setRow(QStringLiteral("chn_count"), QStringLiteral("4"), today_, QVariant());
    QVERIFY(editor_->BumpCHNCount(newKey()));
    QCOMPARE(row(QStringLiteral("chn_count")).value, QStringLiteral("5"));
    // Brings back the usual spelling, since row() would not find "CHN_Count" while the lower-case
    // row stands.
    setRow(QStringLiteral("CHN_Count"), QStringLiteral("0"), today_, QVariant());
}

void TestUsageCounters::missingCounterRowIsAnError()
{
    // A form that cannot be counted is never passed over in silence.
    db_->Exec(QStringLiteral("DELETE FROM \"SYSVAR\" WHERE \"VARIABLE\" = 'XPS_Count'"));
    const QString key = newKey();
    try {
        editor_->BumpXPSCount(key);
        QFAIL("counted without a counter row");
    } catch (const DatabaseError &e) {
        // The message has to name the missing row, so that a DatabaseError of another cause does
        // not pass for this one.
        QVERIFY2(e.Text().contains(QStringLiteral("\"XPS_Count\" is missing")), qPrintable(e.Text()));
    }
    QVERIFY(!row(QStringLiteral("XPS_Count")).exists);
    // The failed count must not keep the key. If it did, the same form would be taken for a repeat
    // once the row is back and would never reach the counter.
    QCOMPARE(keptKeys(key), 0);
    // Once the row is back, the same form is counted.
    setRow(QStringLiteral("XPS_Count"), QStringLiteral("0"), today_, QVariant());
    QVERIFY(editor_->BumpXPSCount(key));
    QCOMPARE(row(QStringLiteral("XPS_Count")).value, QStringLiteral("1"));
}

void TestUsageCounters::formWithoutKeyIsNotCounted()
{
    setRow(QStringLiteral("CHN_Count"), QStringLiteral("8"), today_, QVariant());
    // Null, blank and one character over the limit: all three raise before the counter moves. A
    // key of exactly MaxFormKeyLength is still accepted below, which pins the limit from both
    // sides.
    for (const QString &key : {QString(), QStringLiteral("  "), QString(TUsageCounters::MaxFormKeyLength + 1, u'k')})
        QVERIFY_THROWS_EXCEPTION(DatabaseError, editor_->BumpCHNCount(key));
    QCOMPARE(row(QStringLiteral("CHN_Count")).value, QStringLiteral("8"));
    QVERIFY(editor_->BumpCHNCount(QString(TUsageCounters::MaxFormKeyLength, u'k')));
    QCOMPARE(row(QStringLiteral("CHN_Count")).value, QStringLiteral("9"));
}

void TestUsageCounters::valueThatIsNoNumberRaises()
{
    // Dated a day back so that a date changed by the failed count would show. With today's date
    // the check on it could not fail.
    const QDate earlier = today_.addDays(-1);
    setRow(QStringLiteral("CHN_Count"), QStringLiteral("many"), earlier, QVariant());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, editor_->BumpCHNCount(newKey()));
    QCOMPARE(row(QStringLiteral("CHN_Count")).value, QStringLiteral("many"));
    QCOMPARE(row(QStringLiteral("CHN_Count")).date, earlier);
    // The error path must close the counting connection as well, not just a count that succeeds.
    QVERIFY(!editor_->Counters().Connection().IsOpen());
    setRow(QStringLiteral("CHN_Count"), QStringLiteral("0"), today_, QVariant());
}

void TestUsageCounters::msFormsAreGatedByTheDayStamp()
{
    const QDate yesterday = today_.addDays(-1);
    // The counter is dated yesterday too, so its date shows whether a form touched the row or
    // moved only the stamp.
    setRow(QStringLiteral("MS_Count"), QStringLiteral("20"), yesterday, QStringLiteral("300"));
    setRow(QStringLiteral("LastValidCheck"), QVariant(), yesterday, QVariant());
    // First MS form of the day: only the stamp moves.
    QVERIFY(!editor_->BumpMSCount(newKey()));
    QCOMPARE(row(QStringLiteral("LastValidCheck")).date, today_);
    QCOMPARE(row(QStringLiteral("MS_Count")).value, QStringLiteral("20"));
    QCOMPARE(row(QStringLiteral("MS_Count")).date, yesterday);
    // Second one the same day is counted.
    QVERIFY(editor_->BumpMSCount(newKey()));
    QCOMPARE(row(QStringLiteral("MS_Count")).value, QStringLiteral("21"));
    QCOMPARE(row(QStringLiteral("MS_Count")).date, today_);
    QVERIFY(editor_->CheckedToday());
    // A stamp of an earlier day closes the gate again for the first form.
    setRow(QStringLiteral("LastValidCheck"), QVariant(), yesterday, QVariant());
    // CheckedToday does more than ask: finding an older stamp, it answers false and sets the stamp
    // to today, so the same call answers true two lines on.
    QVERIFY(!editor_->CheckedToday());
    QCOMPARE(row(QStringLiteral("LastValidCheck")).date, today_);
    QVERIFY(editor_->CheckedToday());
}

void TestUsageCounters::msNeverCountedWithoutStampRow()
{
    setRow(QStringLiteral("MS_Count"), QStringLiteral("5"), today_, QVariant());
    db_->Exec(QStringLiteral("DELETE FROM \"SYSVAR\" WHERE \"VARIABLE\" = 'LastValidCheck'"));
    QVERIFY(!editor_->CheckedToday());
    QVERIFY(!editor_->BumpMSCount(newKey()));
    // The second try matters. If the first had created a stamp row, this one would be counted and
    // the value would be 6.
    QVERIFY(!editor_->BumpMSCount(newKey()));
    QCOMPARE(row(QStringLiteral("MS_Count")).value, QStringLiteral("5"));
    // A lower-case stamp row works like the proper one.
    setRow(QStringLiteral("lastvalidcheck"), QVariant(), today_, QVariant());
    QVERIFY(editor_->BumpMSCount(newKey()));
    QCOMPARE(row(QStringLiteral("MS_Count")).value, QStringLiteral("6"));
}

void TestUsageCounters::bumpUsesTheReadOnlyAccountAndLeavesTheEditorAlone()
{
    setRow(QStringLiteral("XPS_Count"), QStringLiteral("3"), today_, QVariant());
    // Opened before counting, so the checks below can show that a count neither closes this
    // connection nor uses it for itself.
    editor_->OpenEditorConnection(db_->Server(), db_->Path());
    QVERIFY(editor_->FDConnection1().IsOpen());
    QVERIFY(editor_->BumpXPSCount(newKey()));
    QCOMPARE(row(QStringLiteral("XPS_Count")).value, QStringLiteral("4"));
    // Counting took a short connection of the workstations' account of its own.
    QCOMPARE(editor_->Counters().Connection().User(), db_->Settings().User);
    QVERIFY(!editor_->Counters().Connection().IsOpen());
    QVERIFY(editor_->FDConnection1().IsOpen());
    QVERIFY(editor_->FDQuerySysVar().Active());

    // Without the editor's password the workstation counts all the same.
    TDatabaseSettings workstation = db_->Settings();
    workstation.EditorPassword.clear();
    TDBEditData counting(workstation);
    QVERIFY(counting.BumpXPSCount(newKey()));
    QCOMPARE(row(QStringLiteral("XPS_Count")).value, QStringLiteral("5"));
}

void TestUsageCounters::openEditorConnection()
{
    TDBEditData editor(db_->Settings());
    // An empty server name makes the call do nothing: no connection is opened and the name stays
    // empty.
    editor.OpenEditorConnection(QString(), db_->Path());
    QVERIFY(!editor.FDConnection1().IsOpen());
    QVERIFY(editor.ServerName().isEmpty());

    editor.OpenEditorConnection(db_->Server(), db_->Path());
    QCOMPARE(editor.ServerName(), db_->Server());
    QCOMPARE(editor.DatabaseName(), db_->Path());
    QVERIFY(editor.FDConnection1().IsOpen());
    QCOMPARE(editor.FDConnection1().User(), QStringLiteral("QUORVELMAILER"));
    QVERIFY(editor.FDQuery1().Active());
    QVERIFY(editor.FDQuery2().Active());
    QVERIFY(editor.FDQuerySysVar().Active());
    QVERIFY(editor.FDQuerySysVar().Locate(QStringLiteral("VARIABLE"), QStringLiteral("MS_Count"), {}));
    // The member list leaves out locked members.
    QVERIFY(!editor.FDQuery1().Locate(QStringLiteral("KURZ"), QStringLiteral("LOR"), {}));

    // The same holds once a connection is open: the call with an empty server keeps the earlier
    // database name and leaves the connection up.
    editor.OpenEditorConnection(QString(), QStringLiteral("/elsewhere.fdb"));
    QCOMPARE(editor.DatabaseName(), db_->Path());
    QVERIFY(editor.FDConnection1().IsOpen());
}

void TestUsageCounters::concurrentClientsCountExactly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("clients");
    QTest::addColumn<int>("countsEach");
    // Thirty workstations at once, two rounds of CHN forms and one of MS
    // forms, which also read the day stamp. The full load is in bench/db.
    QTest::newRow("CHN, 30 clients, round 1") << "CHN" << 30 << 15;
    QTest::newRow("CHN, 30 clients, round 2") << "CHN" << 30 << 15;
    QTest::newRow("MS, 30 clients") << "MS" << 30 << 10;
}

void TestUsageCounters::concurrentClientsCountExactly()
{
    QFETCH(QString, kind);
    QFETCH(int, clients);
    QFETCH(int, countsEach);
    const QString counter = kind + QStringLiteral("_Count");
    setRow(counter, QStringLiteral("100"), today_, QVariant());
    // With today's stamp the gate is open from the start. With an older one, an MS form would be
    // spent on moving the stamp and the total would fall short.
    setRow(QStringLiteral("LastValidCheck"), QVariant(), today_, QVariant());
    const ConcurrentCounts::Round round = ConcurrentCounts::Run(bumper(), db_->Path(), kind, clients, countsEach);
    // The times are only logged; no limit is checked, so a slow machine does not fail the test.
    qInfo("%d counts in %.1f s, longest count %lld ms", clients * countsEach, round.elapsedMs / 1000.0,
          round.longestMs);
    QVERIFY2(round.failures.isEmpty(), qPrintable(round.failures.join(u'\n')));
    QCOMPARE(round.counted, clients * countsEach);
    // Checked besides the clients' own tally, since a lost update would let clients report success
    // while the row falls behind. For CHN, 30 * 15 = 450 counts take it from 100 to 550; for MS,
    // 300 take it to 400.
    QCOMPARE(row(counter).value, QString::number(100 + clients * countsEach));
}

void TestUsageCounters::concurrentRetriesOfOneFormCountOnce()
{
    // Several clients keep counting one form, as workstations whose replies
    // were lost would: the first count stands, the others find its key.
    setRow(QStringLiteral("CHN_Count"), QStringLiteral("7"), today_, QVariant());
    const QString key = newKey();
    // Eight clients with five tries each make 40 calls under one key, yet the counter may rise
    // only from 7 to 8.
    const ConcurrentCounts::Round round = ConcurrentCounts::Run(bumper(), db_->Path(), QStringLiteral("CHN"), 8, 5, key);
    QVERIFY2(round.failures.isEmpty(), qPrintable(round.failures.join(u'\n')));
    QCOMPARE(row(QStringLiteral("CHN_Count")).value, QStringLiteral("8"));
    QCOMPARE(keptKeys(key), 1);
}

void TestUsageCounters::formCountedAgainUnderItsKeyCountsOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("stampDaysAgo"); // of "LastValidCheck"
    QTest::addColumn<bool>("counted");
    QTest::newRow("CHN") << "CHN" << 0 << true;
    QTest::newRow("XPS") << "XPS" << 0 << true;
    QTest::newRow("MS after the day's first") << "MS" << 0 << true;
    // The hard case: the first call stamps the day and answers false. A repeat finds today's
    // stamp, which alone would let it be counted, so the answer has to come from the kept key.
    QTest::newRow("MS, the day's first") << "MS" << 1 << false;
}

void TestUsageCounters::formCountedAgainUnderItsKeyCountsOnce()
{
    QFETCH(QString, kind);
    QFETCH(int, stampDaysAgo);
    QFETCH(bool, counted);
    const QString counter = kind + QStringLiteral("_Count");
    setRow(counter, QStringLiteral("30"), today_, QVariant());
    setRow(QStringLiteral("LastValidCheck"), QVariant(), today_.addDays(-stampDaysAgo), QVariant());
    const QString key = newKey();
    const QString after = counted ? QStringLiteral("31") : QStringLiteral("30");
    QCOMPARE(bump(kind, key), counted);
    QCOMPARE(row(counter).value, after);
    // The reply was lost, say, and the form is counted again: the same answer, no second count.
    QCOMPARE(bump(kind, key), counted);
    QCOMPARE(bump(kind, key), counted);
    QCOMPARE(row(counter).value, after);
    // The key is kept for an uncounted MS form as well, which is how its repeats go on answering
    // false.
    QCOMPARE(keptKeys(key), 1);
    // The next form is a count of its own (for MS the day is stamped now).
    QVERIFY(bump(kind, newKey()));
    // After the day's first MS form this goes from 30 to 31, in the other cases from 31 to 32.
    QCOMPARE(row(counter).value, QString::number(after.toInt() + 1));
}

// Runs without a GUI application, so the test needs no display. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestUsageCounters)
#include "tst_usagecounters.moc"
