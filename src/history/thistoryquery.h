#pragma once

#include "thistorylisting.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

// The history's list read from the table a page at a time, filtered and
// sorted by SQLite through functions that apply the list's own texts.
namespace Quorvel::History::Query {

// Makes history_match(), history_sort_key() and history_fold() known to the connection.
void RegisterFunctions(const QSqlDatabase &db);

// The statement for the next `limit` forms after `after` (from the first
// without one); its rows start with Record::Columns, then the issue time as
// stored and the sort text. Its values to bind go into `values`. A
// `phrase` (THistoryTextIndex::PhraseFor) reads only the forms the text index
// finds for it, and compares their cells as without one.
QString PageSql(const THistoryListing &listing, const std::optional<THistoryCursor> &after, int limit,
                const QString &phrase, QVariantList &values);

} // namespace Quorvel::History::Query
