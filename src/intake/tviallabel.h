#pragma once

#include "tintakerecord.h"

#include <QString>
#include <optional>

namespace Quorvel::Intake {

// The cut-off vial label of the CHN form carries no code: on its own page of
// a PDF it is read from the page's text (the name, then the group code and
// the sample name beside "separate and fix on sample", then the return note).
// The labels of the MS and XPS forms carry the sample name's code instead.
class TVialLabel
{
public:
    // Nothing when the text holds no vial label.
    static std::optional<TIntakeRecord> FromPageText(const QString &text, TIntakeKind kind);
};

} // namespace Quorvel::Intake
