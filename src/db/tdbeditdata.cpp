#include "tdbeditdata.h"

#include "databaseerror.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Quorvel {

namespace {

QSqlQuery exec(QSqlDatabase db, const QString &sql, const QVariantMap &parameters)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw DatabaseError::FromSqlError(QString(), query.lastError());
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        query.bindValue(u':' + it.key(), it.value());
    if (!query.exec())
        throw DatabaseError::FromSqlError(QString(), query.lastError());
    return query;
}

// The row is found ignoring letter case; the first one in key order when
// several only differ in case.
const QString FindRow = QStringLiteral(
    "\"VARIABLE\" = (SELECT FIRST 1 \"VARIABLE\" FROM \"SYSVAR\" WHERE UPPER(\"VARIABLE\") = :name ORDER BY \"VARIABLE\")");

} // namespace

TDBEditData::TDBEditData() : TDBEditData(TDatabaseSettings::FromSiteConfig()) {}

TDBEditData::TDBEditData(TDatabaseSettings settings)
    : settings_(std::move(settings)),
      connection_(QStringLiteral("editor")),
      queryMembers_(connection_, {QStringLiteral("select *"), QStringLiteral("from \"ACTUALMEMBERS\""),
                                  QStringLiteral("where \"LOCKED\" = 0"), QStringLiteral("order by SURNAME")}),
      queryGroups_(connection_, {QStringLiteral("select * from GROUPS"), QStringLiteral("where \"ACTIVE\" = 1"),
                                 QStringLiteral("order by \"FULLTEXT\"")}),
      querySysVar_(connection_, {QStringLiteral("select * from SYSVAR")}),
      clock_([] { return QDate::currentDate(); })
{
    connection_.SetFirebird(settings_.EditorServer, settings_.Database);
    connection_.SetLogin(settings_.EditorUser, settings_.EditorPassword);
}

TDBEditData::~TDBEditData()
{
    disconnect();
}

void TDBEditData::connect()
{
    if (connection_.IsOpen())
        return;
    QString error;
    if (!connection_.Open(settings_.ConnectTimeoutSeconds, &error))
        throw DatabaseError(error);
}

void TDBEditData::disconnect()
{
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
    disconnect();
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
    clock_ = std::move(clock);
}

QDate TDBEditData::Today() const
{
    return clock_();
}

qint32 TDBEditData::DateNumber(const QDate &date)
{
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

bool TDBEditData::checkedToday()
{
    bool result = false;
    const QDate today = Today();
    connection_.Atomically([&] {
        const QSqlDatabase db = connection_.Database();
        const QVariantMap parameters{{QStringLiteral("name"), QStringLiteral("LASTVALIDCHECK")},
                                     {QStringLiteral("today"), today}};
        QSqlQuery stamp = exec(db,
                               QStringLiteral("UPDATE \"SYSVAR\" SET \"DATEVALUE\" = :today WHERE ") + FindRow
                                   + QStringLiteral(" AND (\"DATEVALUE\" IS NULL OR \"DATEVALUE\" <> :today)"),
                               parameters);
        if (stamp.numRowsAffected() > 0) {
            result = false;
            return;
        }
        // Nothing stamped: either the stamp already holds today, or the row is missing.
        QSqlQuery row = exec(db, QStringLiteral("SELECT COUNT(*) FROM \"SYSVAR\" WHERE ") + FindRow,
                             {{QStringLiteral("name"), QStringLiteral("LASTVALIDCHECK")}});
        result = row.next() && row.value(0).toInt() > 0;
    });
    return result;
}

bool TDBEditData::CheckedToday()
{
    const bool wasOpen = connection_.IsOpen();
    connect();
    bool result = false;
    try {
        result = checkedToday();
    } catch (...) {
        if (!wasOpen)
            disconnect();
        throw;
    }
    if (!wasOpen)
        disconnect();
    return result;
}

void TDBEditData::bump(const QString &variable)
{
    const QDate today = Today();
    // One statement reads and writes the row, so two workstations cannot both
    // add one to the same old value. A year change (or no date at all) starts
    // the count at 1 and keeps a positive old count as the previous year's.
    const QString sql = QStringLiteral(
        "UPDATE \"SYSVAR\" SET "
        "\"OLDVALUE\" = CASE WHEN (\"DATEVALUE\" IS NULL OR EXTRACT(YEAR FROM \"DATEVALUE\") < :year) "
        "  AND COALESCE(CAST(\"VALUE\" AS INTEGER), 0) > 0 "
        "  THEN CAST(CAST(\"VALUE\" AS INTEGER) AS VARCHAR(30)) ELSE \"OLDVALUE\" END, "
        "\"VALUE\" = CASE WHEN \"DATEVALUE\" IS NULL OR EXTRACT(YEAR FROM \"DATEVALUE\") < :year THEN '1' "
        "  ELSE CAST(COALESCE(CAST(\"VALUE\" AS INTEGER), 0) + 1 AS VARCHAR(30)) END, "
        "\"DATEVALUE\" = :today "
        "WHERE ") + FindRow;
    connection_.Atomically([&] {
        exec(connection_.Database(), sql,
             {{QStringLiteral("name"), variable.toUpper()},
              {QStringLiteral("year"), today.year()},
              {QStringLiteral("today"), today}});
    });
}

void TDBEditData::BumpMSCount()
{
    connect();
    try {
        // The first MS form of a day only stamps the day and is not counted.
        if (checkedToday())
            bump(QStringLiteral("MS_Count"));
    } catch (...) {
        disconnect();
        throw;
    }
    disconnect();
}

void TDBEditData::BumpCHNCount()
{
    connect();
    try {
        bump(QStringLiteral("CHN_Count"));
    } catch (...) {
        disconnect();
        throw;
    }
    disconnect();
}

void TDBEditData::BumpXPSCount()
{
    connect();
    try {
        bump(QStringLiteral("XPS_Count"));
    } catch (...) {
        disconnect();
        throw;
    }
    disconnect();
}

} // namespace Quorvel
