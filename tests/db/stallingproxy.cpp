/*
 * Relays bytes between clients on loopback and the target server from one thread, which polls the
 * listener, a wake-up pipe and both ends of the links still relayed. Callers steer that thread
 * through atomics: a link numbered at or above silentFrom_ stays open but is no longer polled, and
 * reaching cutAfter_ client chunks closes all links. The constructor has the socket and the pipe
 * ready before the thread starts, and the destructor joins the thread before it closes them.
 */
#include "stallingproxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

// An end at -1 is not open. The server end is -1 when the link was silent on arrival or the target
// could not be reached; a link whose client is -1 is dropped at the end of the pass.
struct Link {
    int number = 0;
    int client = -1;
    int server = -1;
    bool clientSpoke = false;
};

int connectTo(const QString &host, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Passes what one side has to the other; false when the link ended. The
// bytes passed go to `passed` when it is given.
bool relay(int from, int to, QByteArray *passed = nullptr)
{
    char buffer[16384];
    const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
    if (got <= 0)
        return false;
    if (passed)
        *passed = QByteArray(buffer, int(got));
    // send may take only part of the buffer, so the rest goes out in further calls. MSG_NOSIGNAL
    // turns a closed peer into an error return instead of a SIGPIPE that would end the process.
    for (ssize_t sent = 0; sent < got;) {
        const ssize_t n = ::send(to, buffer + sent, size_t(got - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

StallingProxy::StallingProxy(const QString &targetHost, int targetPort)
    : targetHost_(targetHost), targetPort_(targetPort)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port was left at 0, so the system picks a free one and getsockname reads it back. The
    // pipe is made last, so a failure at any step leaves only the listener to close.
    if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0
        || ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0 || ::pipe(wakeUp_) != 0) {
        ::close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

StallingProxy::~StallingProxy()
{
    if (thread_.joinable()) {
        // Set before the byte is written, so that the thread, woken from poll, finds the flag and
        // leaves its loop.
        stopping_ = true;
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(wakeUp_[1], &byte, 1);
        thread_.join();
    }
    for (int fd : {listener_, wakeUp_[0], wakeUp_[1]})
        if (fd >= 0)
            ::close(fd);
}

QList<QByteArray> StallingProxy::ClientOpenings() const
{
    const std::lock_guard lock(openingsMutex_);
    return openings_;
}

QString StallingProxy::ServerName() const
{
    return QStringLiteral("127.0.0.1/%1").arg(port_);
}

void StallingProxy::run()
{
    std::vector<Link> links;
    while (!stopping_) {
        std::vector<pollfd> polled{{listener_, POLLIN, 0}, {wakeUp_[0], POLLIN, 0}};
        for (const Link &link : links)
            if (link.number < silentFrom_)
                for (int fd : {link.client, link.server})
                    polled.push_back({fd, POLLIN, 0});
        // Silence is checked at least every 50 ms, also while nothing moves.
        if (::poll(polled.data(), polled.size(), 50) < 0)
            break;
        if (polled[0].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0 && cut_) {
                ::close(client);
            } else if (client >= 0) {
                Link link{++connections_, client, -1};
                // After SilenceFromConnection(2) the first connection is relayed, while the second
                // is accepted and held without ever reaching the target.
                if (link.number < silentFrom_)
                    link.server = connectTo(targetHost_, targetPort_);
                links.push_back(link);
            }
        }
        for (size_t i = 2; i < polled.size() && !cut_; ++i) {
            if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            for (Link &link : links) {
                // Another thread may have lowered silentFrom_ since the poll list was built, so it
                // is checked again before bytes move.
                if (link.client < 0 || link.number >= silentFrom_ || cut_)
                    continue;
                const bool fromClient = polled[i].fd == link.client;
                if (!fromClient && polled[i].fd != link.server)
                    continue;
                QByteArray opening;
                const bool firstWords = fromClient && !link.clientSpoke;
                const bool relayed = link.server >= 0
                    && relay(fromClient ? link.client : link.server, fromClient ? link.server : link.client,
                             firstWords ? &opening : nullptr);
                if (relayed && firstWords) {
                    link.clientSpoke = true;
                    const std::lock_guard lock(openingsMutex_);
                    openings_.append(opening);
                }
                // The chunk, one recv of at most 16384 bytes, has already been sent on when it is
                // counted: with cutAfter_ at 3 the server holds the third chunk before the links
                // close.
                if (relayed && fromClient && ++clientChunks_ == cutAfter_) {
                    // Give the server time to act on the request; its answer
                    // stays unread and dies with the links.
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    cut_ = true;
                }
                if (!relayed) {
                    ::close(link.client);
                    if (link.server >= 0)
                        ::close(link.server);
                    link.client = link.server = -1;
                }
            }
        }
        if (cut_) {
            for (Link &link : links)
                for (int *fd : {&link.client, &link.server})
                    if (*fd >= 0) {
                        ::close(*fd);
                        *fd = -1;
                    }
        }
        std::erase_if(links, [](const Link &link) { return link.client < 0; });
    }
    for (const Link &link : links)
        for (int fd : {link.client, link.server})
            if (fd >= 0)
                ::close(fd);
}
