#pragma once

namespace Quorvel {

// Part of an error after which the request may still have been carried out:
// its answer was lost on the way, as when the link to a server dies after a
// commit was sent. Whoever records what happened says "unknown" then, not
// "failed". Errors that can be of this kind derive from it as well.
class UncertainOutcome
{
public:
    virtual ~UncertainOutcome() = default;

    bool MayHaveTakenEffect() const { return mayHaveTakenEffect_; }
    void SetMayHaveTakenEffect() { mayHaveTakenEffect_ = true; }

private:
    bool mayHaveTakenEffect_ = false;
};

} // namespace Quorvel
