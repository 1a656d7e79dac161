/*
 * Works on a Firebird database along two routes. Creating and dropping go straight to the client
 * library through watchedCall, while the other database work mostly runs as SQL on connection_,
 * which Open must have opened first. A new database goes through CreateDatabase, Open and Build;
 * an existing one through Open, Drift and Repair. Changes pass through exec, which commits
 * statement by statement, so a failure halfway leaves the earlier statements in place. When a
 * watch on the server has expired, the failure is reported as a silent server instead of with the
 * library's own text.
 */
#include "tinstitutedatabasesetup.h"

#include "databaseerror.h"

#include <ibase.h>

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <netdb.h>

#include <algorithm>
#include <cstring>

namespace Quorvel::Db {

namespace {

// Makes an SQL string literal by doubling the quotes inside: O'Neil becomes 'O''Neil'. The copy is
// needed because replace changes the string in place.
QString sqlText(const QString &value)
{
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString statusText(const ISC_STATUS *status)
{
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS *vector = status;
    // fb_interpret moves `vector` on to the next message and returns 0 after the last one, so a
    // status of several parts becomes one line joined by " - ".
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        lines << QString::fromLocal8Bit(buffer);
    return lines.join(QStringLiteral(" - "));
}

} // namespace

// The layout is kept as a reference and must outlive this object; target and credentials are
// copied. connection_ gets its settings here and is opened in Open.
TInstituteDatabaseSetup::TInstituteDatabaseSetup(const TInstituteLayout &layout, const TFirebirdTarget &target,
                                                 const TAdminCredentials &admin, int connectTimeoutSeconds,
                                                 int statementTimeoutSeconds)
    : layout_(layout), target_(target), admin_(admin), connectTimeoutSeconds_(connectTimeoutSeconds),
      statementTimeoutSeconds_(statementTimeoutSeconds), connection_(QStringLiteral("institute-db-admin"))
{
    connection_.SetFirebird(target.Server, target.Database);
    connection_.SetLogin(admin.User, admin.Password);
    connection_.SetStatementTimeout(statementTimeoutSeconds);
}

QString TInstituteDatabaseSetup::createStatement() const
{
    QString sql = QStringLiteral("CREATE DATABASE %1 USER %2").arg(sqlText(target_.ConnectionString()), sqlText(admin_.User));
    // The user is named for the embedded engine as well, where it becomes the owner of the new
    // database; there is just no password to check.
    if (!target_.IsEmbedded())
        sql += QStringLiteral(" PASSWORD ") + sqlText(admin_.Password);
    return sql + QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8");
}

// Runs `call` and hands back its text, where empty stands for success. Throws ServerSilent when
// the server does not answer, be it at the probe or during the call.
QString TInstituteDatabaseSetup::watchedCall(const std::function<QString()> &call)
{
    if (target_.IsEmbedded())
        return call();
    // The client library has no time-out of its own and waits for a silent
    // server for ever. First a bounded look whether the server answers at all
    // (an attach, which fails for a database that does not exist yet), then
    // the call under a watch that shuts its links down at the bound.
    TConnection probe(QStringLiteral("institute-db-probe"));
    probe.SetFirebird(target_.Server, target_.Database);
    probe.SetLogin(admin_.User, admin_.Password);
    QString error;
    const bool opened = probe.Open(connectTimeoutSeconds_, &error);
    // The attach succeeds when the database exists, and an attachment left over would stand in the
    // way of isc_drop_database.
    probe.Close();
    // Just the silent-server text stops here. Other failures, such as a missing database or a
    // refused login, are left for the call itself to report.
    if (!opened && error == TConnection::SilentServerText(target_.Server, connectTimeoutSeconds_))
        throw DatabaseError::ServerSilent(error);
    // With 10 s to connect and 60 s for a statement the bound is 70 s. The deadline is fixed
    // before the server's addresses are looked up, so the lookup uses up part of the same time.
    const int seconds = connectTimeoutSeconds_ + statementTimeoutSeconds_;
    const auto deadline = TWaitWatchdog::Clock::now() + std::chrono::seconds(seconds);
    const TWaitWatchdog::Watch watch = TWaitWatchdog::Instance().WatchAttach(
        TConnection::ServerAddresses(target_.Server, deadline).value_or(std::vector<sockaddr_storage>()), deadline);
    const QString result = call();
    // Checked before the result is handed back: links shut down by the watch make the call fail
    // with a network error that would hide the real cause.
    if (watch.Expired())
        throw DatabaseError::ServerSilent(TConnection::SilentServerText(target_.Server, seconds));
    return result;
}

void TInstituteDatabaseSetup::CreateDatabase()
{
    const QByteArray sql = createStatement().toUtf8();
    const QString error = watchedCall([&sql] {
        ISC_STATUS_ARRAY status{};
        isc_db_handle db = 0;
        isc_tr_handle tr = 0;
        // CREATE DATABASE runs with null handles, and on success `db` is attached to the new
        // database. That attachment is given up again, since Open makes its own.
        if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr))
            return statusText(status);
        isc_detach_database(status, &db);
        return QString();
    });
    if (!error.isEmpty())
        throw DatabaseError(QStringLiteral("cannot create %1: %2").arg(target_.ConnectionString(), error));
}

void TInstituteDatabaseSetup::DropDatabase()
{
    // A drop needs the database to itself, so this object's own attachment goes first.
    Close();
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    // A parameter block is a version byte followed by tag, length and value for each entry. The
    // length is a single byte, hence the cut at 255: the user SYSDBA gives the tag, 6 and the six
    // letters.
    for (const auto &[tag, value] : {std::pair{isc_dpb_user_name, admin_.User}, std::pair{isc_dpb_password, admin_.Password}}) {
        const QByteArray bytes = value.toUtf8().left(255);
        dpb.append(char(tag)).append(char(bytes.size())).append(bytes);
    }
    const QByteArray name = target_.ConnectionString().toUtf8();
    // Both ways of failing end here: the returned text is dropped and a silent server's exception
    // is caught, so a caller already handling an error keeps that one.
    try {
        watchedCall([&name, &dpb] {
            ISC_STATUS_ARRAY status{};
            isc_db_handle db = 0;
            if (isc_attach_database(status, 0, name.constData(), &db, short(dpb.size()), dpb.constData()))
                return statusText(status);
            if (isc_drop_database(status, &db))
                return statusText(status);
            return QString();
        });
    } catch (const DatabaseError &) {
    }
}

void TInstituteDatabaseSetup::Open()
{
    QString error;
    if (!connection_.Open(connectTimeoutSeconds_, &error))
        throw DatabaseError(QStringLiteral("cannot open %1 as %2: %3").arg(target_.ConnectionString(), admin_.User, error));
}

void TInstituteDatabaseSetup::Close()
{
    connection_.Close();
}

void TInstituteDatabaseSetup::exec(const QString &statement)
{
    // Each statement in a transaction of its own, committed here: the server
    // carries out some of them (user management, a unique index over
    // duplicates) only at the commit, and refuses them there.
    const TWaitWatchdog::Watch watch = connection_.Bound();
    QSqlDatabase db = connection_.Database();
    QSqlError error;
    if (!db.transaction()) {
        error = db.lastError();
    } else {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            // The error is copied first, then the statement is released, so that no open cursor is
            // left when the transaction ends.
            error = query.lastError();
            query.finish();
            db.rollback();
        } else {
            query.finish();
            if (!db.commit())
                error = db.lastError();
        }
    }
    if (!error.isValid())
        return;
    // An expired watch has cut the link, and the driver's error would then tell of nothing but a
    // lost connection.
    if (watch.Expired())
        throw connection_.SilentServerError(statementTimeoutSeconds_);
    throw DatabaseError::FromSqlError(QStringLiteral("statement failed: %1").arg(statement.left(300)), error);
}

QVariant TInstituteDatabaseSetup::scalar(const QString &sql)
{
    const TWaitWatchdog::Watch watch = connection_.Bound();
    QSqlQuery query(connection_.Database());
    // An empty result counts as a failure too, so the SQL given here must yield a row, as COUNT(*)
    // does.
    if (!query.exec(sql) || !query.next()) {
        if (watch.Expired())
            throw connection_.SilentServerError(statementTimeoutSeconds_);
        throw DatabaseError::FromSqlError(QStringLiteral("cannot read: %1").arg(sql), query.lastError());
    }
    return query.value(0);
}

void TInstituteDatabaseSetup::runFile(const QString &file)
{
    // The first statement refused throws out of the loop; those before it stay committed.
    for (const QString &statement : layout_.Statements(file))
        exec(statement);
}

void TInstituteDatabaseSetup::Build(bool demo)
{
    for (const QString &file : TInstituteLayout::CreateFiles()) {
        // The demo rows go in just before the counter rows: schema, member numbers, catalogue,
        // demo, counter rows, counters, grants.
        if (demo && file == TInstituteLayout::CounterRowsFile)
            runFile(TInstituteLayout::DemoFile);
        runFile(file);
    }
}

TLayoutDrift TInstituteDatabaseSetup::Drift()
{
    const TWaitWatchdog::Watch watch = connection_.Bound();
    return TLayoutDrift::Read(layout_, connection_.Database(), !target_.IsEmbedded());
}

// The steps follow their dependencies: tables come before columns, keys and indexes, then routines
// and counter rows, and grants last because they need their objects. After a failure a new Drift
// shows what is left to do.
void TInstituteDatabaseSetup::Repair(const TLayoutDrift &drift)
{
    for (const TTableLayout &table : layout_.Tables()) {
        if (!drift.MissingTables.contains(table.Name))
            continue;
        exec(table.CreateStatement);
        for (const QString &row : table.Rows)
            exec(row);
    }
    // The drift carries names alone, so the definition is looked up in the layout. A column
    // written as VARCHAR(30) NOT NULL is added as VARCHAR(30).
    for (const auto &[tableName, column] : drift.MissingColumns) {
        for (const TTableLayout &table : layout_.Tables()) {
            if (table.Name != tableName)
                continue;
            for (const auto &[name, definition] : table.Columns) {
                // Rows already there have no value for it: NOT NULL would refuse them.
                QString def = definition;
                def.remove(QStringLiteral("NOT NULL"), Qt::CaseInsensitive);
                if (name == column)
                    exec(QStringLiteral("ALTER TABLE \"%1\" ADD \"%2\" %3").arg(tableName, column, def.trimmed()));
            }
        }
    }
    for (const TTableLayout &table : layout_.Tables())
        if (drift.MissingPrimaryKeys.contains(table.Name))
            exec(QStringLiteral("ALTER TABLE \"%1\" ADD %2").arg(table.Name, table.PrimaryKey));
    for (const QString &generator : drift.MissingGenerators)
        exec(QStringLiteral("CREATE GENERATOR \"%1\"").arg(generator));
    // A generator just created would start from the beginning and hand out numbers already taken.
    // The block builds ALTER SEQUENCE as text because the statement takes no variable; an empty
    // table gives 0.
    if (drift.MissingGenerators.contains(QStringLiteral("ZALUSERINDEXGEN")))
        // Member numbers continue after the highest one in use.
        exec(QStringLiteral("EXECUTE BLOCK AS DECLARE n INTEGER; BEGIN "
                            "SELECT COALESCE(MAX(\"ID\"), 0) FROM \"ACTUALMEMBERS\" INTO :n; "
                            "EXECUTE STATEMENT 'ALTER SEQUENCE \"ZALUSERINDEXGEN\" RESTART WITH ' || n; END"));
    for (const QString &index : drift.MissingIndexes)
        exec(layout_.Indexes().value(index));
    for (const QString &index : drift.InactiveIndexes)
        exec(QStringLiteral("ALTER INDEX \"%1\" ACTIVE").arg(index));
    // A table made above has none of its triggers yet, so missing tables cause the rerun as well
    // as differing routines.
    if (drift.RoutinesDiffer() || !drift.MissingTables.isEmpty()) {
        runFile(TInstituteLayout::MemberNumbersFile);
        runFile(TInstituteLayout::CountersFile);
    }
    if (!drift.MissingCounterRows.isEmpty())
        runFile(TInstituteLayout::CounterRowsFile);
    // Revoking comes before the second reading, so a wanted right that falls with a revoke shows
    // up as missing and is granted again.
    for (const TRight &right : drift.ExtraRights)
        exec(right.RevokeStatement());
    // Rights given again by the files above may be there now.
    const TLayoutDrift now = Drift();
    for (const TRight &right : now.MissingRights)
        exec(right.GrantStatement());
}

// The comparison is exact, and Firebird stores unquoted account names in upper case, so `name`
// must be given that way.
bool TInstituteDatabaseSetup::AccountExists(const QString &name)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = %1").arg(sqlText(name))).toInt() > 0;
}

void TInstituteDatabaseSetup::SetAccountPassword(const QString &name, const QString &password)
{
    // The name is checked by the layout (upper-case letters, digits, "_").
    exec(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD %2").arg(name, sqlText(password)));
}

QString TInstituteDatabaseSetup::OwnerProblem()
{
    // Trimmed because system names may come padded with blanks, which would spoil the comparison.
    // CURRENT_USER is the name as the server knows it, while admin_.User may be written in another
    // case.
    const QString owner = scalar(QStringLiteral("SELECT TRIM(MON$OWNER) FROM MON$DATABASE")).toString();
    const QString user = scalar(QStringLiteral("SELECT TRIM(CURRENT_USER) FROM RDB$DATABASE")).toString();
    if (user == owner || user == u"SYSDBA")
        return QString();
    return QStringLiteral("%1 belongs to %2, not to %3: run as its owner or as SYSDBA")
        .arg(target_.ConnectionString(), owner, user);
}

QString TInstituteDatabaseSetup::LogonProblem(const QString &user, const QString &password) const
{
    // A connection of its own name leaves connection_ as it is. An empty error text is replaced
    // below, because an empty result means success to the caller.
    TConnection probe(QStringLiteral("institute-db-logon"));
    probe.SetFirebird(target_.Server, target_.Database);
    probe.SetLogin(user, password);
    QString error;
    if (!probe.Open(connectTimeoutSeconds_, &error))
        return error.isEmpty() ? QStringLiteral("refused") : error;
    probe.Close();
    return QString();
}

QString TInstituteDatabaseSetup::GeneratePassword()
{
    // Letters and digits only: they need no quoting in an INI file or SQL.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString password;
    // The alphabet leaves out I, O, l, 0 and 1, which are easily confused, and holds 57
    // characters. sizeof counts the closing NUL as the 58th, so bounded(57) picks an index from 0
    // to 56. 24 draws from the system's random source give about 140 bits.
    for (int i = 0; i < 24; ++i)
        password += QChar::fromLatin1(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return password;
}

} // namespace Quorvel::Db
