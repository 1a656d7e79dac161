#pragma once

#include "tformdata.h"

namespace Quorvel::Issuing {

// Counts issued forms in the usage counters; the institute database
// implements it.
class IFormCounter
{
public:
    virtual ~IFormCounter() = default;
    // Counts the issued form `formKey` (unique to the form) of the kind once
    // in the current year: counting the same key again counts nothing and
    // gives the first answer. Returns whether the form was counted; false
    // only for the first MS form of a day, which only stamps the day. Every
    // failure, a missing counter included, throws; when the count may have
    // been made all the same (its answer was lost), the exception is also an
    // UncertainOutcome that says so.
    virtual bool BumpCount(TFormKind kind, const QString &formKey) = 0;
};

} // namespace Quorvel::Issuing
