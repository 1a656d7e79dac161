/*
 * Lets SQLite filter and sort the kept forms by the text the list shows, and builds the statement
 * for one page of them. RegisterFunctions must have run on a connection before a statement from
 * PageSql that calls these functions runs there. The functions turn stored values into shown text
 * with the same helpers as the list. PageSql continues after a cursor instead of counting an
 * offset.
 */
#include "thistoryquery.h"

#include "thistoryrecord.h"
#include "thistorytextindex.h"

#include <QSqlDriver>
#include <memory>
#include <sqlite3.h>
#include <ctime>

namespace Quorvel::History::Query {

namespace {

QString textOf(sqlite3_value *value)
{
    // The text is asked for before its size, because SQLite may convert the value first and the
    // size must be that of the result. NULL becomes an empty text.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(value)) : QString();
}

QString kindText(sqlite3_value *value)
{
    // A stored kind that is not recognised is listed as MS.
    return Issuing::FormKindName(Issuing::FormKindFromText(textOf(value)).value_or(Issuing::TFormKind::MS));
}

QString countedText(sqlite3_value *value)
{
    return CountStateText(Record::CountState(sqlite3_value_int(value)));
}

QString mailText(sqlite3_value *value)
{
    return MailStateText(Record::MailState(textOf(value)));
}

// The filter of one statement, made at its first row.
struct MatchFilter {
    QString Kind;
    QString Mail;
    QString Text;
    THistoryTextMatch Match;
};

bool cellHolds(const MatchFilter &filter, sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    // A NULL cell matches nothing.
    return text && filter.Match.InUtf8(text, sqlite3_value_bytes(value));
}

// The row's cells as the list shows them, compared as THistoryListing::Matches compares them.
bool rowMatches(const MatchFilter &filter, sqlite3_value **row)
{
    // The row starts at the kind: 1 is the sample name, 2 the file stem, 3 the issue time, 4 the
    // user, 5 the count and 6 the mail state.
    if (!filter.Kind.isEmpty() && kindText(row[0]) != filter.Kind)
        return false;
    if (!filter.Mail.isEmpty() && mailText(row[6]) != filter.Mail)
        return false;
    if (filter.Text.isEmpty())
        return true;
    // The issue time is converted just when the text could occur in it: "14:3" is looked for
    // there, "abc" is not. The plain text cells are compared as UTF-8 to spare a QString for each.
    return filter.Match.In(kindText(row[0])) || cellHolds(filter, row[1]) || cellHolds(filter, row[2])
           || (filter.Match.MayBeInTime() && filter.Match.In(Record::LocalMinuteText(Record::TimeFrom(textOf(row[3])))))
           || cellHolds(filter, row[4]) || filter.Match.In(countedText(row[5])) || filter.Match.In(mailText(row[6]));
}

// history_match(text, kind, mail, "kind", "sample_name", "file_stem", "issued_at", "name_id", "counted", "mail_state")
void historyMatch(sqlite3_context *context, int, sqlite3_value **values)
{
    // SQLite can keep data with an argument that stays constant through the statement, here the
    // search text. It may also drop it, so a null is normal and the filter is made again.
    auto *filter = static_cast<MatchFilter *>(sqlite3_get_auxdata(context, 0));
    std::unique_ptr<MatchFilter> made;
    if (!filter) {
        const QString text = textOf(values[0]);
        // The braces fill the members in their declared order, kind and mail first, though the SQL
        // call passes the text first.
        made.reset(new MatchFilter{textOf(values[1]), textOf(values[2]), text, THistoryTextMatch(text)});
        filter = made.get();
        ::tzset();
    }
    // The result comes before the filter is handed over: SQLite may delete the data within
    // sqlite3_set_auxdata, after which it must not be used.
    sqlite3_result_int(context, rowMatches(*filter, values + 3) ? 1 : 0);
    if (made)
        sqlite3_set_auxdata(context, 0, made.release(), [](void *data) { delete static_cast<MatchFilter *>(data); });
}

// history_sort_key(column, value): the cell's text in lower case, as the list sorts it.
void historySortKey(sqlite3_context *context, int, sqlite3_value **values)
{
    QString text;
    // The sample name, file stem and user take the default branch, as their stored text is what
    // the list shows.
    switch (THistoryColumn(sqlite3_value_int(values[0]))) {
    case THistoryColumn::Kind: text = kindText(values[1]); break;
    case THistoryColumn::Counted: text = countedText(values[1]); break;
    case THistoryColumn::Mail: text = mailText(values[1]); break;
    default: text = textOf(values[1]); break;
    }
    // SQLite compares the keys byte by byte, which would put "Beta" before "alpha"; in lower case
    // "alpha" comes first.
    const QByteArray key = text.toLower().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which end with this call.
    sqlite3_result_text(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

// history_fold(text): THistoryTextIndex::Folded, for the index's rebuild.
void historyFold(sqlite3_context *context, int, sqlite3_value **values)
{
    const QByteArray folded = THistoryTextIndex::Folded(textOf(values[0])).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

QString columnName(THistoryColumn column)
{
    switch (column) {
    case THistoryColumn::Kind: return QStringLiteral("\"kind\"");
    case THistoryColumn::Sample: return QStringLiteral("\"sample_name\"");
    case THistoryColumn::Stem: return QStringLiteral("\"file_stem\"");
    case THistoryColumn::Issued: return QStringLiteral("\"issued_at\"");
    case THistoryColumn::User: return QStringLiteral("\"name_id\"");
    case THistoryColumn::Counted: return QStringLiteral("\"counted\"");
    case THistoryColumn::Mail: return QStringLiteral("\"mail_state\"");
    }
    return QString();
}

// The issue time sorts as stored (and through its index); the others by their shown text.
QString sortText(THistoryColumn column)
{
    if (column == THistoryColumn::Issued)
        return columnName(column);
    // The column's number goes into the SQL so that the function knows how to read the value: the
    // sample name gives history_sort_key(1, "sample_name").
    return QStringLiteral("history_sort_key(%1, %2)").arg(int(column)).arg(columnName(column));
}

} // namespace

void RegisterFunctions(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The variant's type is checked before the cast below reads a pointer out of it; another
    // driver gets no functions.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return;
    // The 10 arguments are three filter texts and seven cells. SQLite refuses a call with another
    // number, so this, PageSql and the offset in historyMatch change together.
    sqlite3_create_function_v2(connection, "history_match", 10, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               historyMatch, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(connection, "history_sort_key", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               historySortKey, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(connection, "history_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, historyFold,
                               nullptr, nullptr, nullptr);
}

// Each condition appends its values as it is added, so they stand in the order of the question
// marks and must be bound in that order.
QString PageSql(const THistoryListing &listing, const std::optional<THistoryCursor> &after, int limit,
                const QString &phrase, QVariantList &values)
{
    const QString key = sortText(listing.SortColumn);
    QStringList conditions;
    // The text index narrows the rows first; history_match still checks those left when the
    // listing filters.
    if (!phrase.isEmpty()) {
        conditions << QStringLiteral("\"id\" IN (SELECT \"rowid\" FROM \"forms_text\" WHERE \"forms_text\" MATCH ?)");
        values << phrase;
    }
    if (listing.Filters()) {
        conditions << QStringLiteral("history_match(?, ?, ?, \"kind\", \"sample_name\", \"file_stem\", \"issued_at\", "
                                     "\"name_id\", \"counted\", \"mail_state\")");
        values << listing.Text << listing.Kind << listing.Mail;
    }
    const QString direction = listing.Ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    if (after) {
        // The bound on the sort text alone lets SQLite start at the cursor in the time's index.
        const QString beyond = listing.Ascending ? QStringLiteral(">") : QStringLiteral("<");
        // Ties run newest first in either direction, hence the fixed "<" on time and id. Ascending
        // after "beta", id 7, come the keys above "beta", then of the "beta" rows the older ones
        // and those of the same time with an id below 7. Without the first bound an older "alpha"
        // would come back.
        conditions << QStringLiteral("%1 %2= ? AND (%1 %2 ? OR (\"issued_at\", \"id\") < (?, ?))").arg(key, beyond);
        values << after->SortText << after->SortText << after->IssuedAt << after->Id;
    }
    // The two extra columns carry the stored time and the sort text, which a THistoryCursor needs
    // for the next page.
    QString sql = QStringLiteral("SELECT ") + Record::Columns + QStringLiteral(", \"issued_at\", ") + key
                  + QStringLiteral(" FROM \"forms\"");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // The id makes the order complete; without it, forms issued at the same time could be repeated
    // or skipped between pages.
    sql += QStringLiteral(" ORDER BY %1 %2, \"issued_at\" DESC, \"id\" DESC LIMIT %3").arg(key, direction).arg(limit);
    return sql;
}

} // namespace Quorvel::History::Query
