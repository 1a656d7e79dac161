#pragma once

#include <QString>

namespace Quorvel {

// The characters a sample name may hold, as the sample-name fields of the
// tabs filter them while typing: digits, unaccented Latin letters of both
// cases, "-", "(" and ")". The name ends up in the form's barcodes, in the
// "#" and "*" separated record of its PDF417 code and in file names, so a
// name that arrives by other ways (a request file) must follow the same rule.
class SampleNameRule
{
public:
    static const QString &AcceptedCharacters();
    // The typed character passes the field's key filter (backspace does too).
    static bool AcceptsKey(QChar c);
    // Position of the first character the rule does not accept; -1 if none.
    static qsizetype FirstRejected(const QString &name);
};

} // namespace Quorvel
