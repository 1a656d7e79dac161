#pragma once

#include "csvtable.h"
#include "shortsymbolindex.h"

#include <QString>
#include <vector>

namespace MS {

// The element and isotope tables, loaded once from "ELEMENTE.csv" and
// "ISOTOPE.csv" and read through cursor-style lookups. One instance lives for
// the whole run; TElement reaches it through Instance().
class TPSEDModul
{
public:
    // Loads both tables from the folder (the program's folder by default).
    // A missing file shows its message and requests an orderly stop.
    explicit TPSEDModul(const QString &folder = QString());
    ~TPSEDModul();
    TPSEDModul(const TPSEDModul &) = delete;
    TPSEDModul &operator=(const TPSEDModul &) = delete;

    static TPSEDModul &Instance();
    static bool HasInstance();

    bool LocateElement(const QString &symbol);
    bool LocateElement(std::string_view symbol);
    bool LocateIsotope(const QString &symbol);
    double IsotopeMass() const;
    double IsotopeAbundance() const;
    int IsotopeIndex() const;
    int IsotopeNumber() const;
    QString ElementName() const;
    int IsotopeCount() const;
    void NextIsotope();

    // Makes the first isotope row of the element's block current and gives
    // the number of rows a walk of the block visits: NOISO, but never past the
    // end of the table; -1 when the element or its isotope rows are unknown.
    int LocateIsotopeBlock(const QString &symbol);

    // The masses of an element's isotope block: the most abundant isotope's
    // (IUPAC), the lightest and the abundance-weighted average.
    struct TBlockMasses {
        bool found = false;
        double iupac = 0;
        double lowest = 0;
        double average = 0;
    };
    // The natural element's masses; the block is walked once per element.
    TBlockMasses NaturalMasses(const QString &symbol);

    // The symbol of the current element row, made once per row and shared.
    const QString &CurrentElementSymbol();

    // A table number with "." or "," as decimal separator.
    double TableFloat(const std::string &text) const;

    QChar DecimalChar;

private:
    // Table numbers are converted once per row and kept; a text that is no
    // number still fails at the read that needs it.
    struct RowNumbers {
        bool converted = false;
        double mass = 0;
        double abundance = 0;
        int isotope = 0;
    };
    const RowNumbers &CurrentIsotopeNumbers() const;
    TBlockMasses WalkNaturalBlock(const QString &symbol);
    void IndexElementSymbols();

    struct KeptMasses {
        bool known = false;
        TBlockMasses masses;
    };

    CsvTable ElementDataBase;
    CsvTable IsotopDataBase;
    int colElemSym_, colElemName_, colNoIso_;
    int colIsoSym_, colIsoMass_, colIsoAbundan_, colIndex_, colIso_;
    mutable std::vector<RowNumbers> isotopeNumbers_;
    // Both indexed by element row.
    std::vector<KeptMasses> naturalMasses_;
    std::vector<QString> elementSymbols_;
    ShortSymbolIndex symbolRows_;
    bool symbolRowsComplete_ = false;
};

} // namespace MS
