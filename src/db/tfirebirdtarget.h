#pragma once

#include <QString>

namespace Quorvel::Db {

// A database as Firebird's tools name it: "host:/path/x.fdb" or
// "host/port:/path/x.fdb" on a server, or a plain path for the embedded
// engine (no server, no accounts).
struct TFirebirdTarget {
    QString Server;   // "host" or "host/port"; empty for the embedded engine
    QString Database; // path (or alias) on the server

    bool IsEmbedded() const { return Server.isEmpty(); }
    // As given: "host/port:/path" or "/path".
    QString ConnectionString() const;

    // Throws DatabaseError for an empty or malformed target.
    static TFirebirdTarget Parse(const QString &target);
};

} // namespace Quorvel::Db
