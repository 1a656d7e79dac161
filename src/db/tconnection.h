#pragma once

#include <QSqlDatabase>
#include <QString>

namespace Quorvel {

// One named database connection of the module: Firebird over TCP (server
// given), Firebird's embedded engine (server "embedded" or empty, database is
// a file path)
// or an SQLite file. Opening a Firebird server connection is bounded in time:
// a server that does not answer fails the open after the timeout instead of
// blocking the program for minutes.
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

    // Closes first. On failure returns false and gives the driver's message.
    bool Open(int timeoutSeconds, QString *errorText);
    void Close();
    bool IsOpen() const;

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
};

} // namespace Quorvel

#include "databaseerror.h"

namespace Quorvel {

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

} // namespace Quorvel
