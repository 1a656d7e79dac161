// The yearly usage counters against a real Firebird server: year change, the
// MS day stamp, case-insensitive rows, and several processes bumping at once.
// The counter procedures take today from the server, so the rows are set up
// relative to the server's date.
#include "databaseerror.h"
#include "firebirdtestdatabase.h"
#include "tdbeditdata.h"

#include <QProcess>
#include <QtTest>

using namespace Quorvel;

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
    void missingRowCountsNothing();
    void valueThatIsNoNumberRaises();
    void msFormsAreGatedByTheDayStamp();
    void msNeverCountedWithoutStampRow();
    void bumpUsesTheReadOnlyAccountAndLeavesTheEditorAlone();
    void openEditorConnection();
    void parallelProcessesLoseNoCount();

private:
    struct Row {
        QString value;
        QDate date;
        QString oldValue;
        bool exists = false;
    };
    Row row(const QString &variable);
    void setRow(const QString &variable, const QVariant &value, const QVariant &date, const QVariant &oldValue);

    std::unique_ptr<FirebirdTestDatabase> db_;
    std::unique_ptr<TDBEditData> editor_;
    QDate today_;
};

void TestUsageCounters::initTestCase()
{
    db_ = std::make_unique<FirebirdTestDatabase>();
    if (!db_->Problem().isEmpty())
        QFAIL(qPrintable(db_->Problem()));
    editor_ = std::make_unique<TDBEditData>(db_->Settings());
    today_ = db_->Scalar(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate();
    QVERIFY(today_.isValid());
}

void TestUsageCounters::cleanupTestCase()
{
    editor_.reset();
    db_.reset();
}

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

void TestUsageCounters::dateNumber_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("number");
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
    const QVariant lastYear = QDate(today_.year() - 1, 12, 30);
    QTest::newRow("year change keeps 57 as last year's")
        << "CHN_Count" << QVariant("57") << lastYear << QVariant("3") << "1" << "57";
    QTest::newRow("year change with 0 keeps the old total")
        << "CHN_Count" << QVariant("0") << lastYear << QVariant("3") << "1" << "3";
    QTest::newRow("earlier this year adds one")
        << "CHN_Count" << QVariant("41") << QVariant(QDate(today_.year(), 1, 1)) << QVariant("3") << "42" << "3";
    QTest::newRow("same day adds one")
        << "XPS_Count" << QVariant("9") << QVariant(today_) << QVariant() << "10" << "";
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
    if (variable == u"CHN_Count")
        editor_->BumpCHNCount();
    else
        editor_->BumpXPSCount();
    const Row after = row(variable);
    QCOMPARE(after.value, newValue);
    QCOMPARE(after.oldValue, newOldValue);
    QCOMPARE(after.date, today_);
}

void TestUsageCounters::lowerCaseVariableIsFound()
{
    setRow(QStringLiteral("chn_count"), QStringLiteral("4"), today_, QVariant());
    editor_->BumpCHNCount();
    QCOMPARE(row(QStringLiteral("chn_count")).value, QStringLiteral("5"));
    setRow(QStringLiteral("CHN_Count"), QStringLiteral("0"), today_, QVariant());
}

void TestUsageCounters::missingRowCountsNothing()
{
    db_->Exec(QStringLiteral("DELETE FROM \"SYSVAR\" WHERE \"VARIABLE\" = 'XPS_Count'"));
    editor_->BumpXPSCount();
    QVERIFY(!row(QStringLiteral("XPS_Count")).exists);
    setRow(QStringLiteral("XPS_Count"), QStringLiteral("0"), today_, QVariant());
}

void TestUsageCounters::valueThatIsNoNumberRaises()
{
    const QDate earlier = today_.addDays(-1);
    setRow(QStringLiteral("CHN_Count"), QStringLiteral("many"), earlier, QVariant());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, editor_->BumpCHNCount());
    QCOMPARE(row(QStringLiteral("CHN_Count")).value, QStringLiteral("many"));
    QCOMPARE(row(QStringLiteral("CHN_Count")).date, earlier);
    QVERIFY(!editor_->Counters().Connection().IsOpen());
    setRow(QStringLiteral("CHN_Count"), QStringLiteral("0"), today_, QVariant());
}

void TestUsageCounters::msFormsAreGatedByTheDayStamp()
{
    const QDate yesterday = today_.addDays(-1);
    setRow(QStringLiteral("MS_Count"), QStringLiteral("20"), yesterday, QStringLiteral("300"));
    setRow(QStringLiteral("LastValidCheck"), QVariant(), yesterday, QVariant());
    // First MS form of the day: only the stamp moves.
    editor_->BumpMSCount();
    QCOMPARE(row(QStringLiteral("LastValidCheck")).date, today_);
    QCOMPARE(row(QStringLiteral("MS_Count")).value, QStringLiteral("20"));
    QCOMPARE(row(QStringLiteral("MS_Count")).date, yesterday);
    // Second one the same day is counted.
    editor_->BumpMSCount();
    QCOMPARE(row(QStringLiteral("MS_Count")).value, QStringLiteral("21"));
    QCOMPARE(row(QStringLiteral("MS_Count")).date, today_);
    QVERIFY(editor_->CheckedToday());
    // A stamp of an earlier day closes the gate again for the first form.
    setRow(QStringLiteral("LastValidCheck"), QVariant(), yesterday, QVariant());
    QVERIFY(!editor_->CheckedToday());
    QCOMPARE(row(QStringLiteral("LastValidCheck")).date, today_);
    QVERIFY(editor_->CheckedToday());
}

void TestUsageCounters::msNeverCountedWithoutStampRow()
{
    setRow(QStringLiteral("MS_Count"), QStringLiteral("5"), today_, QVariant());
    db_->Exec(QStringLiteral("DELETE FROM \"SYSVAR\" WHERE \"VARIABLE\" = 'LastValidCheck'"));
    QVERIFY(!editor_->CheckedToday());
    editor_->BumpMSCount();
    editor_->BumpMSCount();
    QCOMPARE(row(QStringLiteral("MS_Count")).value, QStringLiteral("5"));
    // A lower-case stamp row works like the proper one.
    setRow(QStringLiteral("lastvalidcheck"), QVariant(), today_, QVariant());
    editor_->BumpMSCount();
    QCOMPARE(row(QStringLiteral("MS_Count")).value, QStringLiteral("6"));
}

void TestUsageCounters::bumpUsesTheReadOnlyAccountAndLeavesTheEditorAlone()
{
    setRow(QStringLiteral("XPS_Count"), QStringLiteral("3"), today_, QVariant());
    editor_->OpenEditorConnection(db_->Server(), db_->Path());
    QVERIFY(editor_->FDConnection1().IsOpen());
    editor_->BumpXPSCount();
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
    counting.BumpXPSCount();
    QCOMPARE(row(QStringLiteral("XPS_Count")).value, QStringLiteral("5"));
}

void TestUsageCounters::openEditorConnection()
{
    TDBEditData editor(db_->Settings());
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

    editor.OpenEditorConnection(QString(), QStringLiteral("/elsewhere.fdb"));
    QCOMPARE(editor.DatabaseName(), db_->Path());
    QVERIFY(editor.FDConnection1().IsOpen());
}

void TestUsageCounters::parallelProcessesLoseNoCount()
{
    constexpr int Processes = 4;
    constexpr int BumpsEach = 25;
    setRow(QStringLiteral("CHN_Count"), QStringLiteral("100"), QDate::currentDate(), QVariant());
    const QString bumper = QDir(qEnvironmentVariable("QUORVEL_BIN_DIR")).filePath(QStringLiteral("quorvel_db_bumper"));
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < Processes; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(bumper, {db_->Path(), QStringLiteral("CHN"), QString::number(BumpsEach)});
        processes.push_back(std::move(process));
    }
    for (auto &process : processes) {
        QVERIFY(process->waitForFinished(120000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }
    QCOMPARE(row(QStringLiteral("CHN_Count")).value, QString::number(100 + Processes * BumpsEach));
}

QTEST_GUILESS_MAIN(TestUsageCounters)
#include "tst_usagecounters.moc"
