#pragma once

#include "tformdata.h"

namespace Quorvel::Report {
class TFormReport;
}

namespace Quorvel::Issuing {

// The parts of issuing a form that need a window, the database or the mail
// server. The desktop program supplies them; the command line needs none.
class IIssuingSteps
{
public:
    virtual ~IIssuingSteps() = default;
    // Shows the prepared form modally; printing or exporting from it sets
    // the report's printed-or-exported flag.
    virtual void ShowPreview(Report::TFormReport &report) = 0;
    // Counts one issued form of the kind. Errors propagate.
    virtual void Count(TFormKind kind) = 0;
    // Hands the exported PDF to the department's mailer, with the
    // organisation parameters that hold the mail account. True when sent.
    virtual bool Mail(TFormKind kind, const QString &pdfPath, const TOrganisationParameters &parameters) = 0;
};

} // namespace Quorvel::Issuing
