/*
 * Keeps one stop request for later rethrowing; the first one set wins until Clear.
 */
#include "pendingstop.h"

namespace Quorvel {

std::optional<OrderlyStopRequest> &PendingStop::slot()
{
    static std::optional<OrderlyStopRequest> request;
    return request;
}

void PendingStop::Set(const OrderlyStopRequest &request)
{
    if (!slot())
        slot() = request;
}

bool PendingStop::IsSet()
{
    return slot().has_value();
}

void PendingStop::RethrowIfSet()
{
    // Throws a copy, so the request stays set afterwards.
    if (slot())
        throw *slot();
}

void PendingStop::Clear()
{
    slot().reset();
}

} // namespace Quorvel
