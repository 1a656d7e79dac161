#pragma once

#include "tformdata.h"

namespace Quorvel::Report {
class TFormReport;
}

namespace Quorvel::Issuing {

struct TIssueResult;

// The parts of issuing a form that the desktop program supplies: the preview
// (the one step that needs a window) and the history. The counting goes to
// an IFormCounter, the mail to a Mail::IFormSender; the command line needs
// none of them.
class IIssuingSteps
{
public:
    virtual ~IIssuingSteps() = default;
    // Shows the prepared form modally; printing or exporting from it sets
    // the report's printed-or-exported flag.
    virtual void ShowPreview(Report::TFormReport &report) = 0;
    // Writes down what has become of an issued form so far: once before it
    // is counted or mailed (the form is kept), after the count, before the
    // mail leaves and after it. An exception stops issuing there (the
    // steps had better report a failure after the mail themselves, since
    // the mail went out).
    virtual void Record(const TFormData &data, const TIssueResult &result)
    {
        (void)data;
        (void)result;
    }
};

} // namespace Quorvel::Issuing
