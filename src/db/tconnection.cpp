#include "tconnection.h"

#include <QAtomicInteger>
#include <QRandomGenerator>
#include <QSqlError>
#include <QThread>
#include <QUuid>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace Quorvel {

namespace {

const QString FirebirdDriver = QStringLiteral("QIBASE");
const QString SQLiteDriver = QStringLiteral("QSQLITE");
const QString FirebirdOptions = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");

void applyFirebird(QSqlDatabase &db, const QString &server, const QString &database, const QString &user,
                   const QString &password)
{
    // "host", "host/port" or empty (embedded engine, database is a file path).
    db.setHostName(server);
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(FirebirdOptions);
}

struct ProbeState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ok = false;
    QString error;
};

// Attaches once on a thread of its own and reports how it went. The Firebird
// client cannot be interrupted while it waits for a server, so the caller
// waits only up to its bound; a probe that is still waiting then finishes (and
// cleans up) on its own when the server finally answers or the link breaks.
std::shared_ptr<ProbeState> startProbe(const QString &server, const QString &database, const QString &user,
                                       const QString &password)
{
    auto state = std::make_shared<ProbeState>();
    std::thread([state, server, database, user, password] {
        const QString name = QStringLiteral("quorvel-probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        bool ok = false;
        QString error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(FirebirdDriver, name);
            applyFirebird(db, server, database, user, password);
            ok = db.open();
            if (!ok)
                error = db.lastError().text().trimmed();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->ok = ok;
        state->error = error;
        state->done.notify_all();
    }).detach();
    return state;
}

QAtomicInteger<quint64> connectionCounter;

} // namespace

TConnection::TConnection(const QString &purpose)
    : name_(QStringLiteral("quorvel-%1-%2").arg(purpose).arg(connectionCounter.fetchAndAddRelaxed(1)))
{
    QSqlDatabase::addDatabase(FirebirdDriver, name_);
}

TConnection::~TConnection()
{
    Close();
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase TConnection::Database() const
{
    return QSqlDatabase::database(name_, false);
}

void TConnection::recreate(Kind kind)
{
    if (kind == kind_)
        return;
    Close();
    QSqlDatabase::removeDatabase(name_);
    QSqlDatabase::addDatabase(kind == Kind::Firebird ? FirebirdDriver : SQLiteDriver, name_);
    kind_ = kind;
}

void TConnection::SetFirebird(const QString &server, const QString &database)
{
    recreate(Kind::Firebird);
    server_ = server;
    database_ = database;
}

void TConnection::SetSQLite(const QString &path)
{
    recreate(Kind::SQLite);
    server_.clear();
    database_ = path;
    user_.clear();
    password_.clear();
}

void TConnection::SetLogin(const QString &user, const QString &password)
{
    user_ = user;
    password_ = password;
}

bool TConnection::IsOpen() const
{
    return Database().isOpen();
}

void TConnection::Close()
{
    QSqlDatabase db = Database();
    if (db.isOpen())
        db.close();
}

bool TConnection::Open(int timeoutSeconds, QString *errorText)
{
    Close();
    QSqlDatabase db = Database();
    if (kind_ == Kind::SQLite) {
        db.setDatabaseName(database_);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    } else {
        if (!server_.isEmpty()) {
            auto probe = startProbe(server_, database_, user_, password_);
            std::unique_lock lock(probe->mutex);
            if (!probe->done.wait_for(lock, std::chrono::seconds(timeoutSeconds), [&] { return probe->finished; })) {
                if (errorText)
                    *errorText = QStringLiteral("The database server %1 did not answer within %2 seconds.")
                                     .arg(server_)
                                     .arg(timeoutSeconds);
                return false;
            }
            if (!probe->ok) {
                if (errorText)
                    *errorText = probe->error;
                return false;
            }
        }
        applyFirebird(db, server_, database_, user_, password_);
    }
    if (!db.open()) {
        if (errorText)
            *errorText = db.lastError().text().trimmed();
        return false;
    }
    return true;
}

void TConnection::beginTransaction()
{
    QSqlDatabase db = Database();
    if (!db.transaction())
        throw DatabaseError::FromSqlError(QStringLiteral("Cannot start a transaction"), db.lastError());
}

void TConnection::commit()
{
    QSqlDatabase db = Database();
    if (!db.commit())
        throw DatabaseError::FromSqlError(QStringLiteral("Cannot commit"), db.lastError());
}

void TConnection::rollback()
{
    Database().rollback();
}

bool TConnection::IsConflict(const DatabaseError &error)
{
    // SQLCODE -913: deadlock / update conflicts with concurrent update;
    // -901 with "lock conflict" when the transaction does not wait.
    const QString code = error.NativeCode();
    return code == u"-913" || (code == u"-901" && error.Text().contains(u"lock conflict", Qt::CaseInsensitive))
        || error.Text().contains(u"update conflicts with concurrent update", Qt::CaseInsensitive);
}

bool TConnection::backOff(int attempt)
{
    constexpr int MaxAttempts = 200;
    if (attempt + 1 >= MaxAttempts)
        return false;
    // Spread the retries so that clients that collided do not collide again.
    const int ceiling = std::min(50, 2 + attempt * 2);
    QThread::msleep(QRandomGenerator::global()->bounded(1, ceiling + 1));
    return true;
}

} // namespace Quorvel
