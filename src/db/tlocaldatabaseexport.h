#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Quorvel::Db {

class TConnection;

// Copies the catalogue tables and the organisation parameters from an open
// institute connection into a new SQLite file, the external users' local
// database. The mail account parameters stay behind: external users never
// mail a form, and the file leaves the institute.
class TLocalDatabaseExport
{
public:
    struct TableCount {
        QString Table;
        int Rows = 0;
    };

    static const QStringList &Tables();
    static bool IsWithheldParameter(const QString &parameterName);

    // Builds the file beside target and moves it into place only when every
    // table was copied; an existing target is replaced. Throws DatabaseError.
    static QList<TableCount> Run(const TConnection &source, const QString &target);
};

} // namespace Quorvel::Db
