#pragma once

#include "iissuingsteps.h"
#include "tdepartmentmail.h"
#include "tformissuer.h"
#include "tsubmission.h"

#include "thistoryentry.h"

#include <optional>

class QWidget;
namespace Quorvel::Db {
class IQuorvelDatabase;
}
namespace Quorvel::Logon {
struct TUserContext;
}
namespace Quorvel::Mail {
class IFormSender;
}
namespace Quorvel::History {
class THistoryKeeper;
}

namespace Quorvel::Forms {

// Issues a tab's form from the window: completes the record with the user,
// the run and the organisation parameters read anew, and runs it through the
// issuer with the modal preview, the usage counters and the mail window.
class TFormIssuingService : public Quorvel::Issuing::IIssuingSteps
{
public:
    TFormIssuingService(QWidget *window, const Logon::TUserContext &context);

    // Also where issued forms are counted.
    void SetDatabase(Db::IQuorvelDatabase *database);
    // Who mails the issued forms: the mail window.
    void SetSender(Quorvel::Mail::IFormSender *sender);
    // Issued forms are kept there; none: not kept.
    void SetHistory(Quorvel::History::THistoryKeeper *history) { history_ = history; }

    // The sample part of `data` comes from the tab. Errors of the database,
    // the silent export or the mail configuration are shown as messages.
    Quorvel::Issuing::TIssueResult Issue(Quorvel::Issuing::TFormData data);
    // A tab's submission; one that is not complete is not issued.
    Quorvel::Issuing::TIssueResult Issue(const Quorvel::Issuing::TSubmission &submission);

    // The organisation parameters, read anew; none without a database.
    Quorvel::Issuing::TOrganisationParameters OrganisationParameters() const;

    // What the run adds to a tab's input: the user, the contact flag, the
    // version text, today and the organisation parameters read anew.
    Quorvel::Issuing::TRecordCompletion Completion() const;

    Quorvel::Issuing::TFormIssuer &Issuer() { return issuer_; }

    // Mails a kept form again through the mail window; nothing is counted.
    // The history window writes down the result.
    Quorvel::Issuing::TMailAttempt Resend(Quorvel::Issuing::TFormKind kind, const QString &pdfPath);
    // Why no form can be mailed now; empty when one can.
    QString MailUnavailable() const;

    // Issuing steps
    void ShowPreview(Quorvel::Report::TFormReport &report) override;
    // Keeps the issued form in the history, then writes down each step.
    void Record(const Quorvel::Issuing::TFormData &data, const Quorvel::Issuing::TIssueResult &result) override;

private:
    void recordInHistory(const Quorvel::Issuing::TFormData &data, const Quorvel::Issuing::TIssueResult &result);

    QWidget *window_;
    const Logon::TUserContext &context_;
    Db::IQuorvelDatabase *database_ = nullptr;
    Quorvel::Mail::IFormSender *sender_ = nullptr;
    Quorvel::History::THistoryKeeper *history_ = nullptr;
    // The form being issued as the history keeps it; none before the first record or when not kept.
    std::optional<Quorvel::History::THistoryEntry> kept_;
    bool keepTried_ = false;
    Quorvel::Issuing::TFormIssuer issuer_{*this};
};

} // namespace Quorvel::Forms
