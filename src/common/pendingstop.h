#pragma once

#include "orderlystop.h"

#include <optional>

namespace Quorvel {

// An orderly stop that was caught where an exception may not cross (inside the
// event loop) and is waiting for the loop to end. Code that returns from a
// nested loop (a modal dialog) rethrows it, so nothing more runs on the way out,
// and no further message is shown once a stop is under way.
class PendingStop
{
public:
    static void Set(const OrderlyStopRequest &request);
    static bool IsSet();
    static void RethrowIfSet();
    static void Clear();

private:
    static std::optional<OrderlyStopRequest> &slot();
};

} // namespace Quorvel
