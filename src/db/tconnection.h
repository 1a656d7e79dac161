#pragma once

#include "tdatabasesettings.h"
#include "twaitwatchdog.h"

#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <optional>
#include <sys/socket.h>
#include <vector>

namespace Quorvel::Db {

class DatabaseError;

// One named database connection of the module: Firebird over TCP (server
// given), Firebird's embedded engine (server "embedded" or empty, database is
// a file path) or an SQLite file. Every wait on a Firebird server is bounded
// in time: the open by its timeout, every statement, fetch and commit by the
// statement timeout (see Bound). A server that does not answer fails the wait
// instead of blocking the program.
class TConnection
{
public:
    enum class Kind { Firebird, SQLite };

    explicit TConnection(const QString &purpose);
    ~TConnection();
    TConnection(const TConnection &) = delete;
    TConnection &operator=(const TConnection &) = delete;

    void SetFirebird(const QString &server, const QString &database);
    void SetSQLite(const QString &path);
    void SetLogin(const QString &user, const QString &password);

    // Closes first. On failure returns false and gives the driver's message,
    // or SilentServerText when the server did not answer within the timeout.
    bool Open(int timeoutSeconds, QString *errorText);
    void Close();
    bool IsOpen() const;

    // The bound on each statement, fetch and commit (seconds).
    void SetStatementTimeout(int seconds) { statementTimeoutSeconds_ = seconds; }
    int StatementTimeout() const { return statementTimeoutSeconds_; }
    // Arms the bound for one wait on the server; hold it while the driver
    // works. Guards nothing on SQLite or a closed connection.
    TWaitWatchdog::Watch Bound() const;
    TWaitWatchdog::Watch Bound(int seconds) const;
    // The error for a wait that the bound cut off; the link to the server is
    // closed then.
    DatabaseError SilentServerError(int seconds) const;
    // A wait on this connection was cut off since it was opened: the link is
    // gone, whatever the call at hand reported.
    bool LinkLost() const { return *linkLost_; }
    static QString SilentServerText(const QString &server, int seconds);
    // The addresses of a Firebird server given as "host", "host/port" or
    // "[v6 address]/port" (port 3050 when none), looked up within the
    // deadline: none when the lookup did not end in time, an empty list when
    // the name is unknown.
    static std::optional<std::vector<sockaddr_storage>> ServerAddresses(const QString &server,
                                                                       std::chrono::steady_clock::time_point deadline);

    Kind DriverKind() const { return kind_; }
    const QString &Server() const { return server_; }
    const QString &DatabaseName() const { return database_; }
    const QString &User() const { return user_; }
    QString ConnectionName() const { return name_; }
    QSqlDatabase Database() const;

    // Runs work inside one transaction and commits it. When the server reports
    // a conflict with a concurrent transaction (two workstations changing the
    // same row), everything is rolled back and run again, up to a bound; other
    // errors roll back and propagate as DatabaseError.
    template <typename Work>
    void Atomically(Work &&work);

    static bool IsConflict(const class DatabaseError &error);

private:
    void beginTransaction();
    void commit();
    void rollback();
    bool backOff(int attempt);
    void recreate(Kind kind);

    QString name_;
    Kind kind_ = Kind::Firebird;
    QString server_;
    QString database_;
    QString user_;
    QString password_;
    int statementTimeoutSeconds_ = TDatabaseSettings::DefaultStatementTimeoutSeconds;
    std::shared_ptr<std::atomic<bool>> linkLost_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace Quorvel::Db

#include "databaseerror.h"

namespace Quorvel::Db {

template <typename Work>
void TConnection::Atomically(Work &&work)
{
    for (int attempt = 0;; ++attempt) {
        beginTransaction();
        try {
            work();
            commit();
            return;
        } catch (const DatabaseError &error) {
            rollback();
            if (!IsConflict(error) || !backOff(attempt))
                throw;
        }
    }
}

} // namespace Quorvel::Db
