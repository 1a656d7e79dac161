#pragma once

#include "tformgenerator.h"

#include <exception>

namespace Quorvel::Mail {
class IFormSender;
}

namespace Quorvel::Issuing {

class IFormCounter;
class IIssuingSteps;

// Where a form is made and what the user may do with it.
struct TIssueSetup {
    QString TemplatePath;
    QString WorkFolder;        // the silent PDF for mailing goes here as stem + ".pdf"
    bool InternalMode = false; // only internal users' forms are counted and mailed
};

// How far a step of issuing got with one form.
enum class TStepState { NotDue, Due, Begun, Done, Failed };

// What became of one form.
struct TIssueResult {
    TFilledForm Form;
    bool Issued = false;  // printed or exported from the preview
    bool Counted = false; // the counter's answer: false also for a form it only stamped
    QString MailedPdf;    // the silent export handed to the mailer; empty when none
    bool Mailed = false;  // the mailer reported success
    QString MailProblem;  // why the mail did not start; empty when it did or was not due
    QString FormKey;      // this form's own key, for the counter and the history
    TStepState Count = TStepState::NotDue;
    TStepState Mail = TStepState::NotDue;
};

// The one way from a form-data record to an issued form: fill the template,
// show the preview, then count, export silently and mail as the form's kind
// requires. The desktop program and the command line share it; the command
// line only fills and exports.
class TFormIssuer
{
public:
    TFormIssuer() = default;
    explicit TFormIssuer(IIssuingSteps &steps) : steps_(&steps) {}
    // Where issued forms are counted; none: a form that is due to be counted
    // stops issuing with an error.
    void SetCounter(IFormCounter *counter) { counter_ = counter; }
    // Who mails the forms to the departments; none: a form that is due to
    // be mailed is not sent.
    void SetSender(Mail::IFormSender *sender) { sender_ = sender; }

    // Loads, fills and sets the PDF properties; no preview.
    TFilledForm Fill(const TFormData &data, const QString &templatePath);
    // Fill, preview and the rules for issued forms. An issued form is
    // recorded (IIssuingSteps::Record) before it is counted or mailed and
    // after each step. A failed silent export (TPdfExportError), count or
    // record propagates after what was done before it.
    TIssueResult Issue(const TFormData &data, const TIssueSetup &setup);

    Report::TFormReport &Report() { return report_; }
    const TOrganisationSettings &Settings() const { return settings_; }

    static QString WorkFile(const QString &workFolder, const QString &fileStem);

private:
    static void planSteps(const TFormData &data, const TIssueSetup &setup, TIssueResult &result);
    std::exception_ptr exportForMail(const TIssueSetup &setup, TIssueResult &result);
    void count(const TFormData &data, TIssueResult &result);
    void mail(const TFormData &data, TIssueResult &result);
    void record(const TFormData &data, const TIssueResult &result);

    IIssuingSteps *steps_ = nullptr;
    IFormCounter *counter_ = nullptr;
    Mail::IFormSender *sender_ = nullptr;
    Report::TFormReport report_;
    TOrganisationSettings settings_; // home pages carry over between forms
};

} // namespace Quorvel::Issuing
