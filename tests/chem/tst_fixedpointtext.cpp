#include "fixedpointtext.h"
#include "formuladisplay.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>

using namespace MS;

namespace {

// What the display rules write for the value in the C locale: masses with
// 15 significant digits and 4 places, percentages with 10 and 2.
QString displayed(double value, bool percentage)
{
    if (!percentage)
        return FormulaDisplay::MassText(value, QLocale::c());
    QString text = FormulaDisplay::PercentageText(value, QLocale::c());
    text.chop(2); // " %"
    return text;
}

// Empty when the fast text declines.
std::optional<QString> fast(double value, bool percentage)
{
    std::string out = "x"; // appends, never replaces
    const bool answered = percentage ? FixedPointText::Append(out, value * 100, 10, 2)
                                     : FixedPointText::Append(out, value, 15, 4);
    if (!answered) {
        if (out != "x")
            return QStringLiteral("(declined, but wrote %1)").arg(QString::fromStdString(out));
        return std::nullopt;
    }
    return QString::fromStdString(out.substr(1));
}

} // namespace

class TestFixedPointText : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithTheDisplayRules_data();
    void agreesWithTheDisplayRules();
    void declinesWhatOnlyTheDisplayRulesCanSay_data();
    void declinesWhatOnlyTheDisplayRulesCanSay();
    void randomAndNearTieValuesAgree();
};

void TestFixedPointText::agreesWithTheDisplayRules_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("percentage");
    QTest::addColumn<QString>("expected");
    QTest::newRow("glucose") << 180.06338810 << false << "180.0634";
    QTest::newRow("zero") << 0.0 << false << "0.0000";
    QTest::newRow("tiny") << 1e-300 << false << "0.0000";
    QTest::newRow("carry through all digits") << 9.99999999999999 << false << "10.0000";
    QTest::newRow("below 10^15") << 999999999999999.0 << false << "999999999999999.0000";
    QTest::newRow("rounds up past a 4") << 12.000049999 << false << "12.0000";
    QTest::newRow("rounds up past a 6") << 12.00006 << false << "12.0001";
    QTest::newRow("carbon share") << 0.400010 << true << "40.00";
    QTest::newRow("whole share") << 1.0 << true << "100.00";
    QTest::newRow("share just under a half") << 0.12344999 << true << "12.34";
}

void TestFixedPointText::agreesWithTheDisplayRules()
{
    QFETCH(double, value);
    QFETCH(bool, percentage);
    QFETCH(QString, expected);
    QCOMPARE(displayed(value, percentage), expected); // the rules themselves, as a check on the row
    QCOMPARE(fast(value, percentage), std::optional<QString>(expected));
}

void TestFixedPointText::declinesWhatOnlyTheDisplayRulesCanSay_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("percentage");
    QTest::newRow("negative") << -1.5 << false;
    QTest::newRow("negative zero") << -0.0 << false;
    QTest::newRow("not a number") << std::nan("") << false;
    QTest::newRow("infinite") << HUGE_VAL << false;
    QTest::newRow("10^15") << 1e15 << false;
    QTest::newRow("exact tie at the 15th digit") << 1234.000244140625 << false; // 1234.00024414062|5
    QTest::newRow("exact tie at the 4th place") << 0.03125 << false; // 0.0312|5
    QTest::newRow("exact tie at the 2nd place") << 0.00125 << true;  // 0.12|5 %
}

void TestFixedPointText::declinesWhatOnlyTheDisplayRulesCanSay()
{
    QFETCH(double, value);
    QFETCH(bool, percentage);
    QCOMPARE(fast(value, percentage), std::nullopt);
}

// Wherever the fast text answers, it is the display rules' text. The values
// cover every magnitude a mass or share can have, and decimals built to sit
// on or beside the rounding points.
void TestFixedPointText::randomAndNearTieValuesAgree()
{
    QRandomGenerator random(20261213);
    int answered = 0;
    for (int i = 0; i < 100000; ++i) {
        const bool percentage = i % 2 == 1;
        double value = 0;
        switch (i % 5) {
        case 0:
        case 1:
            value = std::ldexp(random.generateDouble() + 0.5, random.bounded(-30, 50));
            break;
        case 2:
            value = (random.bounded(2000000) + 0.5) / 10000.0; // the 5 right after the 4th place
            break;
        case 3: // binary fractions: their decimals end, often in a 5
            value = random.bounded(1 << 30) / std::ldexp(1.0, random.bounded(1, 40));
            break;
        default:
            value = std::nextafter((random.bounded(2000) + 0.5) / 100.0, random.bounded(2) ? 0.0 : 1e9) / 100.0;
        }
        const std::optional<QString> text = fast(value, percentage);
        if (!text)
            continue;
        ++answered;
        QVERIFY2(*text == displayed(value, percentage),
                 qPrintable(QStringLiteral("%1 (%2): %3, the rules: %4")
                                .arg(value, 0, 'g', 17)
                                .arg(percentage ? "per cent" : "mass", *text, displayed(value, percentage))));
    }
    QVERIFY(answered > 50000); // most values take the fast way, or this proves little
}

QTEST_GUILESS_MAIN(TestFixedPointText)
#include "tst_fixedpointtext.moc"
