#pragma once

#include "tconnection.h"
#include "tdatabasesettings.h"

namespace Quorvel {

// The yearly usage counters of the issued forms, counted by the database's
// counter procedures ("BUMP_MS_COUNT", "BUMP_CHN_COUNT", "BUMP_XPS_COUNT",
// "CHECKED_TODAY") with the workstations' read-only account: a workstation
// needs no account that may change rows. Each operation opens a short
// connection of its own and closes it again. A row another workstation holds
// is waited for at most the site's lock time-out; errors propagate as
// DatabaseError.
class TUsageCounters
{
public:
    explicit TUsageCounters(TDatabaseSettings settings);

    // Where the counters are; the site's server and database until set.
    void SetDatabase(const QString &server, const QString &database);

    // Each returns whether a form was counted (false for a missing row, and
    // for the first MS form of a day, which only stamps the day).
    bool BumpMSCount();
    bool BumpCHNCount();
    bool BumpXPSCount();
    // True when the "LastValidCheck" stamp already holds today; otherwise
    // stamps today and returns false (also when the row is missing).
    bool CheckedToday();

    const TConnection &Connection() const { return connection_; }

private:
    bool call(const char *procedure);

    TDatabaseSettings settings_;
    TConnection connection_;
};

} // namespace Quorvel
