/*
 * Checks the masses, element fractions, normalised text and display strings that are drawn from
 * parsed formulas. Most tests hand a text to TFormula::Parse and compare what the formula object
 * then computes from its entries; the test of the atom mass rules drives TElement directly, on a
 * table small enough to verify by hand. The shipped atom data belong to the TPSEDModul in tables_,
 * which is built before the first test; that one test swaps it for its own and puts it back. A
 * function ending in _data supplies the rows for the function it is named after.
 */
#include "chemtestsupport.h"
#include "formuladisplay.h"
#include "tformula.h"
#include "tpsedmodul.h"

#include <QTest>
#include <memory>

using namespace MS;

namespace {

// Each positive charge takes one electron off the expected mass and each negative one adds it, so
// C6H8+2 loses two.
const double electron = 0.000548579909;
const double carbon12 = 12.0, carbon13 = 13.0033548378, hydrogen1 = 1.0078250321, oxygen16 = 15.9949146221;

// Expected texts are written with a dot, so "180.0634" has to become "180,0634" on a system whose
// decimal separator is a comma. The copy is needed because replace() changes its string in place.
QString decimal(const QString &text)
{
    QString localised = text;
    return localised.replace(u'.', QLocale::system().decimalPoint());
}

} // namespace

class TestFormulaCalc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { tables_ = std::make_unique<TPSEDModul>(ChemTest::shippedTablesFolder()); }
    void cleanupTestCase() { tables_.reset(); }

    void glucoseAsTheChemistSeesIt();
    void monoisotopicMasses_data();
    void monoisotopicMasses();
    void atomMassRulesOnASmallTable();
    void labelledEntryWeighsItsIsotope();
    void composition_data();
    void composition();
    void compositionLimit();
    void formulaText_data();
    void formulaText();
    void displayTexts_data();
    void displayTexts();

private:
    std::unique_ptr<TPSEDModul> tables_;
};

void TestFormulaCalc::glucoseAsTheChemistSeesIt()
{
    TFormula formula;
    QVERIFY(formula.Parse(QStringLiteral("C6H12O6")));
    QCOMPARE(FormulaDisplay::MassText(static_cast<double>(formula.MonoMassIUPAC())), decimal("180.0634"));
    // Equal to the IUPAC value because the most abundant isotopes of C, H and O are also their
    // lightest.
    QCOMPARE(FormulaDisplay::MassText(static_cast<double>(formula.MonoMassLowest())), decimal("180.0634"));
    QCOMPARE(FormulaDisplay::MassText(static_cast<double>(formula.AverageMass())), decimal("180.1561"));
    const TCompositionResult c = formula.Composition();
    QCOMPARE(FormulaDisplay::PercentageText(c.C), decimal("40.00 %"));
    QCOMPARE(FormulaDisplay::PercentageText(c.H), decimal("6.71 %"));
    QCOMPARE(FormulaDisplay::PercentageText(c.N), decimal("0.00 %"));
}

void TestFormulaCalc::monoisotopicMasses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("iupac");
    QTest::addColumn<double>("lowest");
    QTest::newRow("methane") << "CH4" << carbon12 + 4 * hydrogen1 << carbon12 + 4 * hydrogen1;
    QTest::newRow("carbon-13 methane") << "^13CH4" << carbon13 + 4 * hydrogen1 << carbon13 + 4 * hydrogen1;
    // 72 + 8.0626 - 0.0011 = 80.0615, divided by the charge of 2, gives 40.0308: the result is a
    // mass-to-charge ratio.
    QTest::newRow("double charge halves the sum") << "C6H8+2" << (6 * carbon12 + 8 * hydrogen1 - 2 * electron) / 2
                                                  << (6 * carbon12 + 8 * hydrogen1 - 2 * electron) / 2;
    QTest::newRow("acetate anion") << "CH3COO-" << 2 * carbon12 + 3 * hydrogen1 + 2 * oxygen16 + electron
                                   << 2 * carbon12 + 3 * hydrogen1 + 2 * oxygen16 + electron;
    // The electron taken off and the one added cancel, and the net charge of 0 must not be used as
    // a divisor.
    QTest::newRow("balanced charges are not divided") << "CH4+-" << carbon12 + 4 * hydrogen1 << carbon12 + 4 * hydrogen1;
    // Chlorine-35 is both the most abundant and the lightest; for selenium the
    // most abundant (80) is not the lightest (74).
    QTest::newRow("chloride") << "Cl" << 34.96885271 << 34.96885271;
    QTest::newRow("selenium") << "Se" << 79.9165218 << 73.9224766;
    // An entry with count 0 is enough for the parse to succeed, and it adds no mass.
    QTest::newRow("no atoms") << "C0" << 0.0 << 0.0;
}

void TestFormulaCalc::monoisotopicMasses()
{
    QFETCH(QString, text);
    QFETCH(double, iupac);
    QFETCH(double, lowest);
    TFormula formula;
    QVERIFY(formula.Parse(text));
    // The tolerance is absolute, so it also holds for the row whose expected mass is 0.
    QVERIFY(qAbs(static_cast<double>(formula.MonoMassIUPAC()) - iupac) < 1e-9);
    QVERIFY(qAbs(static_cast<double>(formula.MonoMassLowest()) - lowest) < 1e-9);
}

void TestFormulaCalc::atomMassRulesOnASmallTable()
{
    // TElement is handed no table object, so the shipped tables are released before the small ones
    // are opened.
    tables_.reset();
    QTemporaryDir folder;
    // Ab lists its heavier, more abundant isotope first and writes its mass with a decimal comma;
    // the expected 10.1 holds only if both comma and dot are read. Eq has two isotopes tied at 45
    // and a lighter, rarer one.
    ChemTest::writeTables(folder.path(), {"1;Ab;Sixty-forty;2;test", "2;Eq;Equal;3;test"},
                          {"1;1;10;Ab;10,1;60;0;0", "2;1;9;Ab;9.9;40;0;0", "3;2;20;Eq;20.5;10;0;0",
                           "4;2;21;Eq;21.5;45;0;0", "5;2;22;Eq;22.5;45;0;0"});
    {
        // The inner scope ends this object before the shipped tables are built again, while the
        // folder it was opened on still exists.
        TPSEDModul small(folder.path());
        TElement ab;
        QVERIFY(ab.SetElement(-1, QStringLiteral("Ab"), 3));
        QCOMPARE(ab.MassIUPAC(), 10.1);
        QCOMPARE(ab.MassLowest(), 9.9);
        // (60 * 10.1 + 40 * 9.9) / 100 = 10.02 for one atom; the total below is three times that.
        QVERIFY(qAbs(ab.MassAverage() - 10.02) < 1e-12);
        QVERIFY(qAbs(static_cast<double>(ab.TotalMassAverage()) - 30.06) < 1e-12);

        TElement equal;
        QVERIFY(equal.SetElement(-1, QStringLiteral("Eq"), 1));
        QCOMPARE(equal.MassIUPAC(), 21.5); // the first of the two most abundant
    }
    // The tests that follow look up real elements again.
    tables_ = std::make_unique<TPSEDModul>(ChemTest::shippedTablesFolder());
}

void TestFormulaCalc::labelledEntryWeighsItsIsotope()
{
    // With a label, all three kinds of mass are that of the one isotope; abundances play no part.
    TElement entry;
    QVERIFY(entry.SetElement(13, QStringLiteral("C"), 2));
    QCOMPARE(entry.MassIUPAC(), carbon13);
    QCOMPARE(entry.MassLowest(), carbon13);
    QCOMPARE(entry.MassAverage(), carbon13);
    QVERIFY(qAbs(static_cast<double>(entry.TotalMassIUPAC()) - 2 * carbon13) < 1e-12);

    // Masses are computed anew after the entry changes.
    QVERIFY(entry.SetElement(-1, QStringLiteral("C"), 1));
    QCOMPARE(entry.MassIUPAC(), carbon12);
}

void TestFormulaCalc::composition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("carbon");
    QTest::addColumn<double>("hydrogen");
    QTest::addColumn<double>("nitrogen");
    QTest::addColumn<double>("oxygen");
    QTest::newRow("carbon only") << "C" << 1.0 << 0.0 << 0.0 << 0.0;
    // Carbon is 12.0107 / 60.0553 = 0.19999: the fractions rest on average masses, not on
    // monoisotopic ones.
    QTest::newRow("urea") << "CH4N2O" << 0.19999 << 0.06713 << 0.46646 << 0.26641;
    QTest::newRow("sodium chloride") << "NaCl" << 0.0 << 0.0 << 0.0 << 0.0;
    // Labelled and natural carbon both count as carbon.
    QTest::newRow("labelled ethane") << "^13CH3CH3" << (carbon13 + 12.0107) / (carbon13 + 12.0107 + 6 * 1.00794)
                                     << 6 * 1.00794 / (carbon13 + 12.0107 + 6 * 1.00794) << 0.0 << 0.0;
    // A charged formula: fractions of its whole mass, not of its mass-to-charge ratio.
    QTest::newRow("doubly charged") << "C6H8+2" << 0.89938 << 0.10063 << 0.0 << 0.0;
}

void TestFormulaCalc::composition()
{
    QFETCH(QString, text);
    QFETCH(double, carbon);
    QFETCH(double, hydrogen);
    QFETCH(double, nitrogen);
    QFETCH(double, oxygen);
    TFormula formula;
    QVERIFY(formula.Parse(text));
    const TCompositionResult c = formula.Composition();
    // The expected fractions are rounded to five decimals, which the tolerance of 2e-5 allows for.
    QVERIFY2(qAbs(c.C - carbon) < 2e-5, qPrintable(QString::number(c.C)));
    QVERIFY2(qAbs(c.H - hydrogen) < 2e-5, qPrintable(QString::number(c.H)));
    QVERIFY2(qAbs(c.N - nitrogen) < 2e-5, qPrintable(QString::number(c.N)));
    QVERIFY2(qAbs(c.O - oxygen) < 2e-5, qPrintable(QString::number(c.O)));
}

void TestFormulaCalc::compositionLimit()
{
    // Very small fractions are reported as 0. In CH100000 carbon makes up 12.0107 / 100806 =
    // 0.000119 and is kept; in CH120000 it falls to 0.0000993 and is dropped, while hydrogen keeps
    // its value.
    TFormula formula;
    QVERIFY(formula.Parse(QStringLiteral("CH100000")));
    QVERIFY(formula.Composition().C > 0.0001);
    QVERIFY(formula.Parse(QStringLiteral("CH120000")));
    QCOMPARE(formula.Composition().C, 0.0);
    QVERIFY(formula.Composition().H > 0.99);
}

void TestFormulaCalc::formulaText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised");
    QTest::newRow("glucose") << "C6H12O6" << "C6 H12 O6";
    QTest::newRow("ethanol") << "C2H5OH" << "C2 H6 O";
    QTest::newRow("sodium chloride") << "NaCl" << "Cl Na";
    QTest::newRow("acetate") << "CH3COO-" << "C2 H3 O2 -";
    QTest::newRow("double charge") << "C6H8+2" << "C6 H8 +2";
    // Both signs survive although the net charge is 0, and they move behind the atoms with plus
    // first.
    QTest::newRow("both signs last") << "-C6H8+" << "C6 H8 + -";
    QTest::newRow("CHNOPS first, then the alphabet") << "SBrPClONaHCB" << "C H O P S B Br Cl Na";
    // The label itself is not printed, but it moves the carbon out of its leading place and behind
    // H.
    QTest::newRow("heavy labels join the alphabet") << "^13CH4" << "H4 C";
    QTest::newRow("deuterium") << "C^2H4" << "C H4";
    QTest::newRow("light label leads") << "^12CH4" << "C H4";
    QTest::newRow("zero count left out") << "C0H4" << "H4";
    QTest::newRow("single atom") << "Fe" << "Fe";
    // The parse succeeds, yet the only entry has count 0, so nothing is left to print.
    QTest::newRow("no atoms") << "C0" << "";
}

void TestFormulaCalc::formulaText()
{
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    TFormula formula;
    QVERIFY(formula.Parse(text));
    QCOMPARE(formula.FormulaText(), normalised);
}

void TestFormulaCalc::displayTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("percentage");
    QTest::addColumn<QString>("text");
    QTest::newRow("mass rounds") << 180.06339 << false << "180.0634";
    // A locale's thousands separator, as in 12,345.6789, must not appear.
    QTest::newRow("no digit grouping") << 12345.67891 << false << "12345.6789";
    QTest::newRow("zero mass") << 0.0 << false << "0.0000";
    QTest::newRow("fraction") << 0.40001 << true << "40.00 %";
    // The argument is a fraction: 0.0671378 becomes 6.71378 and is cut to two decimals by
    // rounding.
    QTest::newRow("small fraction") << 0.0671378 << true << "6.71 %";
    QTest::newRow("whole") << 1.0 << true << "100.00 %";
}

void TestFormulaCalc::displayTexts()
{
    QFETCH(double, value);
    QFETCH(bool, percentage);
    QFETCH(QString, text);
    QCOMPARE(percentage ? FormulaDisplay::PercentageText(value) : FormulaDisplay::MassText(value), decimal(text));
}

QTEST_GUILESS_MAIN(TestFormulaCalc)
#include "tst_formulacalc.moc"
