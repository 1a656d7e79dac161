#pragma once

#include <QString>

namespace Quorvel {

// The database server entry "embedded": no server process; the database name
// is a file that Firebird's embedded engine opens itself. A host that really
// is called "embedded" is reached as "embedded/3050".
class EmbeddedServer
{
public:
    static inline const QString Entry = QStringLiteral("embedded");

    // The entry in any letter case, with blanks around it.
    static bool Is(const QString &server);
    // The host name the Firebird client gets for a server entry: empty for
    // the embedded engine, else the entry itself.
    static QString ClientHost(const QString &server);
};

} // namespace Quorvel
