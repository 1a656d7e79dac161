/*
 * Runs one background thread that sleeps until the earliest due time of the armed watches and then
 * cuts off the overdue waits. A caller arms a watch before its blocking call, keeps the Watch
 * object during the call and asks Expired() afterwards. Statements have two stages, a cancel
 * request at cancelAt and the closing of the link at deadline; an attach has the deadline alone.
 * Callers and thread share the list of watches under one mutex, which the thread gives up only
 * while it sleeps.
 */
#include "twaitwatchdog.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>

#include <dirent.h>
#include <ibase.h>
#include <netinet/in.h>
#include <unistd.h>

namespace Quorvel::Db {

// The header spells the handle type out without including ibase.h; the build stops here if the two
// ever differ.
static_assert(std::is_same_v<TWaitWatchdog::AttachmentHandle, isc_db_handle>);

// Owned jointly by the caller's Watch and the watchdog's list. Everything but the atomics is
// filled in before or while arming and afterwards touched by the thread under the mutex; expired
// is atomic because the caller reads it without the lock.
struct TWaitWatchdog::State {
    enum class Kind { Attachment, Attach };
    Kind kind = Kind::Attachment;
    AttachmentHandle handle = 0;
    std::vector<sockaddr_storage> server;
    std::set<unsigned long> socketsBefore;
    Clock::time_point cancelAt; // statement: ask the server to cancel
    Clock::time_point deadline; // statement: close the link; attach: shut the new links
    bool cancelRequested = false;
    std::atomic<bool> expired{false};
    std::shared_ptr<std::atomic<bool>> lost;
    TWaitWatchdog *owner = nullptr;
};

// The mutex guards watches and stopping.
struct TWaitWatchdog::Private {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<State>> watches;
    bool stopping = false;
    std::thread thread;
};

namespace {

// The sockets of this process, by inode.
std::vector<std::pair<int, unsigned long>> openSockets()
{
    std::vector<std::pair<int, unsigned long>> sockets;
    DIR *dir = ::opendir("/proc/self/fd");
    // Without the directory the list is empty, and no link will be found to shut down.
    if (!dir)
        return sockets;
    while (const dirent *entry = ::readdir(dir)) {
        // readlink writes no terminating zero; the zero fill and the spare byte supply it.
        char target[64] = {};
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
        unsigned long inode = 0;
        // A target such as "socket:[48213]" gives inode 48213; files and pipes do not match.
        if (length > 0 && std::sscanf(target, "socket:[%lu]", &inode) == 1)
            sockets.emplace_back(std::atoi(entry->d_name), inode);
    }
    ::closedir(dir);
    return sockets;
}

// Compares family, port and address alone, so padding and other fields play no part. Families
// other than IPv4 and IPv6 do not match.
bool samePeer(const sockaddr_storage &a, const sockaddr_storage &b)
{
    if (a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET) {
        const auto &x = reinterpret_cast<const sockaddr_in &>(a);
        const auto &y = reinterpret_cast<const sockaddr_in &>(b);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6) {
        const auto &x = reinterpret_cast<const sockaddr_in6 &>(a);
        const auto &y = reinterpret_cast<const sockaddr_in6 &>(b);
        return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    return false;
}

// Shuts down the links to the server opened since the watch began: the
// client library then sees a broken link and its attach returns.
void shutDownNewLinks(const TWaitWatchdog::State &state)
{
    for (const auto &[fd, inode] : openSockets()) {
        // Told apart by inode, because a descriptor number is used again after a close.
        if (state.socketsBefore.count(inode))
            continue;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
            continue;
        if (std::any_of(state.server.begin(), state.server.end(), [&](const auto &s) { return samePeer(s, peer); }))
            ::shutdown(fd, SHUT_RDWR);
    }
}

void cancel(TWaitWatchdog::AttachmentHandle handle, ISC_USHORT how)
{
    ISC_STATUS_ARRAY status{};
    // The call takes the handle by address, so it gets a local copy and the watch keeps its value.
    isc_db_handle db = handle;
    fb_cancel_operation(status, &db, how);
}

} // namespace

TWaitWatchdog::Watch::Watch(Watch &&other) noexcept : state_(std::move(other.state_)) {}

TWaitWatchdog::Watch &TWaitWatchdog::Watch::operator=(Watch &&other) noexcept
{
    if (this != &other) {
        // The watch held so far must leave the list before its state is replaced, or it would stay
        // armed with no owner to remove it.
        disarm();
        state_ = std::move(other.state_);
    }
    return *this;
}

TWaitWatchdog::Watch::~Watch()
{
    disarm();
}

bool TWaitWatchdog::Watch::Expired() const
{
    // The Watch keeps the state after the thread has dropped it from the list, so the answer
    // outlasts the cut. An empty or moved-from watch says false.
    return state_ && state_->expired.load();
}

void TWaitWatchdog::Watch::disarm()
{
    if (state_ && state_->owner)
        state_->owner->remove(state_.get());
}

TWaitWatchdog &TWaitWatchdog::Instance()
{
    static TWaitWatchdog watchdog;
    return watchdog;
}

TWaitWatchdog::TWaitWatchdog() : d_(std::make_unique<Private>())
{
    // Started last, since run() uses d_ at once.
    d_->thread = std::thread([this] { run(); });
}

TWaitWatchdog::~TWaitWatchdog()
{
    {
        // Set under the lock, so the thread cannot check the flag, miss the notification and then
        // sleep on while join() waits.
        std::lock_guard lock(d_->mutex);
        d_->stopping = true;
    }
    d_->changed.notify_all();
    d_->thread.join();
}

TWaitWatchdog::Watch TWaitWatchdog::arm(std::shared_ptr<State> state)
{
    state->owner = this;
    {
        std::lock_guard lock(d_->mutex);
        d_->watches.push_back(state);
    }
    // Wakes the thread to work out its next due time, as the new watch may be due before the one
    // it sleeps for.
    d_->changed.notify_all();
    return Watch(std::move(state));
}

void TWaitWatchdog::remove(const State *state)
{
    // Taking the lock also waits for a cancel in progress on this watch.
    std::lock_guard lock(d_->mutex);
    // Removes nothing if the thread has already finished with this watch.
    std::erase_if(d_->watches, [&](const auto &watch) { return watch.get() == state; });
}

TWaitWatchdog::Watch TWaitWatchdog::WatchAttachment(AttachmentHandle handle, Clock::duration bound,
                                                    std::shared_ptr<std::atomic<bool>> lost)
{
    if (handle == 0)
        return Watch();
    auto state = std::make_shared<State>();
    state->kind = State::Kind::Attachment;
    state->handle = handle;
    state->lost = std::move(lost);
    const Clock::time_point now = Clock::now();
    // A server that is alive gets a moment to end the statement itself.
    const Clock::duration grace = std::min<Clock::duration>(std::chrono::seconds(1), bound / 4);
    // A bound of 20 s gives 1 s of grace: cancel at 19 s, link closed at 20 s. A bound of 2 s
    // gives 0.5 s: cancel at 1.5 s, closed at 2 s.
    state->cancelAt = now + bound - grace;
    state->deadline = now + bound;
    return arm(std::move(state));
}

TWaitWatchdog::Watch TWaitWatchdog::WatchAttach(std::vector<sockaddr_storage> server, Clock::time_point deadline)
{
    auto state = std::make_shared<State>();
    state->kind = State::Kind::Attach;
    state->server = std::move(server);
    // The snapshot has to be taken before the attach opens its link; a link already in it is left
    // alone at the deadline.
    for (const auto &socket : openSockets())
        state->socketsBefore.insert(socket.second);
    state->cancelAt = deadline;
    state->deadline = deadline;
    return arm(std::move(state));
}

void TWaitWatchdog::run()
{
    std::unique_lock lock(d_->mutex);
    while (!d_->stopping) {
        Clock::time_point next = Clock::time_point::max();
        for (const auto &watch : d_->watches)
            next = std::min(next, watch->cancelRequested ? watch->deadline : watch->cancelAt);
        if (next == Clock::time_point::max())
            d_->changed.wait(lock);
        else
            d_->changed.wait_until(lock, next);

        // The wait also ends on a notification or without cause, so each watch is checked against
        // the clock again.
        const Clock::time_point now = Clock::now();
        std::vector<std::shared_ptr<State>> finished;
        for (const auto &watch : d_->watches) {
            if (watch->kind == State::Kind::Attach) {
                if (now >= watch->deadline) {
                    watch->expired = true;
                    shutDownNewLinks(*watch);
                    finished.push_back(watch);
                }
                continue;
            }
            if (!watch->cancelRequested && now >= watch->cancelAt) {
                // Moves the next wake-up on to the deadline; otherwise the cancelAt already past
                // would keep the loop from sleeping.
                watch->cancelRequested = true;
                watch->expired = true;
                cancel(watch->handle, fb_cancel_raise);
            }
            // A thread that wakes late can reach both stages in the same pass.
            if (now >= watch->deadline) {
                cancel(watch->handle, fb_cancel_abort);
                if (watch->lost)
                    *watch->lost = true;
                finished.push_back(watch);
            }
        }
        // Erased after the loop, as erasing inside it would invalidate its iterators.
        std::erase_if(d_->watches, [&](const auto &watch) {
            return std::find(finished.begin(), finished.end(), watch) != finished.end();
        });
    }
}

} // namespace Quorvel::Db
