/*
 * Decides whether form mail can work and hands a form's PDF to the sender. Both methods build the
 * account from the organisation parameters and turn an exception from that into a message. Send
 * does not look at the mail server itself, so a caller who wants to know about a missing one
 * beforehand asks Unavailable.
 */
#include "tdepartmentmail.h"

#include "iformsender.h"
#include "tmaildecision.h"
#include "tmailsettings.h"

#include <stdexcept>

namespace Quorvel::Issuing {

QString TDepartmentMail::Unavailable(const TOrganisationParameters &parameters)
{
    try {
        if (Mail::TMailSettings::FromSiteConfig().Host.trimmed().isEmpty())
            return QStringLiteral("No mail server is configured ([Mail] Host in the site configuration).");
        // The account is discarded; the call is made for the exception it throws when the
        // parameters give no usable one.
        Mail::TMailAccount::FromOrganisationParameters(parameters);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

TMailAttempt TDepartmentMail::Send(Mail::IFormSender &sender, TFormKind kind, const QString &pdfPath,
                                   const TOrganisationParameters &parameters)
{
    // Starts as NotStarted, so the early returns need to set just the Problem.
    TMailAttempt attempt;
    const auto department = TMailDecision::Department(kind);
    if (!department) {
        attempt.Problem = QStringLiteral("Forms of this kind are not mailed.");
        return attempt;
    }
    Mail::TMailAccount account;
    try {
        account = Mail::TMailAccount::FromOrganisationParameters(parameters);
    } catch (const std::exception &e) {
        attempt.Problem = QString::fromUtf8(e.what());
        return attempt;
    }
    // Outside the try block: an exception from the sender reaches the caller and is not reported
    // as NotStarted.
    attempt.Outcome = sender.SendForm(*department, pdfPath, account) ? TMailOutcome::Sent : TMailOutcome::NotSent;
    return attempt;
}

} // namespace Quorvel::Issuing
