/*
 * Table-driven checks of how version texts are parsed and compared, and of the rule that forces an
 * update. Each _data() method fills rows that Qt Test hands one at a time to the method of the
 * same name without the suffix. Comparison works on the numbers part by part, while the
 * forced-update rule compares the text before the first dot, so the two can give different answers
 * for one pair of versions.
 */
#include "tprogramversion.h"

#include <QTest>

using Quorvel::Update::TProgramVersion;

class TestProgramVersion : public QObject
{
    Q_OBJECT

private slots:
    void mandatoryUpdate_data();
    void mandatoryUpdate();
    void ordering_data();
    void ordering();
    void parsing_data();
    void parsing();
};

void TestProgramVersion::mandatoryUpdate_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("published");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<bool>("mandatory");

    QTest::newRow("3.1.0.5 vs 4.0.0.1") << "3.1.0.5" << "4.0.0.1" << true << true;
    QTest::newRow("3.1.0.5 vs 3.2.0.0") << "3.1.0.5" << "3.2.0.0" << true << false;
    // As numbers 10 is above 9, so the version is newer; as text "10" sorts before "9" because '1'
    // comes before '9', so the update isn't forced.
    QTest::newRow("9.4.1.2 vs 10.0.0.0: '10' orders before '9'") << "9.4.1.2" << "10.0.0.0" << true << false;
    QTest::newRow("3.1.0.5 vs 3.1.0.5") << "3.1.0.5" << "3.1.0.5" << false << false;
    QTest::newRow("4.0.0.1 vs older 3.9.9.9") << "4.0.0.1" << "3.9.9.9" << false << false;
    QTest::newRow("3.1.0.5 vs 3.1.0.6 build only") << "3.1.0.5" << "3.1.0.6" << true << false;
    QTest::newRow("10.0.0.0 vs 11.0.0.0") << "10.0.0.0" << "11.0.0.0" << true << true;
    QTest::newRow("1.0.0.0 vs 10.0.0.0: '10' > '1'") << "1.0.0.0" << "10.0.0.0" << true << true;
    QTest::newRow("8.0.0.0 vs 9.0.0.0") << "8.0.0.0" << "9.0.0.0" << true << true;
}

// The decision the start window takes: the update is forced only when the
// published version is newer and its major text sorts after the running one.
void TestProgramVersion::mandatoryUpdate()
{
    QFETCH(QString, running);
    QFETCH(QString, published);
    QFETCH(bool, newer);
    QFETCH(bool, mandatory);
    const TProgramVersion runningVersion = TProgramVersion::FromText(running);
    QVERIFY(runningVersion.IsValid());
    const bool isNewer = TProgramVersion::FromText(published).IsNewerThan(runningVersion);
    QCOMPARE(isNewer, newer);
    QCOMPARE(isNewer && TProgramVersion::IsMandatoryUpdate(published, runningVersion), mandatory);
}

void TestProgramVersion::ordering_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("sign");
    QTest::newRow("numeric, not text") << "3.10.0.0" << "3.9.0.0" << 1;
    QTest::newRow("build decides") << "3.1.0.5" << "3.1.0.50" << -1;
    QTest::newRow("missing parts are zero") << "4" << "4.0.0.0" << 0;
    QTest::newRow("invalid is older than anything") << "4.x" << "0.0.0.0" << -1;
}

void TestProgramVersion::ordering()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, sign);
    // The exact value is compared, so Compare() must return -1, 0 or 1, and swapping the sides
    // must flip the sign.
    QCOMPARE(TProgramVersion::FromText(left).Compare(TProgramVersion::FromText(right)), sign);
    QCOMPARE(TProgramVersion::FromText(right).Compare(TProgramVersion::FromText(left)), -sign);
}

void TestProgramVersion::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("normal");
    QTest::addColumn<QString>("majorText");
    QTest::newRow("four parts") << "4.0.0.1" << true << "4.0.0.1" << "4";
    // FromText() ignores the outer blanks, but MajorText() cuts the raw text at the first dot and
    // keeps the leading one.
    QTest::newRow("blanks around") << " 3.2.0.0 " << true << "3.2.0.0" << " 3";
    QTest::newRow("two parts") << "10.2" << true << "10.2.0.0" << "10";
    QTest::newRow("no dot has no major text") << "7" << true << "7.0.0.0" << "";
    QTest::newRow("five parts") << "1.2.3.4.5" << false << "" << "1";
    QTest::newRow("letters") << "4.0.beta.1" << false << "" << "4";
    QTest::newRow("empty part") << "4..0.1" << false << "" << "4";
    QTest::newRow("negative") << "4.-1.0.0" << false << "" << "4";
}

void TestProgramVersion::parsing()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, normal);
    QFETCH(QString, majorText);
    const TProgramVersion version = TProgramVersion::FromText(text);
    QCOMPARE(version.IsValid(), valid);
    // For invalid rows the normal column is just a filler, so it isn't compared. MajorText() is,
    // because it also works on texts that don't parse.
    if (valid)
        QCOMPARE(version.ToText(), normal);
    QCOMPARE(TProgramVersion::MajorText(text), majorText);
}

QTEST_APPLESS_MAIN(TestProgramVersion)
#include "tst_programversion.moc"
