/*
 * Executes a script one statement after another on a connection the caller has opened, and stops
 * at the first failure.
 */
#include "tsqlscript.h"

#include "databaseerror.h"
#include "tfirebirdscript.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace Quorvel::Db {

void TSqlScript::Run(QSqlDatabase db, const QString &script)
{
    for (const QString &statement : TFirebirdScript::Statements(script)) {
        QSqlQuery query(db);
        // No transaction is started here, so whether the statements before a failed one last
        // depends on the caller's connection.
        if (!query.exec(statement))
            throw DatabaseError::FromSqlError(QStringLiteral("Statement failed: %1").arg(statement), query.lastError());
    }
}

void TSqlScript::RunFile(QSqlDatabase db, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DatabaseError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    Run(db, QString::fromUtf8(file.readAll()));
}

} // namespace Quorvel::Db
