#pragma once

#include "csvtable.h"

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

    CsvTable ElementDataBase;
    CsvTable IsotopDataBase;
    int colElemSym_, colElemName_, colNoIso_;
    int colIsoSym_, colIsoMass_, colIsoAbundan_, colIndex_, colIso_;
    mutable std::vector<RowNumbers> isotopeNumbers_;
};

} // namespace MS
