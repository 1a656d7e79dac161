#pragma once

#include <QString>

namespace Quorvel {

class TConnection;

// Runs one stored procedure of the institute database through the client
// library, in a transaction of its own that waits at most a lock time-out for
// a row another transaction holds (the driver's own transactions wait without
// end). A conflict with another workstation is tried again until the lock
// budget is spent; then, and on any other error, DatabaseError.
class TProcedureCall
{
public:
    // EXECUTE PROCEDURE procedure (no inputs, one integer output); returns
    // the output, 0 when it is NULL.
    static int Execute(const TConnection &connection, const QString &procedure, int lockBudgetSeconds);
};

} // namespace Quorvel
