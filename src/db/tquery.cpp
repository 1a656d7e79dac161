/*
 * Runs an SQL text on a connection and steps through its result, with a watch over the calls that
 * may wait for the server. SetSQL stores text and parameters, Open executes them and stands on the
 * first row, and the getters read from the current row. query_ holds a value only while a result
 * is open, and the methods test this first. When the watch has expired or the link is lost, the
 * error reports a silent server instead of the driver's message.
 */
#include "tquery.h"

#include "databaseerror.h"
#include "tconnection.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>

namespace Quorvel::Db {

TQuery::TQuery(const TConnection &connection, QStringList sql) : connection_(connection), sql_(std::move(sql)) {}

// The open result belongs to the old text, so it is closed first; the new text runs only with the
// next Open.
void TQuery::SetSQL(QStringList lines, QVariantMap parameters)
{
    Close();
    sql_ = std::move(lines);
    parameters_ = std::move(parameters);
}

void TQuery::Open(TFetch fetch)
{
    Close();
    QSqlDatabase db = connection_.Database();
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("The database connection is not open."));
    // Declared first, so the watch also covers freeing the result when this fails.
    const TWaitWatchdog::Watch watch = connection_.Bound();
    QSqlQuery query(db);
    // The watch is asked before the driver's error, which after an expired wait would only be a
    // consequence of it.
    auto fail = [&](const char *what) {
        if (watch.Expired() || connection_.LinkLost())
            return connection_.SilentServerError(connection_.StatementTimeout());
        return DatabaseError::FromSqlError(QStringLiteral("%1 \"%2\"").arg(QLatin1String(what), SQLText()),
                                           query.lastError());
    };
    if (!query.prepare(SQLText()))
        throw fail("Cannot prepare");
    // Keys carry no colon: the key "ID" is bound to :ID in the text.
    for (auto it = parameters_.cbegin(); it != parameters_.cend(); ++it)
        query.bindValue(u':' + it.key(), it.value());
    if (!query.exec())
        throw fail("Cannot open");
    // Going to the last row makes the driver fetch everything now, under this watch; otherwise
    // later rows are fetched as Next reaches them.
    const bool any = fetch == TFetch::AllRows ? query.last() : query.first();
    // No first row is normal for an empty result, so only a recorded error counts as a failure.
    if (!any && query.lastError().isValid())
        throw fail("Cannot read");
    if (any && fetch == TFetch::AllRows)
        query.first();
    // Stored last, so an Open that throws leaves the query closed.
    query_.emplace(std::move(query));
}

void TQuery::Close()
{
    if (!query_)
        return;
    // Freeing a result ends its transaction on the server: a wait as well.
    const TWaitWatchdog::Watch watch = connection_.Bound();
    query_.reset();
}

// Returns false both on a closed query and past the last row, so loops over either simply end.
bool TQuery::move(bool toFirst)
{
    if (!Active())
        return false;
    // Moving on may fetch rows from the server: bounded like any wait, and a
    // failed fetch is an error, not the end of the rows.
    const TWaitWatchdog::Watch watch = connection_.Bound();
    if (toFirst ? query_->first() : query_->next())
        return true;
    if (watch.Expired() || connection_.LinkLost())
        throw connection_.SilentServerError(connection_.StatementTimeout());
    if (query_->lastError().isValid())
        throw DatabaseError::FromSqlError(QStringLiteral("Cannot read \"%1\"").arg(SQLText()), query_->lastError());
    return false;
}

bool TQuery::First()
{
    return move(true);
}

bool TQuery::Next()
{
    return move(false);
}

// Searches from the first row, wherever the query stood, and stays on the match; without one it
// ends past the last row. Values are compared as ValueText writes them, so a date is found by
// "2024-03-01" and NULL by an empty text. With PartialKey an empty value matches the first row.
bool TQuery::Locate(const QString &column, const QString &value, LocateOptions options)
{
    if (!Active())
        throw DatabaseError(QStringLiteral("Locate on a closed query"));
    const int index = columnIndex(column);
    const Qt::CaseSensitivity cs = options.CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (bool more = First(); more; more = Next()) {
        const QString text = ValueText(query_->value(index));
        if (options.PartialKey ? text.startsWith(value, cs) : text.compare(value, cs) == 0)
            return true;
    }
    return false;
}

// QSqlRecord ignores case when it looks up a name. An unknown column throws, so a misspelt one
// cannot pass for NULL.
int TQuery::columnIndex(const QString &column) const
{
    if (!Active())
        throw DatabaseError(QStringLiteral("Field %1 read from a closed query").arg(column));
    const int index = query_->record().indexOf(column);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(column));
    return index;
}

QVariant TQuery::Value(const QString &column) const
{
    const int index = columnIndex(column);
    if (!query_->isValid())
        throw DatabaseError(QStringLiteral("Field %1 read without a current row").arg(column));
    return query_->value(index);
}

bool TQuery::IsNull(const QString &column) const
{
    return Value(column).isNull();
}

// A timestamp at exactly midnight is written as a date: 2024-03-01 00:00 gives "2024-03-01", while
// 14:05 gives "2024-03-01 14:05:00". Fractions of a second are dropped.
QString TQuery::ValueText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

QString TQuery::AsString(const QString &column) const
{
    return ValueText(Value(column));
}

// NULL reads as 0, so callers that must tell the two apart ask IsNull. Text such as "12" is
// converted, "abc" throws.
qint32 TQuery::AsInteger(const QString &column) const
{
    const QVariant value = Value(column);
    if (value.isNull())
        return 0;
    bool ok = false;
    const qint32 number = value.toInt(&ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("'%1' is not a valid integer value (field %2)").arg(value.toString(), column));
    return number;
}

// A closed query gives an empty record here, where Query throws.
QSqlRecord TQuery::Record() const
{
    return Active() ? query_->record() : QSqlRecord();
}

// The reference is valid until the next Open, Close or SetSQL. Stepping through it directly would
// go past the watch that Next sets up.
QSqlQuery &TQuery::Query()
{
    if (!Active())
        throw DatabaseError(QStringLiteral("The query is not open"));
    return *query_;
}

} // namespace Quorvel::Db
