#pragma once

#include "tintakerecord.h"
#include "tpdf417record.h"

#include <QStringList>

namespace Quorvel::Intake {

// Assigns the Code 128 codes of a form to the fields they carry and notes
// every code that disagrees or is missing. The forms print the form file
// stem twice, the sample name once, the group code once (MS) and the formula
// once (CHN; MS with a known formula). A code is assigned by what it carries,
// not by where it lies, so scans in any orientation read alike.
class TCode128Fields
{
public:
    // MS form with a readable PDF417 record: every code must repeat a field
    // of the record, and every field printed as a code must be read.
    static void CheckAgainstRecord(const QStringList &codes, const TPDF417Record &record, TIntakeRecord &target);
    // Without a record: the file-name codes give group and sample, which the
    // other codes must repeat; what remains is the formula where the kind
    // prints one. Fills the fields of `target` and its problems.
    static void ReadByStem(const QStringList &codes, TIntakeRecord &target);
};

} // namespace Quorvel::Intake
