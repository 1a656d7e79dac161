/*
 * Builds and checks NameIDs from text alone, without looking up which ones are taken. Candidates
 * runs the names through UpperCase and then FoldUmlauts, and FormatProblem uses the same folding
 * to detect umlauts.
 */
#include "tnameid.h"

namespace Quorvel::Admin {

QString TNameID::FoldUmlauts(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded) {
        switch (c.unicode()) {
        case 0x00C4: // Ä
        case 0x00E4: // ä
            c = u'A';
            break;
        case 0x00D6: // Ö
        case 0x00F6: // ö
            c = u'O';
            break;
        case 0x00DC: // Ü
        case 0x00FC: // ü
            c = u'U';
            break;
        case 0x00DF: // ß
            c = u'S';
            break;
        default:
            break;
        }
    }
    return folded;
}

QString TNameID::UpperCase(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper)
        c = c.toUpper();
    return upper;
}

QStringList TNameID::Candidates(const QString &givenName, const QString &surname)
{
    const QString given = UpperCase(givenName.trimmed());
    const QString sur = UpperCase(surname.trimmed());
    QStringList candidates;
    for (int digit = 9; digit >= 1; --digit) {
        const QString number = QString::number(digit);
        // Folding replaces one character by one, so it can follow the cut to letters. Jörg Öhm
        // gives 9JO and 9OH, then 8JO and 8OH, down to 1OH: 18 entries.
        candidates << FoldUmlauts(number + given.left(1) + sur.left(1));
        candidates << FoldUmlauts(number + sur.left(2));
    }
    return candidates;
}

std::optional<QString> TNameID::FormatProblem(const QString &nameID)
{
    const QString id = nameID.trimmed();
    // The empty test must come first, since at(0) needs a character.
    if (id.isEmpty() || !QStringLiteral("0123456789").contains(id.at(0)))
        return QStringLiteral("Name ID must start with number!");
    if (id.size() != 3)
        return QStringLiteral("Name ID must have exactly 3 characters!");
    // Folding changes a text only when it holds an umlaut or ß, so 9ÄB fails here while 9AB
    // passes.
    if (FoldUmlauts(id) != id)
        return QStringLiteral("Name ID must not contain umlauts!");
    return std::nullopt;
}

bool TNameID::EditorAccepts(const QString &value)
{
    return !value.isEmpty() && QStringLiteral("123456789").contains(value.at(0));
}

} // namespace Quorvel::Admin
