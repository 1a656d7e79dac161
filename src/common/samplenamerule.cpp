/*
 * Tests sample names against one shared character list, key by key or as a whole.
 */
#include "samplenamerule.h"

namespace Quorvel {

const QString &SampleNameRule::AcceptedCharacters()
{
    static const QString characters =
        QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-()");
    return characters;
}

bool SampleNameRule::AcceptsKey(QChar c)
{
    return c == QChar(8) || AcceptedCharacters().contains(c);
}

qsizetype SampleNameRule::FirstRejected(const QString &name)
{
    // "ab_c" gives 2, and an empty name passes with -1.
    for (qsizetype i = 0; i < name.size(); ++i)
        if (!AcceptedCharacters().contains(name.at(i)))
            return i;
    return -1;
}

} // namespace Quorvel
