/*
 * Limits what can be typed into a number field and turns its text into a value.
 */
#include "tnumbervalidator.h"

#include <QLocale>
#include <QRegularExpression>

namespace Quorvel::Forms {

TNumberValidator::TNumberValidator(int decimals, double minimum, double maximum, QObject *parent)
    : QValidator(parent), decimals_(decimals), minimum_(minimum), maximum_(maximum)
{
}

QValidator::State TNumberValidator::validate(QString &input, int &) const
{
    if (input.isEmpty())
        return Acceptable;
    const QLocale numbers = locale();
    const QString sign = minimum_ < 0 ? QStringLiteral("-?") : QString();
    const QString fraction =
        decimals_ > 0 ? QStringLiteral("(%1[0-9]{0,%2})?").arg(QRegularExpression::escape(numbers.decimalPoint())).arg(decimals_)
                      : QString();
    const QRegularExpression shape(QRegularExpression::anchoredPattern(sign + QStringLiteral("[0-9]*") + fraction));
    if (!shape.match(input).hasMatch())
        return Invalid;
    bool ok = false;
    const double value = numbers.toDouble(input, &ok);
    if (!ok)
        return Intermediate; // "-" or a lone decimal point on the way to a number
    // Out of range is Invalid, so the key is refused at once. The minimum must therefore not be
    // above 0: with 10, the 1 of 15 could not be typed.
    return value >= minimum_ && value <= maximum_ ? Acceptable : Invalid;
}

double TNumberValidator::Value(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    return ok ? value : 0;
}

} // namespace Quorvel::Forms
