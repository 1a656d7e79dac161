#include "tformissuer.h"
#include "iissuingsteps.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace Quorvel::Issuing {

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
    countAndMail(data, setup, result);
    return result;
}

void TFormIssuer::countAndMail(const TFormData &data, const TIssueSetup &setup, TIssueResult &result)
{
    if (!setup.InternalMode)
        return;
    // The XPS department counts every preview; MS and CHN count what left the preview.
    if (data.Kind == TFormKind::XPS) {
        steps_->Count(data.Kind);
        result.Counted = true;
        return;
    }
    if (!result.Issued)
        return;
    steps_->Count(data.Kind);
    result.Counted = true;
    if (!result.Form.SendMail)
        return;
    const QString path = WorkFile(setup.WorkFolder, result.Form.FileStem);
    report_.ExportFormPdf(path);
    try {
        if (QFileInfo::exists(path)) {
            result.MailedPdf = path;
            result.Mailed = steps_->Mail(data.Kind, path, data.Parameters);
        }
    } catch (...) {
        // The mail window shows its own state; a failed hand-over costs the
        // user nothing here.
    }
}

} // namespace Quorvel::Issuing
