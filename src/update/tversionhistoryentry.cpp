/*
 * Maps release types to the words used in the history file and back, with alpha as the result for
 * whatever matches neither of the other two.
 */
#include "tversionhistoryentry.h"

namespace Quorvel::Update {

QString TVersionHistoryEntry::ReleaseTypeText(TReleaseType type)
{
    switch (type) {
    case TReleaseType::Production:
        return QStringLiteral("production");
    case TReleaseType::Beta:
        return QStringLiteral("beta");
    case TReleaseType::Alpha:
        // Leaves the switch for the shared return, so a value outside the enumeration also gives a
        // text.
        break;
    }
    return QStringLiteral("alpha");
}

TReleaseType TVersionHistoryEntry::ReleaseTypeFromText(const QString &text)
{
    const QString type = text.trimmed().toLower();
    if (type == u"production")
        return TReleaseType::Production;
    if (type == u"beta")
        return TReleaseType::Beta;
    return TReleaseType::Alpha;
}

} // namespace Quorvel::Update
