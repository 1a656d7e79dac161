#include "tusagecounters.h"

#include "databaseerror.h"
#include "tprocedurecall.h"

namespace Quorvel {

TUsageCounters::TUsageCounters(TDatabaseSettings settings)
    : settings_(std::move(settings)), connection_(QStringLiteral("counters"))
{
    SetDatabase(settings_.Server, settings_.Database);
    connection_.SetStatementTimeout(settings_.StatementTimeoutSeconds);
}

void TUsageCounters::SetDatabase(const QString &server, const QString &database)
{
    connection_.Close();
    connection_.SetFirebird(server, database);
    connection_.SetLogin(settings_.User, settings_.Password);
}

bool TUsageCounters::call(const char *procedure)
{
    QString error;
    if (!connection_.Open(settings_.ConnectTimeoutSeconds, &error))
        throw DatabaseError(error);
    try {
        const int result = TProcedureCall::Execute(connection_, QLatin1String(procedure), settings_.LockTimeoutSeconds);
        connection_.Close();
        return result != 0;
    } catch (...) {
        connection_.Close();
        throw;
    }
}

bool TUsageCounters::BumpMSCount()
{
    return call("BUMP_MS_COUNT");
}

bool TUsageCounters::BumpCHNCount()
{
    return call("BUMP_CHN_COUNT");
}

bool TUsageCounters::BumpXPSCount()
{
    return call("BUMP_XPS_COUNT");
}

bool TUsageCounters::CheckedToday()
{
    return call("CHECKED_TODAY");
}

} // namespace Quorvel
