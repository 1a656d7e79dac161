#pragma once

#include "tformdata.h"

namespace Quorvel::Mail {
class IFormSender;
}

namespace Quorvel::Issuing {

// How an attempt to mail a form ended. NotStarted: nothing left the
// program, because the mail cannot work as configured.
enum class TMailOutcome { Sent, NotSent, NotStarted };

struct TMailAttempt {
    TMailOutcome Outcome = TMailOutcome::NotStarted;
    QString Problem; // why it did not start; empty otherwise
};

// Mails an issued or kept form to the department of its kind, from the
// account of the organisation parameters: the issuing, the history's
// "Mail again" and their check for a usable configuration ask here.
class TDepartmentMail
{
public:
    // Why no form can be mailed with the site configuration and these
    // parameters (no mail server, an account that cannot be deciphered);
    // empty when one can.
    static QString Unavailable(const TOrganisationParameters &parameters);

    // Does not start when the account cannot be deciphered; the sender
    // reports a missing server in its log.
    static TMailAttempt Send(Mail::IFormSender &sender, TFormKind kind, const QString &pdfPath,
                             const TOrganisationParameters &parameters);
};

} // namespace Quorvel::Issuing
