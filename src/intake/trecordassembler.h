#pragma once

#include "tdepartmentpages.h"
#include "tintakerecord.h"

#include <optional>

namespace Quorvel::Intake {

// Builds the record of one page from the codes found on it: the kind from the
// PDF's subject or else from the QR code's department page, the fields from
// the PDF417 record (MS) or else from the Code 128 codes, and a problem for
// every code found but unreadable and every disagreement.
class TRecordAssembler
{
public:
    explicit TRecordAssembler(TDepartmentPages pages);

    // Nothing when the page holds no code at all.
    std::optional<TIntakeRecord> Assemble(const TReadCodes &codes, const QString &pdfSubject) const;

    // The kind a PDF subject names ("Quorvel MS Form" ...); Unknown otherwise.
    static TIntakeKind KindOfSubject(const QString &subject);
    // The cut-off vial label of an MS or XPS form carries the sample name as
    // its one code: a page with a single Code 128 code that is no form file
    // stem, and nothing else, is such a label.
    static bool IsVialLabel(const TReadCodes &codes);

private:
    void ReadKind(const QStringList &qrTexts, const QString &pdfSubject, TIntakeRecord &record) const;

    TDepartmentPages pages_;
};

} // namespace Quorvel::Intake
