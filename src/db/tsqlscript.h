#pragma once

#include <QSqlDatabase>
#include <QString>

namespace Quorvel::Db {

// Runs a SQL script on an open connection, statement by statement, split
// as isql splits it (TFirebirdScript). Used to build the external users'
// local database from the catalogue seed.
class TSqlScript
{
public:
    // Throws DatabaseError naming the failing statement.
    static void Run(QSqlDatabase db, const QString &script);
    static void RunFile(QSqlDatabase db, const QString &path);
};

} // namespace Quorvel::Db
