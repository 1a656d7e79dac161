#include "tprocedurecall.h"

#include "databaseerror.h"
#include "tconnection.h"

#include <QRandomGenerator>
#include <QSqlDriver>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ibase.h>
#include <memory>

namespace Quorvel::Db {

namespace {

using Clock = std::chrono::steady_clock;

struct Outcome {
    bool ok = false;
    bool conflict = false; // the row was held or changed by another transaction
    bool atCommit = false; // the procedure ran; the commit failed
    bool linkFailed = false; // the link to the server broke
    int value = 0;
    QString text;
    QString sqlCode;
};

bool isLinkFailure(ISC_STATUS code)
{
    return code == isc_network_error || code == isc_net_read_err || code == isc_net_write_err
        || code == isc_lost_db_connection || code == isc_att_shutdown;
}

// Reads the error texts and codes of a status vector.
Outcome failure(const ISC_STATUS *status)
{
    Outcome outcome;
    outcome.sqlCode = QString::number(isc_sqlcode(status));
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds && TProcedureCall::IsTransient(*p))
            outcome.conflict = true;
        if (kind == isc_arg_gds && isLinkFailure(*p))
            outcome.linkFailed = true;
        p += kind == isc_arg_cstring ? 2 : 1;
    }
    QStringList lines;
    char buffer[512];
    const ISC_STATUS *vector = status;
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        lines << QString::fromUtf8(buffer);
    outcome.text = lines.join(u'\n');
    return outcome;
}

// A snapshot that reserves "SYSVAR" for protected writing, waiting at most
// `lockSeconds` for the reservation or a locked row. The reservation lines
// up the workstations that count at the same time, first come first served,
// instead of letting them collide on the counter row and retry (under load
// some would retry until their budget is spent); others may still read the
// table. The snapshot reads every row as it was when the transaction began.
// Read committed would not do: in Firebird 3 a read-committed read of a row
// that another transaction is changing at that moment may find no row.
QByteArray transactionParameters(int lockSeconds)
{
    QByteArray tpb;
    for (char item : {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait})
        tpb += item;
    const QByteArray counters = "SYSVAR";
    tpb += char(isc_tpb_lock_write);
    tpb += char(counters.size());
    tpb += counters;
    tpb += char(isc_tpb_protected);
    tpb += char(isc_tpb_lock_timeout);
    tpb += char(4);
    for (int shift = 0; shift < 32; shift += 8)
        tpb += char((lockSeconds >> shift) & 0xff);
    return tpb;
}

// The text inputs, each as CHAR of its length in UTF-8 (character set NONE:
// the server takes the bytes as they are).
struct Inputs {
    explicit Inputs(const QStringList &arguments)
    {
        for (const QString &argument : arguments)
            bytes.append(argument.toUtf8());
        const int n = int(bytes.size());
        sqlda.reset(static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(std::max(1, n)))));
        sqlda->version = SQLDA_VERSION1;
        sqlda->sqln = short(std::max(1, n));
        sqlda->sqld = short(n);
        for (int i = 0; i < n; ++i) {
            XSQLVAR &var = sqlda->sqlvar[i];
            var.sqltype = SQL_TEXT;
            var.sqllen = short(bytes[i].size());
            var.sqldata = bytes[i].data();
        }
    }
    XSQLDA *get() const { return bytes.isEmpty() ? nullptr : sqlda.get(); }

    QList<QByteArray> bytes;
    std::unique_ptr<XSQLDA, decltype(&std::free)> sqlda{nullptr, &std::free};
};

Outcome runOnce(isc_db_handle db, const QByteArray &sql, const Inputs &inputs, int lockSeconds)
{
    ISC_STATUS_ARRAY status{};
    isc_tr_handle transaction = 0;
    QByteArray tpb = transactionParameters(lockSeconds);
    if (isc_start_transaction(status, &transaction, 1, &db, int(tpb.size()), tpb.data()))
        return failure(status);

    ISC_LONG value = 0;
    short isNull = 0;
    std::unique_ptr<XSQLDA, decltype(&std::free)> out(static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(1))),
                                                      &std::free);
    out->version = SQLDA_VERSION1;
    out->sqln = 1;
    out->sqld = 1;
    out->sqlvar[0].sqltype = SQL_LONG + 1;
    out->sqlvar[0].sqllen = sizeof value;
    out->sqlvar[0].sqldata = reinterpret_cast<ISC_SCHAR *>(&value);
    out->sqlvar[0].sqlind = &isNull;

    Outcome outcome;
    const bool ran =
        !isc_dsql_exec_immed2(status, &db, &transaction, 0, sql.constData(), SQL_DIALECT_V6, inputs.get(), out.get());
    if (!ran || isc_commit_transaction(status, &transaction)) {
        outcome = failure(status);
        outcome.atCommit = ran;
        ISC_STATUS_ARRAY ignored{};
        if (transaction)
            isc_rollback_transaction(ignored, &transaction);
        return outcome;
    }
    outcome.ok = true;
    outcome.value = isNull ? 0 : int(value);
    return outcome;
}

// A commit whose answer the link lost may have been carried out all the same.
DatabaseError unanswered(DatabaseError error, const Outcome &outcome)
{
    if (outcome.atCommit && (outcome.linkFailed || error.IsServerSilent()))
        error.SetMayHaveTakenEffect();
    return error;
}

} // namespace

bool TProcedureCall::IsTransient(std::intptr_t code)
{
    return code == isc_lock_conflict || code == isc_lock_timeout || code == isc_deadlock
        || code == isc_update_conflict || code == isc_unique_key_violation || code == isc_no_cur_rec;
}

int TProcedureCall::Execute(const TConnection &connection, const QString &procedure, const QStringList &arguments,
                            int lockBudgetSeconds)
{
    const QSqlDatabase db = connection.Database();
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    if (connection.DriverKind() != TConnection::Kind::Firebird || !handle.isValid()
        || handle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        throw DatabaseError(QStringLiteral("The database connection is not open."));
    const isc_db_handle attachment = *static_cast<const isc_db_handle *>(handle.constData());
    QByteArray sql = "EXECUTE PROCEDURE \"" + procedure.toUtf8() + '"';
    if (!arguments.isEmpty()) {
        QByteArrayList markers;
        for (qsizetype i = 0; i < arguments.size(); ++i)
            markers << "?";
        sql += " (" + markers.join(", ") + ')';
    }
    const Inputs inputs(arguments);

    const Clock::time_point end = Clock::now() + std::chrono::seconds(lockBudgetSeconds);
    auto secondsLeft = [&] { return std::chrono::duration_cast<std::chrono::seconds>(end - Clock::now()).count(); };
    for (;;) {
        // The server notices a lock time-out up to a second late: one second
        // less keeps the whole wait within the budget.
        const int lockSeconds = int(std::max<long long>(1, secondsLeft() - 1));
        Outcome outcome;
        {
            const TWaitWatchdog::Watch watch = connection.Bound(connection.StatementTimeout() + lockSeconds);
            outcome = runOnce(attachment, sql, inputs, lockSeconds);
            if (!outcome.ok && (watch.Expired() || connection.LinkLost()))
                throw unanswered(connection.SilentServerError(connection.StatementTimeout() + lockSeconds), outcome);
        }
        if (outcome.ok)
            return outcome.value;
        if (!outcome.conflict)
            throw unanswered(DatabaseError(outcome.text, outcome.sqlCode), outcome);
        if (secondsLeft() < 1)
            throw DatabaseError(QStringLiteral("%1: another workstation holds the row; given up after %2 seconds.\n%3")
                                    .arg(procedure)
                                    .arg(lockBudgetSeconds)
                                    .arg(outcome.text),
                                outcome.sqlCode);
        // Spread the retries so that workstations that collided do not collide again.
        QThread::msleep(QRandomGenerator::global()->bounded(1, 30));
    }
}

} // namespace Quorvel::Db
