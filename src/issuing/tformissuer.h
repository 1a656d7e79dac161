#pragma once

#include "tformgenerator.h"

namespace Quorvel::Issuing {

class IIssuingSteps;

// Where a form is made and what the user may do with it.
struct TIssueSetup {
    QString TemplatePath;
    QString WorkFolder;        // the silent PDF for mailing goes here as stem + ".pdf"
    bool InternalMode = false; // only internal users' forms are counted and mailed
};

// What became of one form.
struct TIssueResult {
    TFilledForm Form;
    bool Issued = false;  // printed or exported from the preview
    bool Counted = false;
    QString MailedPdf;    // the silent export handed to the mailer; empty when none
    bool Mailed = false;  // the mailer reported success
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

    // Loads, fills and sets the PDF properties; no preview.
    TFilledForm Fill(const TFormData &data, const QString &templatePath);
    // Fill, preview and the rules for issued forms. A failed silent export
    // (TPdfExportError) or count propagates after what was done before it.
    TIssueResult Issue(const TFormData &data, const TIssueSetup &setup);

    Report::TFormReport &Report() { return report_; }
    const TOrganisationSettings &Settings() const { return settings_; }

    static QString WorkFile(const QString &workFolder, const QString &fileStem);

private:
    void countAndMail(const TFormData &data, const TIssueSetup &setup, TIssueResult &result);

    IIssuingSteps *steps_ = nullptr;
    Report::TFormReport report_;
    TOrganisationSettings settings_; // home pages carry over between forms
};

} // namespace Quorvel::Issuing
