#pragma once

#include "tconnection.h"
#include "tdatabasesettings.h"
#include "tquery.h"
#include "tusagecounters.h"

#include <QDate>
#include <functional>

namespace Quorvel::Db {

// The member editor's side of the database: its own connection (the editor
// account, which may update and add members), its member, group and
// system-variable queries, and the yearly usage counters, which count with
// the read-only account. The editor window owns one of these for the whole
// run, so the counters work while the window is hidden.
class TDBEditData
{
public:
    using Clock = std::function<QDate()>;

    TDBEditData();
    explicit TDBEditData(TDatabaseSettings settings);
    ~TDBEditData();
    TDBEditData(const TDBEditData &) = delete;
    TDBEditData &operator=(const TDBEditData &) = delete;

    // Does nothing for an empty server. Errors propagate as DatabaseError.
    void OpenEditorConnection(const QString &server, const QString &database);
    // Opens the connection unless it is open: on the server and database
    // last applied, else the configured ones. Errors propagate.
    void OpenConnection();
    const QString &ServerName() const { return serverName_; }
    const QString &DatabaseName() const { return databaseName_; }

    // Each counts the produced form `formKey` of its kind once in the current
    // year, through the counter procedures with the read-only account
    // (TUsageCounters, which says what the result means), on the server and
    // database of the editor connection. Errors propagate.
    bool BumpMSCount(const QString &formKey);
    bool BumpCHNCount(const QString &formKey);
    bool BumpXPSCount(const QString &formKey);
    // True when the "LastValidCheck" stamp already holds today; otherwise
    // stamps today and returns false (also when the row is missing).
    bool CheckedToday();
    qint32 TodayNumber() const;
    static qint32 DateNumber(const QDate &date);

    // What "today" is; the system date unless replaced.
    void SetClock(Clock clock);
    QDate Today() const;

    TConnection &FDConnection1() { return connection_; }
    TQuery &FDQuery1() { return queryMembers_; }
    TQuery &FDQuery2() { return queryGroups_; }
    TQuery &FDQuerySysVar() { return querySysVar_; }

    TUsageCounters &Counters() { return counters_; }

private:
    void connect();
    void disconnect();

    TDatabaseSettings settings_;
    TConnection connection_;
    TQuery queryMembers_;
    TQuery queryGroups_;
    TQuery querySysVar_;
    QString serverName_;
    QString databaseName_;
    Clock clock_;
    TUsageCounters counters_;
};

} // namespace Quorvel::Db
