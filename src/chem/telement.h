#pragma once

#include "tpsedmodul.h"

#include <QString>

namespace MS {

// One entry of a formula: an element symbol, an optional isotope label
// (-1 for the natural element) and an atom count, validated against the
// element and isotope tables. The three atom masses are computed on first
// use and kept until the next successful SetElement.
class TElement
{
public:
    TElement() = default;

    bool SetSymbol(const QString &symbol);
    bool SetIsotope(int massNumber);
    bool SetCount(int count);
    bool SetElement(int massNumber, const QString &symbol, int count);
    static bool IsElementSymbol(const QString &text);
    void Assign(const TElement &other);
    bool TakeError(QString &message, QString &caption);

    double MassIUPAC();
    double MassLowest();
    double MassAverage();
    long double TotalMassIUPAC();
    long double TotalMassLowest();
    long double TotalMassAverage();

    QString ErrorMessage;
    QString ErrorCaption;
    int Isotope = 0;
    QString Symbol;
    int Count = 0;
    bool Valid = false;

private:
    // All three masses of the entry at once.
    TPSEDModul::TBlockMasses BlockMasses() const;
    void FillCache();

    double massIUPAC_ = 0;
    double massLowest_ = 0;
    double massAverage_ = 0;
    bool cachedIUPAC_ = false;
    bool cachedLowest_ = false;
    bool cachedAverage_ = false;
};

} // namespace MS
