#pragma once

#include <QLocale>
#include <QString>

namespace MS {

// How masses and percentages are shown to the user: fixed-point in the
// user's locale, without digit grouping.
class FormulaDisplay
{
public:
    // 4 decimals after rounding to 15 significant digits ("180.0634").
    static QString MassText(double mass, const QLocale &locale = QLocale::system());
    // A 0..1 fraction as per cent with 2 decimals after rounding to 10
    // significant digits, followed by " %" ("40.00 %").
    static QString PercentageText(double fraction, const QLocale &locale = QLocale::system());

private:
    static QString FixedText(double value, int precision, int decimals, const QLocale &locale);
};

} // namespace MS
