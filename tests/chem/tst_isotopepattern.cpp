// Isotope patterns from the shipped isotope table, checked against patterns
// worked out by hand and against a plain convolution over every atom.
#include "chemtestsupport.h"
#include "tformula.h"
#include "tisotopepattern.h"
#include "tpsedmodul.h"

#include <QtTest>
#include <map>

using namespace MS;

namespace {

// Every atom convolved one by one, nothing pruned, peaks merged only at the
// end by whole mass number: the reference for small molecules.
std::map<long, double> bruteForce(const QString &text)
{
    // Meant for neutral formulas without labels: it takes every isotope of each symbol, whatever
    // the entry's label, and does not divide by a charge.
    TFormula formula;
    if (!formula.Parse(text))
        qFatal("cannot parse %s", qPrintable(text));
    // Starts from a single peak of mass 0 and probability 1, so the first atom simply yields its
    // own isotopes.
    std::map<double, double> peaks{{0.0, 1.0}};
    TPSEDModul &tables = TPSEDModul::Instance();
    for (int i = 0; i < formula.Count(); ++i) {
        const TElement &entry = *formula.Items(i);
        std::vector<std::pair<double, double>> atom;
        // Places the shared table cursor on the first isotope of the symbol and returns the number
        // of rows. Mass and abundance must both be read before NextIsotope moves on.
        const int rows = tables.LocateIsotopeBlock(entry.Symbol);
        double total = 0;
        for (int r = 0; r < rows; ++r, tables.NextIsotope()) {
            atom.emplace_back(tables.IsotopeMass(), tables.IsotopeAbundance());
            total += tables.IsotopeAbundance();
        }
        for (int n = 0; n < entry.Count; ++n) {
            std::map<double, double> next;
            // Each peak so far is combined with each isotope: masses add and probabilities
            // multiply. Dividing by the total turns abundances into fractions, whatever they sum
            // to.
            for (const auto &[mass, p] : peaks)
                for (const auto &[m, a] : atom)
                    next[mass + m] += p * a / total;
            peaks.swap(next);
        }
    }
    // Combinations reached in different orders may differ in the last bits of their mass and
    // remain separate keys; rounding to whole numbers brings them together.
    std::map<long, double> nominal;
    for (const auto &[mass, p] : peaks)
        nominal[std::lround(mass)] += p;
    // The tallest peak is scaled to 100, the same scale the calculated patterns use.
    double highest = 0;
    for (const auto &[m, p] : nominal)
        highest = std::max(highest, p);
    for (auto &[m, p] : nominal)
        p = 100 * p / highest;
    return nominal;
}

QList<TIsotopePeak> pattern(const QString &text, TIsotopePattern::TOptions options = {})
{
    // A text that does not parse is a mistake in the test itself, so the run is aborted instead of
    // comparing an empty pattern.
    TFormula formula;
    if (!formula.Parse(text))
        qFatal("cannot parse %s", qPrintable(text));
    return TIsotopePattern::Calculate(formula, options);
}

} // namespace

class TestIsotopePattern : public QObject
{
    Q_OBJECT

    std::unique_ptr<TPSEDModul> tables_;

private slots:
    void initTestCase() { tables_ = std::make_unique<TPSEDModul>(ChemTest::shippedTablesFolder()); }

    void handCheckedPatterns_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QList<double>>("intensities"); // M, M+2, M+4 ...
        // With r = 0.32 as the ratio of heavy to light chlorine, two atoms give 1 : 2r : r * r,
        // that is 100, 64 and 10.
        QTest::newRow("CH2Cl2") << "CH2Cl2" << QList<double>{100, 64, 10};
        // The two bromine isotopes are almost equally common, so the mixed molecule is the tallest
        // peak and the outer two reach about half of it.
        QTest::newRow("Br2") << "Br2" << QList<double>{51, 100, 49};
    }
    void handCheckedPatterns()
    {
        QFETCH(QString, formula);
        QFETCH(QList<double>, intensities);
        // The options are the merging window in Da and then the lowest intensity to keep.
        const QList<TIsotopePeak> peaks = pattern(formula, {0.5, 1.0});
        // Serves as the peak M, which relies on the list being sorted by rising mass.
        const double first = peaks.first().Mass;
        for (int k = 0; k < intensities.size(); ++k) {
            // The heavy isotopes of Cl and Br lie slightly less than 2 Da above the light ones,
            // hence the tolerance of 0.1 instead of an exact step.
            const auto peak = std::find_if(peaks.begin(), peaks.end(),
                                           [&](const TIsotopePeak &p) { return std::fabs(p.Mass - first - 2 * k) < 0.1; });
            QVERIFY2(peak != peaks.end(), qPrintable(QStringLiteral("no M+%1").arg(2 * k)));
            QVERIFY2(std::fabs(peak->Intensity - intensities[k]) < 2.0,
                     qPrintable(QStringLiteral("M+%1: %2").arg(2 * k).arg(peak->Intensity)));
        }
    }

    void agreesWithPlainConvolution_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::newRow("CH2Cl2") << "CH2Cl2";
        QTest::newRow("Br2") << "Br2";
        QTest::newRow("glucose") << "C6H12O6";
        QTest::newRow("thiophene") << "C4H4S";
        QTest::newRow("SnCl2") << "SnCl2";
    }
    void agreesWithPlainConvolution()
    {
        QFETCH(QString, formula);
        const auto reference = bruteForce(formula);
        // A window of 0.5 Da merges the fine structure into nominal masses.
        const QList<TIsotopePeak> peaks = pattern(formula, {0.5, 0.0});
        for (const auto &[nominal, intensity] : reference) {
            // Peaks this small are no larger than the tolerance of the comparison below.
            if (intensity < 0.1)
                continue;
            // More than one calculated peak may round to the same whole mass, so their intensities
            // are added up before comparing.
            double found = 0;
            for (const TIsotopePeak &p : peaks)
                if (std::lround(p.Mass) == nominal)
                    found += p.Intensity;
            QVERIFY2(std::fabs(found - intensity) <= 0.1,
                     qPrintable(QStringLiteral("%1 at %2: %3 instead of %4").arg(formula).arg(nominal).arg(found).arg(intensity)));
        }
    }

    void monoisotopicPeakIsTheIUPACMass_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::newRow("glucose") << "C6H12O6";
        QTest::newRow("Br2") << "Br2";
        // The most abundant iron isotope, 56, is not the lightest, so the peak looked for is not
        // the first of the pattern.
        QTest::newRow("ferrocene") << "Fe(C5H5)2";
        // MonoMassIUPAC is already divided by the charge, so it can be compared with the peak
        // positions directly.
        QTest::newRow("dication") << "C6H8+2";
        QTest::newRow("labelled") << "^13CH3COO-";
    }
    void monoisotopicPeakIsTheIUPACMass()
    {
        QFETCH(QString, formula);
        TFormula parsed;
        QVERIFY(parsed.Parse(formula));
        const double iupac = static_cast<double>(parsed.MonoMassIUPAC());
        const QList<TIsotopePeak> peaks = TIsotopePattern::Calculate(parsed);
        const bool present = std::any_of(peaks.begin(), peaks.end(),
                                         [&](const TIsotopePeak &p) { return std::fabs(p.Mass - iupac) < 1e-3; });
        // Comes before the search for the maximum, which may be dereferenced only if the list has
        // a peak.
        QVERIFY2(present, qPrintable(QStringLiteral("%1: no peak at %2").arg(formula).arg(iupac, 0, 'f', 4)));
        QCOMPARE(std::max_element(peaks.begin(), peaks.end(), [](auto &a, auto &b) { return a.Intensity < b.Intensity; })->Intensity,
                 100.0);
    }

    void chargeGivesMassToCharge()
    {
        // The neutral molecule starts near 80.0626 and the ion near 40.0308; half of the former is
        // 40.0313, well within the tolerance.
        const QList<TIsotopePeak> neutral = pattern(QStringLiteral("C6H8"));
        const QList<TIsotopePeak> dication = pattern(QStringLiteral("C6H8+2"));
        QVERIFY(!dication.isEmpty());
        // the two electrons' table masses aside, the ion appears at half the mass
        QVERIFY(std::fabs(dication.first().Mass - neutral.first().Mass / 2) < 0.01);
    }

    void thresholdAndWindow()
    {
        // Both calls use the same window, so the difference in length comes from the threshold
        // alone.
        const QList<TIsotopePeak> all = pattern(QStringLiteral("C60"), {0.01, 0.0});
        const QList<TIsotopePeak> shown = pattern(QStringLiteral("C60"), {0.01, 5.0});
        QVERIFY(all.size() > shown.size());
        for (const TIsotopePeak &p : shown)
            QVERIFY(p.Intensity >= 5.0);
        // a wide window leaves one peak per nominal mass at most
        const QList<TIsotopePeak> wide = pattern(QStringLiteral("C6H12O6"), {0.5, 0.0});
        // Neighbours must lie further apart than the window, or they should have been merged.
        for (int i = 1; i < wide.size(); ++i)
            QVERIFY(wide[i].Mass - wide[i - 1].Mass > 0.5);
    }

    // Beyond the bounds nothing is worked out: the formula is refused with
    // a reason instead of taking minutes and gigabytes.
    void tooLargePatternsAreRefused_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<double>("window");
        QTest::addColumn<QString>("error");
        QTest::newRow("a billion atoms") << "C1000000000" << 0.01
                                         << "the isotope pattern of 1000000000 atoms (more than 100000) is too large to work out";
        // 50000 + 50001 atoms, one more than the limit, which itself is still accepted as the test
        // further down shows.
        QTest::newRow("one atom over the bound") << "C50000H50001" << 0.01
                                                 << "the isotope pattern of 100001 atoms (more than 100000) is too large to work out";
        // Few enough atoms, but seven elements and a window of 0 leave too many distinct masses;
        // this bound is checked on the peaks of a step and not on the formula.
        QTest::newRow("fine structure of a large molecule")
            << "C1000H1500N300O400S30Cl20Br20" << 0.0
            << "the isotope pattern with a window of 0 Da (more than 2000000 peaks in one step; a wider window merges "
               "more of them) is too large to work out";
    }
    void tooLargePatternsAreRefused()
    {
        QFETCH(QString, formula);
        QFETCH(double, window);
        QFETCH(QString, error);
        TFormula parsed;
        // The formula itself is valid: the refusal must come from the pattern calculation and not
        // from the parser.
        QVERIFY(parsed.Parse(formula));
        QString reason;
        QVERIFY(TIsotopePattern::Calculate(parsed, {window, 0.1}, &reason).isEmpty());
        QCOMPARE(reason, error);
        // Without a place for the reason the answer is the same empty pattern.
        QVERIFY(TIsotopePattern::Calculate(parsed, {window, 0.1}).isEmpty());
    }

    // The largest molecules within the bounds are worked out in full, also
    // without a window.
    void patternsWithinTheBoundsAreWorkedOut_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<double>("window");
        // Exactly at the limit of 100000 atoms.
        QTest::newRow("100000 atoms") << "C50000H50000" << 0.01;
        QTest::newRow("insulin without a window") << "C257H383N65O77S6" << 0.0;
    }
    void patternsWithinTheBoundsAreWorkedOut()
    {
        QFETCH(QString, formula);
        QFETCH(double, window);
        TFormula parsed;
        QVERIFY(parsed.Parse(formula));
        QString reason;
        const QList<TIsotopePeak> peaks = TIsotopePattern::Calculate(parsed, {window, 0.1}, &reason);
        // An empty reason tells a pattern that was worked out from one that was refused.
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QVERIFY(peaks.size() > 5);
    }

    void largeMoleculesFinish()
    {
        // At about 1.1 % carbon-13, 257 carbons hold between two and three heavy atoms on average,
        // so the peak without any is not the tallest.
        const QList<TIsotopePeak> insulin = pattern(QStringLiteral("C257H383N65O77S6"));
        QVERIFY(insulin.size() > 5);
        // the most intense peak of insulin is not the monoisotopic one
        QVERIFY(insulin.first().Intensity < 100.0);
    }
};

// Runs the tests on a QCoreApplication, without a display. The moc output is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestIsotopePattern)
#include "tst_isotopepattern.moc"
