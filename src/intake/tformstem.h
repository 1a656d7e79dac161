#pragma once

#include <QString>
#include <optional>

namespace Quorvel::Intake {

// A form file stem split into its parts: group code, "_", month and day as
// four digits, "_", sample name. Sample names hold no "_", so the last two
// "_" of the stem are the separators.
struct TFormStem {
    QString Group;
    QString MonthDay;
    QString SampleName;

    // Nothing for a text that is no stem (no group or sample, no valid date).
    static std::optional<TFormStem> Parse(const QString &text);
};

} // namespace Quorvel::Intake
