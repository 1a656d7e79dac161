#include "tfirebirdtarget.h"

#include "databaseerror.h"

#include <QRegularExpression>

namespace Quorvel::Db {

QString TFirebirdTarget::ConnectionString() const
{
    return IsEmbedded() ? Database : Server + u':' + Database;
}

TFirebirdTarget TFirebirdTarget::Parse(const QString &target)
{
    static const QRegularExpression remote(QStringLiteral(R"(^([A-Za-z0-9._\-\[\]]+(?:/\d{1,5})?):(.+)$)"));
    TFirebirdTarget result;
    const QRegularExpressionMatch m = remote.match(target);
    if (target.startsWith(u'/')) {
        result.Database = target;
    } else if (m.hasMatch()) {
        result.Server = m.captured(1);
        result.Database = m.captured(2);
    }
    // The name goes into a quoted SQL text; a quote or a control character
    // has no place in a database name.
    static const QRegularExpression unsafe(QStringLiteral("['\\x00-\\x1f]"));
    if (result.Database.isEmpty() || result.Database.contains(unsafe))
        throw DatabaseError(QStringLiteral("'%1' is no database: give host:/path/name.fdb, host/port:/path/name.fdb "
                                           "or /path/name.fdb (embedded engine)")
                                .arg(target));
    return result;
}

} // namespace Quorvel::Db
