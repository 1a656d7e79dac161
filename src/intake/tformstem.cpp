#include "tformstem.h"

#include <QDate>
#include <QRegularExpression>

namespace Quorvel::Intake {

std::optional<TFormStem> TFormStem::Parse(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(.+)_([0-9]{2})([0-9]{2})_([^_]+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // 29 February is a valid day of a form; any leap year checks it.
    if (!QDate(2000, match.captured(2).toInt(), match.captured(3).toInt()).isValid())
        return std::nullopt;
    return TFormStem{match.captured(1), match.captured(2) + match.captured(3), match.captured(4)};
}

} // namespace Quorvel::Intake
