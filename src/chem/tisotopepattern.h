#pragma once

#include <QList>
#include <QString>

namespace MS {

class TFormula;

// One line of an isotope pattern: mass (m/z for a charged formula) and
// intensity relative to the highest peak (100).
struct TIsotopePeak {
    double Mass = 0;
    double Intensity = 0;
};

// The isotope pattern of a parsed formula from the isotope table: every
// entry's isotopes combined by their natural abundances (a labelled entry
// is its one isotope), peaks closer than the window merged into their
// intensity-weighted mean, peaks below the threshold left out.
//
// The work grows with the number of atoms and, more steeply, with a narrow
// window, which keeps the fine structure apart. A formula beyond MaxAtoms, or
// one that would form more than MaxCombinations peaks in one step, is refused
// before the memory and time run out; a protein of insulin's size takes a
// small part of either bound.
class TIsotopePattern
{
public:
    struct TOptions {
        double Window = 0.01;          // Da
        double ThresholdPercent = 0.1; // of the highest peak
    };

    static constexpr qint64 MaxAtoms = 100000;
    static constexpr qint64 MaxCombinations = 2000000;

    // Peaks in ascending mass; empty for a formula without entries and for
    // one beyond the bounds, for which error (when given) says so.
    static QList<TIsotopePeak> Calculate(TFormula &formula, const TOptions &options, QString *error);
    static QList<TIsotopePeak> Calculate(TFormula &formula, const TOptions &options)
    {
        return Calculate(formula, options, nullptr);
    }
    static QList<TIsotopePeak> Calculate(TFormula &formula) { return Calculate(formula, TOptions(), nullptr); }
};

} // namespace MS
