/*
 * Manages one named Qt SQL connection, to Firebird or SQLite, and keeps waits for a Firebird
 * server within a time bound. The Set methods record where and as whom to connect, and Open acts
 * on that. For a remote server Open first sends a protocol greeting over a socket of its own, then
 * attaches through the driver under a watch, both against one deadline. Transaction calls and
 * closing run under a watch from Bound; a failed begin or commit whose watch expired or whose link
 * was lost becomes a silent-server error.
 */
#include "tconnection.h"

#include "embeddedserver.h"
#include "tfirebirdclientsetup.h"

#include <QAtomicInteger>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QVariant>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace Quorvel::Db {

namespace {

const QString FirebirdDriver = QStringLiteral("QIBASE");
const QString SQLiteDriver = QStringLiteral("QSQLITE");
const QString FirebirdOptions = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");

void applyFirebird(QSqlDatabase &db, const QString &server, const QString &database, const QString &user,
                   const QString &password)
{
    // "host", "host/port", or "embedded" or empty (embedded engine, database
    // is a file path).
    db.setHostName(EmbeddedServer::ClientHost(server));
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(FirebirdOptions);
}

// Open gives up only on NoAnswer; after the other two the driver goes on to try the attach.
enum class ProbeOutcome { Answered, NoAnswer, Unreachable };

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as no limit. Less than a full millisecond
// counts as 0.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Shared between the waiting caller and the lookup thread; the mutex guards finished and
// addresses. Whichever lets go last frees the address list.
struct Resolution {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    addrinfo *addresses = nullptr;
    ~Resolution()
    {
        if (addresses)
            freeaddrinfo(addresses);
    }
};

// Name resolution cannot be bounded either; it runs on a thread of its own
// that may outlive the wait (it touches nothing but its own state).
std::shared_ptr<Resolution> resolve(const QByteArray &host, const QByteArray &port, Clock::time_point deadline)
{
    // The thread holds its own shared_ptr, so a lookup that ends after the caller gave up still
    // writes into live memory.
    auto state = std::make_shared<Resolution>();
    std::thread([state, host, port] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *result = nullptr;
        // A failed lookup still counts as finished, with no addresses; only running out of time
        // gives the caller a null state.
        if (getaddrinfo(host.constData(), port.constData(), &hints, &result) != 0)
            result = nullptr;
        std::lock_guard lock(state->mutex);
        state->addresses = result;
        state->finished = true;
        state->done.notify_all();
    }).detach();
    std::unique_lock lock(state->mutex);
    // The predicate covers a lookup that finished before the wait began, and wakeups without
    // cause.
    state->done.wait_until(lock, deadline, [&] { return state->finished; });
    return state->finished ? state : nullptr;
}

// Big-endian, as the wire format wants: 19 becomes 00 00 00 13 in hex.
void appendInt(QByteArray &packet, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    packet.append(bytes, 4);
}

void appendOpaque(QByteArray &packet, const QByteArray &data)
{
    appendInt(packet, quint32(data.size()));
    packet.append(data);
    // Pads to a multiple of four: 5 bytes get (4 - 1) % 4 = 3 zeros, 8 bytes get 4 % 4 = 0. The
    // length sent before excludes the padding.
    packet.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
}

// The opening packet of the Firebird wire protocol (op_connect for an
// attach, one protocol offered). Any reply, even a refusal, shows that a
// server is there and working.
QByteArray connectPacket(const QByteArray &database)
{
    QByteArray packet;
    appendInt(packet, 1);  // op_connect
    appendInt(packet, 19); // op_attach
    appendInt(packet, 3);  // CONNECT_VERSION3
    appendInt(packet, 1);  // arch_generic
    appendOpaque(packet, database);
    appendInt(packet, 1); // protocols offered
    appendOpaque(packet, QByteArray());
    for (quint32 value : {10u, 1u, 2u, 3u, 2u}) // PROTOCOL_VERSION10, arch_generic, rpc..batch_send, weight
        appendInt(packet, value);
    return packet;
}

ProbeOutcome tryAddress(const sockaddr_storage &address, const QByteArray &packet, Clock::time_point deadline)
{
    // Non-blocking, so connect returns at once and poll can enforce the deadline.
    const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return ProbeOutcome::Unreachable;
    auto finish = [fd](ProbeOutcome outcome) {
        ::close(fd);
        return outcome;
    };
    const socklen_t length = address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) != 0) {
        if (errno != EINPROGRESS)
            return finish(ProbeOutcome::Unreachable);
        pollfd writable{fd, POLLOUT, 0};
        if (::poll(&writable, 1, remainingMs(deadline)) <= 0)
            return finish(ProbeOutcome::NoAnswer);
        // poll also reports a failed connect as ready, so the socket's own error tells which it
        // was.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0)
            return finish(ProbeOutcome::Unreachable);
    }
    // MSG_NOSIGNAL turns a link closed by the peer into an error return instead of a SIGPIPE,
    // which by default ends the program. A partly sent packet counts as a failure.
    if (::send(fd, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL) != packet.size())
        return finish(ProbeOutcome::Unreachable);
    pollfd readable{fd, POLLIN, 0};
    // The server closing the link also makes the socket readable, so that counts as an answer too.
    if (::poll(&readable, 1, remainingMs(deadline)) <= 0)
        return finish(ProbeOutcome::NoAnswer);
    // Read the reply so that closing ends the link cleanly rather than with a reset.
    char buffer[512];
    while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
    ::shutdown(fd, SHUT_RDWR);
    return finish(ProbeOutcome::Answered);
}

// Asks the server whether it answers at all, within the bound. A server that
// does not even accept the link is found here at little cost, before the
// client library is involved. A refused or unknown host is left to the
// driver, which reports it at once with its own message. `addresses` gets
// where the server was found.
ProbeOutcome probeServer(const QString &server, const QString &database, Clock::time_point deadline,
                         std::vector<sockaddr_storage> *addresses)
{
    const auto resolved = TConnection::ServerAddresses(server, deadline);
    if (!resolved)
        return ProbeOutcome::NoAnswer;
    *addresses = *resolved;
    const QByteArray packet = connectPacket(database.toUtf8());
    ProbeOutcome outcome = ProbeOutcome::Unreachable;
    // The addresses share one deadline and are tried in order until one answers. The last outcome
    // stands: a refusal on the first and silence on the second gives NoAnswer.
    for (const sockaddr_storage &address : *resolved) {
        outcome = tryAddress(address, packet, deadline);
        if (outcome == ProbeOutcome::Answered || remainingMs(deadline) == 0)
            break;
    }
    return outcome;
}

// Keeps connection names unique, since addDatabase replaces a connection of the same name. Relaxed
// order is enough, as only the number matters.
QAtomicInteger<quint64> connectionCounter;

} // namespace

// No value means the lookup ran out of time; an empty vector means it ended without finding an
// address. In "[::1]/3051" the last slash is at 5, giving host "[::1]" and port "3051", and the
// brackets then come off.
std::optional<std::vector<sockaddr_storage>> TConnection::ServerAddresses(const QString &server,
                                                                         std::chrono::steady_clock::time_point deadline)
{
    QString host = server;
    QString port = QStringLiteral("3050");
    const qsizetype slash = server.lastIndexOf(u'/');
    if (slash > 0) {
        host = server.left(slash);
        port = server.mid(slash + 1);
    }
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    const auto resolution = resolve(host.toUtf8(), port.toUtf8(), deadline);
    if (!resolution)
        return std::nullopt;
    std::vector<sockaddr_storage> addresses;
    for (const addrinfo *a = resolution->addresses; a; a = a->ai_next) {
        sockaddr_storage address{};
        // Copied, because the list is freed together with resolution when this method ends.
        std::memcpy(&address, a->ai_addr, std::min<size_t>(a->ai_addrlen, sizeof address));
        addresses.push_back(address);
    }
    return addresses;
}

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

// The false keeps Qt from opening a closed connection here, which would bypass the time bound in
// Open.
QSqlDatabase TConnection::Database() const
{
    return QSqlDatabase::database(name_, false);
}

// The driver is fixed when a connection is added, so another kind needs the connection removed and
// added anew under the same name. For the same kind an open link stays as it is until the next
// Open or Close.
void TConnection::recreate(Kind kind)
{
    if (kind == kind_)
        return;
    // Close's own QSqlDatabase copy is gone when it returns; removeDatabase needs such copies
    // released first.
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
    if (!db.isOpen())
        return;
    // Detaching waits for the server as well.
    const TWaitWatchdog::Watch watch = Bound();
    db.close();
}

// Closes an earlier link, then opens within timeoutSeconds for a remote server; the embedded
// engine and SQLite run without a bound. On false the connection is closed and errorText, if
// given, holds the reason.
bool TConnection::Open(int timeoutSeconds, QString *errorText)
{
    Close();
    *linkLost_ = false;
    QSqlDatabase db = Database();
    // Declared out here so that it lives past db.open(); left as it is, it watches nothing.
    TWaitWatchdog::Watch watch;
    if (kind_ == Kind::SQLite) {
        db.setDatabaseName(database_);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    } else {
        if (!EmbeddedServer::ClientHost(server_).isEmpty()) {
            QString setupError;
            if (!TFirebirdClientSetup::OfferSrpOnly(&setupError)) {
                if (errorText)
                    *errorText = setupError;
                return false;
            }
            // The bound covers the check and the attach together.
            const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
            std::vector<sockaddr_storage> addresses;
            if (probeServer(server_, database_, deadline, &addresses) == ProbeOutcome::NoAnswer) {
                if (errorText)
                    *errorText = SilentServerText(server_, timeoutSeconds);
                return false;
            }
            // A server may answer the check and then fall silent.
            watch = TWaitWatchdog::Instance().WatchAttach(std::move(addresses), deadline);
        }
        applyFirebird(db, server_, database_, user_, password_);
    }
    const bool opened = db.open();
    // An attach that succeeds only after the bound expired is refused too.
    if (!opened || watch.Expired()) {
        if (errorText)
            *errorText = watch.Expired() ? SilentServerText(server_, timeoutSeconds) : db.lastError().text().trimmed();
        db.close();
        return false;
    }
    return true;
}

TWaitWatchdog::Watch TConnection::Bound() const
{
    return Bound(statementTimeoutSeconds_);
}

// The caller must hold the result across the server call it bounds. Without an open Firebird link
// there is nothing to watch.
TWaitWatchdog::Watch TConnection::Bound(int seconds) const
{
    const QSqlDatabase db = Database();
    if (kind_ != Kind::Firebird || !db.isOpen())
        return TWaitWatchdog::Watch();
    const QVariant handle = db.driver()->handle();
    // The driver hands out its native handle inside a variant. The size is checked before the
    // cast, and a mismatch yields an empty watch, so the call then runs without a bound.
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(TWaitWatchdog::AttachmentHandle)))
        return TWaitWatchdog::Watch();
    return TWaitWatchdog::Instance().WatchAttachment(
        *static_cast<const TWaitWatchdog::AttachmentHandle *>(handle.constData()), std::chrono::seconds(seconds),
        linkLost_);
}

QString TConnection::SilentServerText(const QString &server, int seconds)
{
    const QString name = server.isEmpty() ? QStringLiteral("(local)") : server;
    return QStringLiteral("The database server %1 did not answer within %2 seconds.").arg(name).arg(seconds);
}

DatabaseError TConnection::SilentServerError(int seconds) const
{
    // The link is broken now; closing only frees what is left of it.
    QSqlDatabase db = Database();
    // Closed directly and not through Close, which would first set up a new watch.
    db.close();
    return DatabaseError::ServerSilent(SilentServerText(server_, seconds));
}

void TConnection::beginTransaction()
{
    QSqlDatabase db = Database();
    // Held until the method ends, so that Expired can still be asked after the driver call has
    // failed.
    const TWaitWatchdog::Watch watch = Bound();
    if (!db.transaction()) {
        if (watch.Expired() || LinkLost())
            throw SilentServerError(statementTimeoutSeconds_);
        throw DatabaseError::FromSqlError(QStringLiteral("Cannot start a transaction"), db.lastError());
    }
}

void TConnection::commit()
{
    QSqlDatabase db = Database();
    const TWaitWatchdog::Watch watch = Bound();
    if (!db.commit()) {
        // Asked before the driver's error is used, since a broken link would otherwise show up as
        // an ordinary commit failure.
        if (watch.Expired() || LinkLost())
            throw SilentServerError(statementTimeoutSeconds_);
        throw DatabaseError::FromSqlError(QStringLiteral("Cannot commit"), db.lastError());
    }
}

// The result is dropped: a rollback the driver reports as failed raises no DatabaseError here.
void TConnection::rollback()
{
    const TWaitWatchdog::Watch watch = Bound();
    Database().rollback();
}

bool TConnection::IsConflict(const DatabaseError &error)
{
    // SQLCODE -913: deadlock / update conflicts with concurrent update;
    // -901 with "lock conflict" when the transaction does not wait.
    const QString code = error.NativeCode();
    // A bare -901 is not enough, as its text must name the lock conflict; the last test goes by
    // the text whatever the code.
    return code == u"-913" || (code == u"-901" && error.Text().contains(u"lock conflict", Qt::CaseInsensitive))
        || error.Text().contains(u"update conflicts with concurrent update", Qt::CaseInsensitive);
}

// Attempts count from 0: up to 198 this pauses and returns true, at 199 it returns false without a
// pause.
bool TConnection::backOff(int attempt)
{
    constexpr int MaxAttempts = 200;
    if (attempt + 1 >= MaxAttempts)
        return false;
    // Spread the retries so that clients that collided do not collide again.
    const int ceiling = std::min(50, 2 + attempt * 2);
    // Attempt 0 waits 1 or 2 ms, attempt 10 up to 22; from attempt 24 on the limit stays at 50.
    // bounded leaves out its upper end, hence the + 1.
    QThread::msleep(QRandomGenerator::global()->bounded(1, ceiling + 1));
    return true;
}

} // namespace Quorvel::Db
