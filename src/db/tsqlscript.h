#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Quorvel {

// Runs a plain SQL script (statements ending in ";", "--" comments, quoted
// texts) on an open connection, statement by statement. Used to build the
// external users' local database from the catalogue seed. Transaction and
// terminator commands of isql are not understood.
class TSqlScript
{
public:
    static QStringList Statements(const QString &script);
    // Throws DatabaseError naming the failing statement.
    static void Run(QSqlDatabase db, const QString &script);
    static void RunFile(QSqlDatabase db, const QString &path);
};

} // namespace Quorvel
