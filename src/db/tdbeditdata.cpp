/*
 * Ties the editor's connection, its three queries and the usage counters together. Switching to
 * another database closes the queries and the connection, points the connection and the counters
 * at the new place, then reconnects and opens the queries again. The counting calls go straight to
 * the counters object and do not use the editor connection. A failed open surfaces as a
 * DatabaseError with the text the connection gave.
 */
#include "tdbeditdata.h"

#include "databaseerror.h"

namespace Quorvel::Db {

TDBEditData::TDBEditData() : TDBEditData(TDatabaseSettings::FromSiteConfig()) {}

// Members are initialised in the order the header declares them: settings_ must come before
// counters_, which reads it, and connection_ before the queries built on it.
TDBEditData::TDBEditData(TDatabaseSettings settings)
    : settings_(std::move(settings)),
      connection_(QStringLiteral("editor")),
      queryMembers_(connection_, {QStringLiteral("select *"), QStringLiteral("from \"ACTUALMEMBERS\""),
                                  QStringLiteral("where \"LOCKED\" = 0"), QStringLiteral("order by SURNAME")}),
      queryGroups_(connection_, {QStringLiteral("select * from GROUPS"), QStringLiteral("where \"ACTIVE\" = 1"),
                                 QStringLiteral("order by \"FULLTEXT\"")}),
      querySysVar_(connection_, {QStringLiteral("select * from SYSVAR")}),
      clock_([] { return QDate::currentDate(); }),
      counters_(settings_)
{
    // Only the server and the account are the editor's own; the database is the one of the main
    // settings. Nothing is opened yet.
    connection_.SetFirebird(settings_.EditorServer, settings_.Database);
    connection_.SetLogin(settings_.EditorUser, settings_.EditorPassword);
    connection_.SetStatementTimeout(settings_.StatementTimeoutSeconds);
}

TDBEditData::~TDBEditData()
{
    disconnect();
}

void TDBEditData::connect()
{
    // An open connection is left as it is, so a new server or login takes effect only after
    // disconnect.
    if (connection_.IsOpen())
        return;
    QString error;
    if (!connection_.Open(settings_.ConnectTimeoutSeconds, &error))
        throw DatabaseError(error);
}

void TDBEditData::disconnect()
{
    // The queries run on the connection, so they are closed while it still exists.
    for (TQuery *query : {&queryMembers_, &queryGroups_, &querySysVar_})
        query->Close();
    connection_.Close();
}

void TDBEditData::OpenEditorConnection(const QString &server, const QString &database)
{
    if (server.isEmpty())
        return;
    serverName_ = server;
    databaseName_ = database;
    // The old link goes before the target changes; otherwise connect would find it open and stay
    // on the old server. If connect throws, the new names remain set and OpenConnection tries that
    // target again.
    disconnect();
    counters_.SetDatabase(server, database);
    connection_.SetFirebird(server, database);
    connection_.SetLogin(settings_.EditorUser, settings_.EditorPassword);
    connect();
    for (TQuery *query : {&queryMembers_, &queryGroups_, &querySysVar_})
        query->Open();
}

void TDBEditData::OpenConnection()
{
    connect();
}

void TDBEditData::SetClock(Clock clock)
{
    // The clock must be callable: Today calls it unchecked, and an empty function would throw
    // there.
    clock_ = std::move(clock);
}

QDate TDBEditData::Today() const
{
    return clock_();
}

qint32 TDBEditData::DateNumber(const QDate &date)
{
    // The padding keeps the numbers in date order: 7 March 2024 gives 2024, 03, 07 and so
    // 20240307, where unpadded parts would give 202437.
    auto twoDigits = [](int n) {
        QString text = QString::number(n);
        return text.size() == 1 ? u'0' + text : text;
    };
    return (QString::number(date.year()) + twoDigits(date.month()) + twoDigits(date.day())).toInt();
}

qint32 TDBEditData::TodayNumber() const
{
    return DateNumber(Today());
}

bool TDBEditData::CheckedToday()
{
    return counters_.CheckedToday();
}

bool TDBEditData::BumpMSCount(const QString &formKey)
{
    return counters_.BumpMSCount(formKey);
}

bool TDBEditData::BumpCHNCount(const QString &formKey)
{
    return counters_.BumpCHNCount(formKey);
}

bool TDBEditData::BumpXPSCount(const QString &formKey)
{
    return counters_.BumpXPSCount(formKey);
}

} // namespace Quorvel::Db
