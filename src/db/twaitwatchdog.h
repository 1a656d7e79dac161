#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include <sys/socket.h>

namespace Quorvel::Db {

// Ends waits on a Firebird server that take longer than their bound. The
// client library waits for a silent server without limit (and blocks the
// thread that waits), so a thread of its own keeps the deadlines:
// - a statement, fetch or commit on an open attachment is cancelled through
//   the client library (fb_cancel_operation): first as a request to the
//   server, then, for a server that does not even answer that, by closing
//   the attachment's link;
// - an attach in progress has no handle to cancel yet: the links to the
//   server that were opened since the watch began are shut down.
// The waiting call then returns with an error, and the watch reports that it
// fired, so the caller can name the reason.
class TWaitWatchdog
{
public:
    using Clock = std::chrono::steady_clock;
    using AttachmentHandle = unsigned int; // isc_db_handle of Firebird 3

    struct State;

    // Disarms on destruction. A default watch guards nothing.
    class Watch
    {
    public:
        Watch() = default;
        Watch(Watch &&other) noexcept;
        Watch &operator=(Watch &&other) noexcept;
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

        // The deadline passed and the wait was cut off.
        bool Expired() const;

    private:
        friend class TWaitWatchdog;
        explicit Watch(std::shared_ptr<State> state) : state_(std::move(state)) {}
        void disarm();
        std::shared_ptr<State> state_;
    };

    static TWaitWatchdog &Instance();

    // `lost` (optional) is set once the watchdog has cut the link, so the
    // connection knows it is gone even when the waiting call was not the
    // one that reports it.
    Watch WatchAttachment(AttachmentHandle handle, Clock::duration bound,
                          std::shared_ptr<std::atomic<bool>> lost = nullptr);
    Watch WatchAttach(std::vector<sockaddr_storage> server, Clock::time_point deadline);

    ~TWaitWatchdog();

private:
    TWaitWatchdog();
    void run();
    Watch arm(std::shared_ptr<State> state);
    void remove(const State *state);

    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace Quorvel::Db
