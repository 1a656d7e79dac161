#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Quorvel::Db {

class TConnection;

// Runs one counter procedure of the institute database through the client
// library, in a snapshot transaction of its own that reserves the counter
// table "SYSVAR" for writing and waits at most a lock time-out for the
// reservation or a row another transaction holds (the driver's own
// transactions wait without end). Counting workstations thus take turns; a
// snapshot reads every row as it was when the transaction began, so a row
// another workstation is changing is never missed, and a change committed
// meanwhile makes the update fail with a conflict.
// A conflict, and any other answer of the server that only says "not now"
// (see IsTransient), is tried again until the lock budget is spent; then, and
// on any other error, DatabaseError. The call, all its tries and the commit
// end within lockBudgetSeconds plus the connection's statement time-out.
class TProcedureCall
{
public:
    // EXECUTE PROCEDURE procedure (text inputs, one integer output); returns
    // the output, 0 when it is NULL.
    static int Execute(const TConnection &connection, const QString &procedure, const QStringList &arguments,
                       int lockBudgetSeconds);

    // Server error codes (ISC_STATUS) that are worth another try in a new
    // transaction: lock conflicts and time-outs, deadlocks, update conflicts,
    // a key written by a concurrent transaction, a record that vanished
    // under the fetch.
    static bool IsTransient(std::intptr_t code);
};

} // namespace Quorvel::Db
