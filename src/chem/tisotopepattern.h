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
class TIsotopePattern
{
public:
    struct TOptions {
        double Window = 0.01;          // Da
        double ThresholdPercent = 0.1; // of the highest peak
    };

    // Peaks in ascending mass; empty for a formula without entries.
    static QList<TIsotopePeak> Calculate(TFormula &formula, const TOptions &options);
    static QList<TIsotopePeak> Calculate(TFormula &formula) { return Calculate(formula, TOptions()); }
};

} // namespace MS
