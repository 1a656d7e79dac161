/*
 * Reads and writes the keep flag and the age limit under the same section and keys, so that what
 * Write stores is what Read finds.
 */
#include "thistorysettings.h"

#include "tinifile.h"

namespace Quorvel::History {

namespace {
const QString Section = QStringLiteral("History");
const QString KeepKey = QStringLiteral("KeepIssuedForms");
const QString AgeKey = QStringLiteral("MaxAgeDays");
} // namespace

THistorySettings THistorySettings::Read(TIniFile &settings)
{
    THistorySettings result;
    result.Keep = settings.ReadBoolOrRepair(Section, KeepKey, true);
    // An age of 0 or -5 becomes 730; a limit of 0 would move the pruning cutoff up to the present.
    const int age = settings.ReadInteger(Section, AgeKey, DefaultMaxAgeDays);
    result.MaxAgeDays = age > 0 ? age : DefaultMaxAgeDays;
    return result;
}

void THistorySettings::Write(TIniFile &settings) const
{
    settings.WriteBool(Section, KeepKey, Keep);
    settings.WriteInteger(Section, AgeKey, MaxAgeDays);
}

} // namespace Quorvel::History
