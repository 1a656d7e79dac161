#pragma once

#include "thistoryentry.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QString>

// How a kept form is written in the history's table, shared by the store and
// by the list's reading and matching, so that both read a record alike.
namespace Quorvel::History::Record {

// The columns of older versions come first, the form key after them.
extern const QString ColumnsBefore;
extern const QString Columns;

int CountValue(TCountState state);
TCountState CountState(int value);
QString MailText(TMailState state);
TMailState MailState(const QString &text);

// The store's own time text ("yyyy-MM-ddTHH:mm:ss.zzzZ", UTC) and back.
QString TimeText(const QDateTime &time);
QDateTime TimeFrom(const QString &text);
// "yyyy-MM-dd HH:mm" in local time, as the list shows and finds it.
QString LocalMinuteText(const QDateTime &time);

// A row that starts with Columns.
THistoryEntry EntryFrom(const QSqlQuery &query);

} // namespace Quorvel::History::Record
