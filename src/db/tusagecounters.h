#pragma once

#include "tconnection.h"
#include "tdatabasesettings.h"

namespace Quorvel::Db {

// The yearly usage counters of the issued forms, counted by the database's
// counter procedures ("BUMP_MS_COUNT", "BUMP_CHN_COUNT", "BUMP_XPS_COUNT",
// "CHECKED_TODAY") with the workstations' read-only account: a workstation
// needs no account that may change rows. Each operation opens a short
// connection of its own and closes it again. A row another workstation holds
// is waited for, and a collision tried again, within the site's lock
// time-out; after the connect the whole operation (tries, commit and
// disconnect) ends within the lock time-out plus the statement time-out.
// Errors propagate as DatabaseError.
class TUsageCounters
{
public:
    // Longest form key the database keeps.
    static constexpr int MaxFormKeyLength = 64;

    explicit TUsageCounters(TDatabaseSettings settings);

    // Where the counters are; the site's server and database until set.
    void SetDatabase(const QString &server, const QString &database);

    // Each counts the form `formKey` (unique to the form, at most
    // MaxFormKeyLength characters) once: counting a key again, say after the
    // reply to a commit was lost, returns the first outcome and counts
    // nothing. True when the form was counted, false for the first MS form of
    // a day, which only stamps the day (and for every MS form while the
    // "LastValidCheck" row is missing). A missing counter row, an empty key
    // and every failure raise DatabaseError: a form is never left uncounted
    // in silence.
    bool BumpMSCount(const QString &formKey);
    bool BumpCHNCount(const QString &formKey);
    bool BumpXPSCount(const QString &formKey);
    // True when the "LastValidCheck" stamp already holds today; otherwise
    // stamps today and returns false (also when the row is missing).
    bool CheckedToday();

    const TConnection &Connection() const { return connection_; }

private:
    int call(const char *procedure, const QStringList &arguments);
    bool count(const char *procedure, const char *counter, const QString &formKey);

    TDatabaseSettings settings_;
    TConnection connection_;
};

} // namespace Quorvel::Db
