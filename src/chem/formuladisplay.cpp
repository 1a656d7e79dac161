/*
 * Writes doubles as locale text after rounding twice, first to significant digits, then to fixed
 * decimals.
 */
#include "formuladisplay.h"

#include <cmath>

namespace MS {

QString FormulaDisplay::FixedText(double value, int precision, int decimals, const QLocale &locale)
{
    QLocale numbers = locale;
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    // The detour through text drops binary noise past `precision` digits: at 15 digits
    // 0.30000000000000004 comes back as 0.3 before the decimals are cut.
    const double rounded = QString::number(value, 'g', precision).toDouble();
    // Beyond `precision` integer digits fixed-point would invent digits.
    if (std::isfinite(rounded) && std::fabs(rounded) >= std::pow(10.0, precision))
        return numbers.toString(rounded, 'E', precision - 1);
    return numbers.toString(rounded, 'f', decimals);
}

QString FormulaDisplay::MassText(double mass, const QLocale &locale)
{
    return FixedText(mass, 15, 4, locale);
}

QString FormulaDisplay::PercentageText(double fraction, const QLocale &locale)
{
    return FixedText(fraction * 100, 10, 2, locale) + QStringLiteral(" %");
}

} // namespace MS
