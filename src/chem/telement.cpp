/*
 * Checks a symbol, isotope and count against the shared element tables and draws the entry's
 * masses from them. SetElement runs the three setters in order, because the isotope is looked up
 * under the symbol just stored. The first mass asked for fills all three cached ones, and the
 * totals multiply them by the count. A refused symbol or isotope leaves a message for TakeError to
 * hand over and clear.
 */
#include "telement.h"

#include "tpsedmodul.h"

namespace MS {

bool TElement::SetSymbol(const QString &symbol)
{
    // A refused symbol leaves the old one in place; TFormula::ParseTokens compares the two to tell
    // an unknown symbol from an unknown isotope.
    if (!TPSEDModul::Instance().LocateElement(symbol)) {
        ErrorMessage = QStringLiteral("Error: ") + symbol + QStringLiteral(" is no Element!");
        ErrorCaption = QStringLiteral("Non Existing Element");
        return false;
    }
    Symbol = symbol;
    return true;
}

bool TElement::SetIsotope(int massNumber)
{
    // Numbers below 1 are stored without a lookup; the parser passes -1 for an entry without a
    // label.
    if (massNumber < 1) {
        Isotope = massNumber;
        return true;
    }
    TPSEDModul &tables = TPSEDModul::Instance();
    const int steps = tables.LocateIsotopeBlock(Symbol);
    for (int i = 0; i < steps; ++i) {
        if (tables.IsotopeNumber() == massNumber) {
            Isotope = massNumber;
            return true;
        }
        tables.NextIsotope();
    }
    ErrorMessage = QString::number(massNumber) + QStringLiteral(" is no Isotop of Element ") + Symbol + u'!';
    ErrorCaption = QStringLiteral("Non Existing Isotop Error");
    return false;
}

bool TElement::SetCount(int count)
{
    Count = count;
    return true;
}

bool TElement::SetElement(int massNumber, const QString &symbol, int count)
{
    // The chain stops at the first refusal, so a refused isotope leaves the new symbol beside the
    // old isotope and count, with Valid false.
    Valid = SetSymbol(symbol) && SetIsotope(massNumber) && SetCount(count);
    if (Valid)
        cachedIUPAC_ = cachedLowest_ = cachedAverage_ = false;
    return Valid;
}

bool TElement::IsElementSymbol(const QString &text)
{
    return TPSEDModul::Instance().LocateElement(text);
}

void TElement::Assign(const TElement &other)
{
    Isotope = other.Isotope;
    Symbol = other.Symbol;
    Count = other.Count;
    // Nothing is looked up again here, so the source should be an entry that SetElement accepted.
    Valid = true;
    cachedIUPAC_ = cachedLowest_ = cachedAverage_ = false;
}

bool TElement::TakeError(QString &message, QString &caption)
{
    // With no message pending, the caller's strings stay untouched.
    if (ErrorMessage.isEmpty())
        return false;
    message = ErrorMessage;
    caption = ErrorCaption;
    ErrorMessage.clear();
    ErrorCaption.clear();
    return true;
}

TPSEDModul::TBlockMasses TElement::BlockMasses() const
{
    TPSEDModul &tables = TPSEDModul::Instance();
    if (Isotope < 0)
        return tables.NaturalMasses(Symbol);

    // A labelled entry weighs what its isotope weighs, by every rule.
    TPSEDModul::TBlockMasses result;
    const int steps = tables.LocateIsotopeBlock(Symbol);
    for (int i = 0; i < steps; ++i) {
        if (tables.IsotopeNumber() == Isotope) {
            result.found = true;
            result.iupac = result.lowest = result.average = tables.IsotopeMass();
            return result;
        }
        tables.NextIsotope();
    }
    return result;
}

void TElement::FillCache()
{
    const TPSEDModul::TBlockMasses masses = BlockMasses();
    if (!masses.found)
        return; // unknown symbol or label: 0, and nothing is kept
    massIUPAC_ = masses.iupac;
    massLowest_ = masses.lowest;
    massAverage_ = masses.average;
    cachedIUPAC_ = cachedLowest_ = cachedAverage_ = true;
}

double TElement::MassIUPAC()
{
    if (!cachedIUPAC_)
        FillCache();
    // A flag still unset after FillCache means the lookup failed; the next call tries it again.
    return cachedIUPAC_ ? massIUPAC_ : 0.0;
}

double TElement::MassLowest()
{
    if (!cachedLowest_)
        FillCache();
    return cachedLowest_ ? massLowest_ : 0.0;
}

double TElement::MassAverage()
{
    if (!cachedAverage_)
        FillCache();
    return cachedAverage_ ? massAverage_ : 0.0;
}

long double TElement::TotalMassIUPAC()
{
    // Widening the count first makes the product a long double one.
    return static_cast<long double>(Count) * MassIUPAC();
}

long double TElement::TotalMassLowest()
{
    return static_cast<long double>(Count) * MassLowest();
}

long double TElement::TotalMassAverage()
{
    return static_cast<long double>(Count) * MassAverage();
}

} // namespace MS
