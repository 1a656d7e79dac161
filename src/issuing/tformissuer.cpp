#include "tformissuer.h"
#include "iformcounter.h"
#include "iissuingsteps.h"
#include "tdepartmentmail.h"
#include "uncertainoutcome.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <stdexcept>

namespace Quorvel::Issuing {

namespace {

bool mayHaveTakenEffect(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UncertainOutcome &uncertain) {
        return uncertain.MayHaveTakenEffect();
    } catch (...) {
        return false;
    }
}

} // namespace

QString TFormIssuer::WorkFile(const QString &workFolder, const QString &fileStem)
{
    return QDir(workFolder).filePath(fileStem + QStringLiteral(".pdf"));
}

TFilledForm TFormIssuer::Fill(const TFormData &data, const QString &templatePath)
{
    return TFormGenerator::Fill(report_, templatePath, data, settings_);
}

TIssueResult TFormIssuer::Issue(const TFormData &data, const TIssueSetup &setup)
{
    if (!steps_)
        throw std::logic_error("TFormIssuer::Issue needs the issuing steps");
    TIssueResult result;
    result.Form = Fill(data, setup.TemplatePath);
    if (!result.Form.Loaded)
        return result;
    report_.Prepare();
    steps_->ShowPreview(report_);
    result.Issued = report_.PrintedOrExported;
    result.FormKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    planSteps(data, setup, result);
    // The mailed PDF is made first, so that the kept form is the one that leaves.
    const std::exception_ptr exportError = exportForMail(setup, result);
    record(data, result);
    count(data, result);
    if (exportError)
        std::rethrow_exception(exportError);
    mail(data, result);
    return result;
}

// Only internal users' forms are counted and mailed. The XPS department
// counts every preview; MS and CHN count what left the preview.
void TFormIssuer::planSteps(const TFormData &data, const TIssueSetup &setup, TIssueResult &result)
{
    if (!setup.InternalMode)
        return;
    if (data.Kind == TFormKind::XPS) {
        result.Count = TStepState::Due;
        return;
    }
    if (!result.Issued)
        return;
    result.Count = TStepState::Due;
    if (result.Form.SendMail)
        result.Mail = TStepState::Due;
}

// A failed export does not stop the count: the form is counted, then the
// error is reported and nothing is mailed.
std::exception_ptr TFormIssuer::exportForMail(const TIssueSetup &setup, TIssueResult &result)
{
    if (result.Mail != TStepState::Due)
        return nullptr;
    const QString path = WorkFile(setup.WorkFolder, result.Form.FileStem);
    try {
        report_.ExportFormPdf(path);
    } catch (...) {
        return std::current_exception();
    }
    if (QFileInfo::exists(path))
        result.MailedPdf = path;
    return nullptr;
}

void TFormIssuer::count(const TFormData &data, TIssueResult &result)
{
    if (result.Count != TStepState::Due)
        return;
    result.Count = TStepState::Begun;
    try {
        if (!counter_)
            throw std::logic_error("No database is available for counting.");
        result.Counted = counter_->BumpCount(data.Kind, result.FormKey);
    } catch (...) {
        // A count whose answer was lost may have been made: the record
        // keeps "begun", which reads as unknown.
        if (!mayHaveTakenEffect(std::current_exception()))
            result.Count = TStepState::Failed;
        try {
            record(data, result);
        } catch (...) {
            // The count's own error matters more; the record says "unknown".
        }
        throw;
    }
    result.Count = TStepState::Done;
    record(data, result);
}

void TFormIssuer::mail(const TFormData &data, TIssueResult &result)
{
    if (result.Mail != TStepState::Due || result.MailedPdf.isEmpty())
        return;
    result.Mail = TStepState::Begun;
    try {
        record(data, result);
    } catch (...) {
        result.Mail = TStepState::Due;
        throw;
    }
    try {
        if (sender_) {
            const TMailAttempt attempt = TDepartmentMail::Send(*sender_, data.Kind, result.MailedPdf, data.Parameters);
            result.Mailed = attempt.Outcome == TMailOutcome::Sent;
            result.MailProblem = attempt.Problem;
        }
    } catch (...) {
        // The mail window shows its own state; a failed hand-over costs the
        // user nothing here.
        result.Mailed = false;
    }
    result.Mail = result.Mailed ? TStepState::Done : TStepState::Failed;
    record(data, result);
}

// Only what left the preview is kept.
void TFormIssuer::record(const TFormData &data, const TIssueResult &result)
{
    if (result.Issued)
        steps_->Record(data, result);
}

} // namespace Quorvel::Issuing
