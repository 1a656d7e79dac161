/*
 * Counts forms by calling stored procedures on a connection of its own, which is opened for each
 * call and closed again right after it. The three Bump methods differ only in procedure and
 * counter name; count checks the key, and call does the connecting and the waiting.
 */
#include "tusagecounters.h"

#include "databaseerror.h"
#include "tprocedurecall.h"

namespace Quorvel::Db {

namespace {

// What the counting procedures return.
constexpr int Counted = 1;
constexpr int NotCountedByTheDayRule = 0;
// Zero is an ordinary answer and becomes false; this one becomes an error.
constexpr int CounterRowMissing = -1;

} // namespace

TUsageCounters::TUsageCounters(TDatabaseSettings settings)
    : settings_(std::move(settings)), connection_(QStringLiteral("counters"))
{
    SetDatabase(settings_.Server, settings_.Database);
    connection_.SetStatementTimeout(settings_.StatementTimeoutSeconds);
}

void TUsageCounters::SetDatabase(const QString &server, const QString &database)
{
    // Closed before the target changes; the next call opens the connection to the new database.
    connection_.Close();
    connection_.SetFirebird(server, database);
    connection_.SetLogin(settings_.User, settings_.Password);
}

int TUsageCounters::call(const char *procedure, const QStringList &arguments)
{
    QString error;
    if (!connection_.Open(settings_.ConnectTimeoutSeconds, &error))
        throw DatabaseError(error);
    // One bound for everything after the connect, the disconnect included:
    // the tries end within the lock time-out plus one statement time-out.
    const TWaitWatchdog::Watch whole =
        connection_.Bound(settings_.LockTimeoutSeconds + connection_.StatementTimeout());
    try {
        const int result =
            TProcedureCall::Execute(connection_, QLatin1String(procedure), arguments, settings_.LockTimeoutSeconds);
        connection_.Close();
        return result;
    } catch (...) {
        // Closed on failure too, so no connection stays open between calls. The watch lives until
        // the method returns and therefore covers both closes.
        connection_.Close();
        throw;
    }
}

bool TUsageCounters::count(const char *procedure, const char *counter, const QString &formKey)
{
    // Trimming serves only the test for blankness. The length is measured with the blanks
    // included, and the key is sent unchanged.
    if (formKey.trimmed().isEmpty() || formKey.size() > MaxFormKeyLength)
        throw DatabaseError(QStringLiteral("The form has no valid key (1 to %1 characters); it was not counted.")
                                .arg(MaxFormKeyLength));
    const int result = call(procedure, {formKey});
    switch (result) {
    case Counted: return true;
    case NotCountedByTheDayRule: return false;
    case CounterRowMissing:
        throw DatabaseError(QStringLiteral("The counter \"%1\" is missing in the table \"SYSVAR\" of the institute "
                                           "database; the form was not counted.")
                                .arg(QLatin1String(counter)));
    // An answer outside the three known ones is not taken for a count.
    default:
        throw DatabaseError(QStringLiteral("%1 answered %2; the form was not counted.")
                                .arg(QLatin1String(procedure))
                                .arg(result));
    }
}

bool TUsageCounters::BumpMSCount(const QString &formKey)
{
    return count("BUMP_MS_COUNT", "MS_Count", formKey);
}

bool TUsageCounters::BumpCHNCount(const QString &formKey)
{
    return count("BUMP_CHN_COUNT", "CHN_Count", formKey);
}

bool TUsageCounters::BumpXPSCount(const QString &formKey)
{
    return count("BUMP_XPS_COUNT", "XPS_Count", formKey);
}

bool TUsageCounters::CheckedToday()
{
    // Unlike count, this takes any answer other than zero, negative ones included, as yes.
    return call("CHECKED_TODAY", {}) != 0;
}

} // namespace Quorvel::Db
