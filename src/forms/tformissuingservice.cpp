/*
 * Takes a tab's submission through issuing: Issue prepares the private work folder, completes the
 * data with Completion and starts the issuer, which calls back into this object for the preview
 * and for Record. The database and the mail sender are held here and in the issuer alike, and
 * either may be null. kept_ and keepTried_ carry the history state of one run from one Record call
 * to the next, so Issue resets them before each run. A std::exception ends as a message and an
 * empty result, while a requested stop passes on to the caller.
 */
#include "tformissuingservice.h"

#include "iquorveldatabase.h"
#include "messages.h"
#include "orderlystop.h"
#include "pendingstop.h"
#include "privatefolder.h"
#include "thistorykeeper.h"
#include "thistorystore.h"
#include "treportpreview.h"
#include "tusercontext.h"

#include <QDate>
#include <stdexcept>

namespace Quorvel::Forms {

using namespace Quorvel::Issuing;
using Quorvel::MessageKind;
using Quorvel::Messages;

TFormIssuingService::TFormIssuingService(QWidget *window, const Logon::TUserContext &context)
    : window_(window), context_(context)
{
}

void TFormIssuingService::SetDatabase(Db::IQuorvelDatabase *database)
{
    database_ = database;
    issuer_.SetCounter(database);
}

void TFormIssuingService::SetSender(Quorvel::Mail::IFormSender *sender)
{
    sender_ = sender;
    issuer_.SetSender(sender);
}

TRecordCompletion TFormIssuingService::Completion() const
{
    TRecordCompletion completion;
    completion.User = context_.FormUser();
    completion.ContactDataChanged = context_.ContactDataChanged;
    completion.ProgramVersionText = context_.ProgramVersionText;
    // Taken at the moment of issuing, so a window left open past midnight dates the form with the
    // new day.
    completion.Today = QDate::currentDate();
    completion.Parameters = OrganisationParameters();
    return completion;
}

TOrganisationParameters TFormIssuingService::OrganisationParameters() const
{
    return database_ ? database_->OrganisationParameters() : TOrganisationParameters();
}

TIssueResult TFormIssuingService::Issue(const TSubmission &submission)
{
    // The create button is enabled only for a complete submission.
    if (!submission.IsComplete())
        return TIssueResult();
    return Issue(submission.Record());
}

// The record is taken by value because Complete fills it in; the caller's copy stays as the tab
// delivered it.
TIssueResult TFormIssuingService::Issue(TFormData data)
{
    TIssueSetup setup;
    setup.TemplatePath = context_.TemplateFile(data.Kind);
    setup.WorkFolder = context_.WorkFolder;
    setup.InternalMode = context_.InternalMode;
    try {
        QString folderError;
        // A folder that cannot be prepared is turned into an exception, so it ends in the same
        // message as a later error, before anything has been issued.
        if (!Quorvel::PrivateFolder::Ensure(setup.WorkFolder, &folderError))
            throw std::runtime_error(folderError.toStdString());
        TSubmission::Complete(data, Completion());
        // Must precede the issuer's run: Record is called during it, and an entry left from the
        // previous form would be updated instead of a new one being kept.
        kept_.reset();
        keepTried_ = false;
        TIssueResult result = issuer_.Issue(data, setup);
        if (!result.MailProblem.isEmpty())
            Messages::Show(QStringLiteral("Error"), result.MailProblem, MessageKind::Error);
        return result;
    } catch (const Quorvel::OrderlyStopRequest &) {
        // Handled ahead of std::exception so that a stop ends the caller's work instead of
        // appearing as an error message.
        throw;
    } catch (const std::exception &e) {
        // The form stops where the error occurred, as the toolkit's error message would stop it.
        Messages::Show(QStringLiteral("Error"), QString::fromUtf8(e.what()), MessageKind::Error);
    }
    return TIssueResult();
}

void TFormIssuingService::Record(const TFormData &data, const TIssueResult &result)
{
    if (!history_)
        return;
    try {
        recordInHistory(data, result);
    } catch (const std::exception &e) {
        const QString why = QString::fromUtf8(e.what());
        const bool counted = result.Count == TStepState::Done;
        if (result.Mail == TStepState::Done || result.Mail == TStepState::Failed) {
            Messages::Show(QStringLiteral("Warning"),
                           (result.Mailed ? QStringLiteral("The form has been sent to the department, but the submission "
                                                           "history could not be updated and shows its mail as unknown: %1")
                                          : QStringLiteral("The form could not be sent, and the submission history could "
                                                           "not be updated: %1"))
                               .arg(why),
                           MessageKind::Warning);
        } else if (!kept_ && (result.Count == TStepState::Due || result.Mail == TStepState::Due)) {
            // No entry is kept and a step is still due, so this throws instead of warning: when
            // Keep fails with Count and Mail both Due, the form is neither counted nor mailed.
            throw Quorvel::History::THistoryError(
                QStringLiteral("%1\nThe form has been neither counted nor mailed. Make room on the disk (or turn off "
                               "keeping in the history window) and issue it again.")
                    .arg(why)
                    .toStdString());
        } else if (result.Mail == TStepState::Due || result.Mail == TStepState::Begun) {
            // With an entry kept, Count Done and Mail Due, a failing Update lands here and the
            // text says the form has been counted but not mailed.
            throw Quorvel::History::THistoryError(
                QStringLiteral("The form has %1 but not mailed, because the submission history cannot be updated: %2")
                    .arg(counted ? QStringLiteral("been counted") : QStringLiteral("not been counted"), why)
                    .toStdString());
        } else {
            // Nothing follows: the form went out; only its copy or its state in the history is missing.
            Messages::Show(QStringLiteral("Warning"),
                           kept_ ? QStringLiteral("The submission history could not be updated and shows the form's "
                                                  "count as unknown: %1")
                                       .arg(why)
                                 : why,
                           MessageKind::Warning);
        }
    }
}

void TFormIssuingService::recordInHistory(const TFormData &data, const TIssueResult &result)
{
    if (kept_) {
        history_->Update(*kept_, result);
        return;
    }
    if (keepTried_)
        return;
    // Set before Keep, so that when Keep throws or yields no entry, later Record calls of this run
    // do not try again and kept_ stays empty.
    keepTried_ = true;
    kept_ = history_->Keep(data, result, issuer_.Report(), context_.InternalMode);
}

TMailAttempt TFormIssuingService::Resend(TFormKind kind, const QString &pdfPath)
{
    if (!sender_)
        return TMailAttempt{TMailOutcome::NotStarted, QStringLiteral("The mail window is missing.")};
    try {
        return TDepartmentMail::Send(*sender_, kind, pdfPath, OrganisationParameters());
    } catch (const std::exception &e) {
        return TMailAttempt{TMailOutcome::NotStarted, QString::fromUtf8(e.what())};
    }
}

// The mail account lies in the organisation parameters, so a database that
// cannot be read leaves no account.
QString TFormIssuingService::MailUnavailable() const
{
    try {
        return TDepartmentMail::Unavailable(OrganisationParameters());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

void TFormIssuingService::ShowPreview(Quorvel::Report::TFormReport &report)
{
    Quorvel::Report::TReportPreview preview(report, window_);
    preview.exec();
    // A stop requested while the preview's event loop ran is raised here, so that it reaches the
    // issuer's run and then Issue.
    Quorvel::PendingStop::RethrowIfSet();
}

} // namespace Quorvel::Forms
