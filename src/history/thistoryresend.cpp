/*
 * Puts one mailing between two writes to the store: the PDF path is looked up and the state set to
 * Unknown, the mailer runs, and its result then replaces Unknown. A store exception in the first
 * step ends the run before anything is mailed; one in the last leaves Unknown in the table. Both
 * come back as text in the outcome.
 */
#include "thistoryresend.h"

#include "thistorystore.h"

namespace Quorvel::History {

THistoryResend::Outcome THistoryResend::Run(THistoryStore &store, const THistoryEntry &entry, const Mailer &mail)
{
    Outcome outcome;
    QString pdfPath;
    try {
        // The path comes first: a PDF name the store refuses throws here, while the stored state
        // is still untouched.
        pdfPath = store.PdfPath(entry);
        store.SetMailState(entry.Id, TMailState::Unknown);
    } catch (const std::exception &e) {
        outcome.Problem = QStringLiteral("The form %1 has not been sent. %2").arg(entry.FileStem, QString::fromUtf8(e.what()));
        return outcome;
    }
    // The store was given only the id, so entry.Mail still holds the state from before this
    // attempt, which the result below falls back on.
    const Issuing::TMailAttempt attempt = mail(entry.Kind, pdfPath);
    outcome.Sent = attempt.Outcome == Issuing::TMailOutcome::Sent;
    // A failed resend leaves a form that went out before as it was.
    const TMailState result = attempt.Outcome == Issuing::TMailOutcome::NotStarted ? entry.Mail
                              : outcome.Sent || entry.Mail == TMailState::Sent ? TMailState::Sent
                                                                               : TMailState::NotSent;
    try {
        store.SetMailState(entry.Id, result);
    } catch (const std::exception &e) {
        outcome.Problem = (outcome.Sent ? QStringLiteral("The form %1 has been sent, but the submission history could not "
                                                         "be updated and shows its mail as unknown: %2")
                                        : QStringLiteral("The form %1 has not been sent, and the submission history could "
                                                         "not be updated and shows its mail as unknown: %2"))
                              .arg(entry.FileStem, QString::fromUtf8(e.what()));
        return outcome;
    }
    if (attempt.Outcome == Issuing::TMailOutcome::NotStarted)
        outcome.Problem = QStringLiteral("The form %1 has not been sent. %2").arg(entry.FileStem, attempt.Problem);
    return outcome;
}

} // namespace Quorvel::History
