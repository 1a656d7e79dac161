/*
 * Counts open scopes in one shared depth and calls the installed hook only when that count leaves
 * or returns to zero.
 */
#include "busyindicator.h"

namespace Quorvel {

namespace {

BusyIndicator::Hook &installedHook()
{
    static BusyIndicator::Hook hook;
    return hook;
}

int &depth()
{
    static int value = 0;
    return value;
}

} // namespace

BusyIndicator::Hook BusyIndicator::SetHook(Hook hook)
{
    Hook previous = std::move(installedHook());
    installedHook() = std::move(hook);
    return previous;
}

bool BusyIndicator::IsBusy()
{
    return depth() > 0;
}

BusyIndicator::Scope::Scope()
{
    // The depth rises even without a hook, so IsBusy works regardless; going from 1 to 2 calls
    // nothing.
    if (depth()++ == 0 && installedHook())
        installedHook()(true);
}

BusyIndicator::Scope::~Scope()
{
    if (--depth() == 0 && installedHook())
        installedHook()(false);
}

} // namespace Quorvel
