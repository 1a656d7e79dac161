/*
 * Builds database errors, holding the text twice: as UTF-8 for what() and as a QString for Text().
 */
#include "databaseerror.h"

namespace Quorvel::Db {

DatabaseError::DatabaseError(const QString &text, const QString &nativeCode)
    : std::runtime_error(text.toStdString()), text_(text), nativeCode_(nativeCode)
{
}

DatabaseError DatabaseError::FromSqlError(const QString &context, const QSqlError &error)
{
    QString text = error.text().trimmed();
    // Context "Cannot commit" with driver text "x" gives "Cannot commit: x"; without driver text
    // the context stands alone.
    if (!context.isEmpty())
        text = text.isEmpty() ? context : context + QStringLiteral(": ") + text;
    return DatabaseError(text, error.nativeErrorCode());
}

DatabaseError DatabaseError::ServerSilent(const QString &text)
{
    DatabaseError error(text);
    error.serverSilent_ = true;
    return error;
}

} // namespace Quorvel::Db
