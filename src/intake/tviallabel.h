#pragma once

#include "tintakerecord.h"

#include <QString>
#include <optional>

namespace Quorvel::Intake {

// The cut-off vial label carries no code: on its own page of a PDF it is
// read from the page's text ("separate and fix on sample" under the name,
// the sample name and the return note, with the group code beside them).
class TVialLabel
{
public:
    // Nothing when the text holds no vial label.
    static std::optional<TIntakeRecord> FromPageText(const QString &text, TIntakeKind kind);
};

} // namespace Quorvel::Intake
