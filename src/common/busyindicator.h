#pragma once

#include <functional>

namespace Quorvel {

// Long operations of the core report busy and idle through this hook; the
// window layer turns it into the hourglass cursor. Nested scopes are counted,
// so the cursor returns to normal once, when the outermost scope ends, also
// when it ends by an exception.
class BusyIndicator
{
public:
    using Hook = std::function<void(bool busy)>;
    static Hook SetHook(Hook hook);
    static bool IsBusy();

    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };
};

} // namespace Quorvel
