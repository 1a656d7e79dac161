/*
 * Works out an isotope pattern by multiplying mass distributions: each formula entry gives the
 * distribution of one atom, power raises it to the entry's count, and combine folds the result
 * into the running pattern. After each combination nearby peaks are merged and negligible ones
 * pruned, which keeps the lists short enough for the next step. Calculate then scales to the
 * highest peak, applies the threshold and divides by the charge. A step that would grow too large
 * throws TooManyPeaks, which Calculate turns into an error text and an empty list.
 */
#include "tisotopepattern.h"

#include "telement.h"
#include "tformula.h"
#include "tpsedmodul.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace MS {

namespace {

struct Peak {
    double mass;
    double probability;
};
using Distribution = std::vector<Peak>;

// Below this share of the highest peak a partial distribution drops a peak:
// far under any threshold shown, so the intensities stay exact to the
// shown digits while large molecules stay fast.
constexpr double PruneRelative = 1e-9;

// Sorts by mass and merges peaks within `window` of the cluster's mean mass.
void merge(Distribution &peaks, double window)
{
    // The single pass below compares a peak only with the last cluster, so it depends on ascending
    // mass.
    std::sort(peaks.begin(), peaks.end(), [](const Peak &a, const Peak &b) { return a.mass < b.mass; });
    Distribution merged;
    merged.reserve(peaks.size());
    for (const Peak &p : peaks) {
        // The distance is taken from the cluster's current mean, which moves as peaks join. With a
        // window of 0.01, peaks at 100.000 (0.6) and 100.008 (0.2) merge to 100.002, and one at
        // 100.011 then joins too, although it lies 0.011 from the first.
        if (!merged.empty() && p.mass - merged.back().mass <= window) {
            Peak &c = merged.back();
            const double total = c.probability + p.probability;
            // Two peaks of zero probability would divide zero by zero; the cluster then keeps its
            // first mass.
            if (total > 0)
                c.mass = (c.mass * c.probability + p.mass * p.probability) / total;
            c.probability = total;
        } else {
            merged.push_back(p);
        }
    }
    peaks.swap(merged);
}

void prune(Distribution &peaks)
{
    double highest = 0;
    for (const Peak &p : peaks)
        highest = std::max(highest, p.probability);
    const double floor = highest * PruneRelative;
    std::erase_if(peaks, [floor](const Peak &p) { return p.probability < floor; });
}

// Thrown when one step would form more peaks than the bound allows.
struct TooManyPeaks {
};

Distribution combine(const Distribution &a, const Distribution &b, double window)
{
    // Checked in 64 bits and before the reserve, so an oversized product costs no memory: 1000 by
    // 2000 peaks still pass, 1500 by 1500 do not.
    if (qint64(a.size()) * qint64(b.size()) > TIsotopePattern::MaxCombinations)
        throw TooManyPeaks();
    Distribution out;
    out.reserve(a.size() * b.size());
    for (const Peak &x : a)
        for (const Peak &y : b)
            out.push_back({x.mass + y.mass, x.probability * y.probability});
    merge(out, window);
    prune(out);
    return out;
}

// The isotopes of one atom of the entry with their probabilities.
Distribution atomDistribution(const TElement &entry)
{
    TPSEDModul &tables = TPSEDModul::Instance();
    const int rows = tables.LocateIsotopeBlock(entry.Symbol);
    Distribution atom;
    if (rows <= 0)
        return atom;
    // LocateIsotopeBlock has left the cursor on the block's first row, so this reads that row; the
    // loop then moves on row by row.
    Peak mostAbundant{tables.IsotopeMass(), tables.IsotopeAbundance()};
    for (int i = 0; i < rows; ++i, tables.NextIsotope()) {
        const Peak row{tables.IsotopeMass(), tables.IsotopeAbundance()};
        // A negative Isotope means the natural mixture; otherwise just the row with that isotope
        // number counts, with certainty.
        if (entry.Isotope >= 0) {
            if (tables.IsotopeNumber() == entry.Isotope)
                return {{row.mass, 1.0}};
            continue;
        }
        if (row.probability > mostAbundant.probability)
            mostAbundant = row;
        if (row.probability > 0)
            atom.push_back(row);
    }
    if (entry.Isotope >= 0)
        return {};
    double total = 0;
    for (const Peak &p : atom)
        total += p.probability;
    // Without natural abundances (an unstable element, a charge) the atom
    // weighs what the monoisotopic rule gives.
    if (total <= 0)
        return {{mostAbundant.mass, 1.0}};
    // Scaled to a sum of 1, so the table may hold percent or fractions. Unscaled percentages would
    // overflow a double in power: 200 atoms at nearly 100 come close to 1e400.
    for (Peak &p : atom)
        p.probability /= total;
    return atom;
}

// `atom` taken `count` times, by squaring.
Distribution power(Distribution atom, int count, double window)
{
    // One peak of mass 0 and probability 1 is the neutral element of combine. For count 5 the
    // result takes atom, skips the square, then takes the fourth power: 1 + 4 = 5.
    Distribution result{{0.0, 1.0}};
    while (count > 0) {
        if (count & 1)
            result = combine(result, atom, window);
        count >>= 1;
        // No squaring after the last bit: it would be wasted work and could exceed the peak bound
        // for nothing.
        if (count > 0)
            atom = combine(atom, atom, window);
    }
    return result;
}

} // namespace

namespace {

qint64 atomCount(TFormula &formula)
{
    qint64 atoms = 0;
    for (int i = 0; i < formula.Count(); ++i)
        atoms += std::max(0, formula.Items(i)->Count);
    return atoms;
}

QList<TIsotopePeak> refused(QString *error, const QString &why)
{
    if (error)
        *error = QStringLiteral("the isotope pattern %1 is too large to work out").arg(why);
    return {};
}

} // namespace

QList<TIsotopePeak> TIsotopePattern::Calculate(TFormula &formula, const TOptions &options, QString *error)
{
    const qint64 atoms = atomCount(formula);
    if (atoms > MaxAtoms)
        return refused(error, QStringLiteral("of %1 atoms (more than %2)").arg(atoms).arg(MaxAtoms));
    const double window = std::max(0.0, options.Window);
    // Starts as the neutral peak at mass 0; `any` records whether an entry was folded in, so that
    // this seed is never returned as a peak.
    Distribution pattern{{0.0, 1.0}};
    bool any = false;
    try {
        for (int i = 0; i < formula.Count(); ++i) {
            const TElement &entry = *formula.Items(i);
            if (entry.Count <= 0)
                continue;
            const Distribution atom = atomDistribution(entry);
            if (atom.empty())
                continue;
            pattern = combine(pattern, power(atom, entry.Count, window), window);
            any = true;
        }
    } catch (const TooManyPeaks &) {
        return refused(error, QStringLiteral("with a window of %1 Da (more than %2 peaks in one step; a wider window "
                                             "merges more of them)")
                                  .arg(window)
                                  .arg(MaxCombinations));
    }
    QList<TIsotopePeak> peaks;
    if (!any || pattern.empty())
        return peaks;
    merge(pattern, window);
    double highest = 0;
    for (const Peak &p : pattern)
        highest = std::max(highest, p.probability);
    const int charge = std::abs(formula.Charge);
    for (const Peak &p : pattern) {
        const double intensity = 100.0 * p.probability / highest;
        // The small allowance keeps a peak that lies exactly on the threshold but was rounded just
        // below it.
        if (intensity + 1e-12 < options.ThresholdPercent)
            continue;
        peaks.append({charge > 0 ? p.mass / charge : p.mass, intensity});
    }
    return peaks;
}

} // namespace MS
