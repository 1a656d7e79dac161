#include "tformissuingservice.h"

#include "iquorveldatabase.h"
#include "messages.h"
#include "orderlystop.h"
#include "pendingstop.h"
#include "privatefolder.h"
#include "tfrmmailform.h"
#include "thistorykeeper.h"
#include "tmailaccount.h"
#include "treportpreview.h"
#include "tusercontext.h"

#include <QDate>
#include <stdexcept>

using namespace Quorvel::Issuing;
using Quorvel::MessageKind;
using Quorvel::Messages;

TFormIssuingService::TFormIssuingService(QWidget *window, const TUserContext &context)
    : window_(window), context_(context)
{
}

void TFormIssuingService::SetMailWindow(Quorvel::Mail::TfrmMailForm *mailWindow)
{
    mailWindow_ = mailWindow;
}

TFormData TFormIssuingService::Complete(TFormData data) const
{
    data.User = context_.FormUser();
    data.ContactDataChanged = context_.ContactDataChanged;
    data.ProgramVersionText = context_.ProgramVersionText;
    data.Today = QDate::currentDate();
    data.Parameters = OrganisationParameters();
    return data;
}

TOrganisationParameters TFormIssuingService::OrganisationParameters() const
{
    return database_ ? database_->OrganisationParameters() : TOrganisationParameters();
}

TIssueResult TFormIssuingService::Issue(TFormData data)
{
    TIssueSetup setup;
    setup.TemplatePath = context_.TemplateFile(data.Kind);
    setup.WorkFolder = context_.WorkFolder;
    setup.InternalMode = context_.InternalMode;
    try {
        QString folderError;
        if (!Quorvel::PrivateFolder::Ensure(setup.WorkFolder, &folderError))
            throw std::runtime_error(folderError.toStdString());
        const TFormData complete = Complete(std::move(data));
        TIssueResult result = issuer_.Issue(complete, setup);
        keepInHistory(complete, result, setup.InternalMode);
        return result;
    } catch (const Quorvel::OrderlyStopRequest &) {
        throw;
    } catch (const std::exception &e) {
        // The form stops where the error occurred, as the toolkit's error message would stop it.
        Messages::Show(QStringLiteral("Error"), QString::fromUtf8(e.what()), MessageKind::Error);
    }
    return TIssueResult();
}

void TFormIssuingService::keepInHistory(const TFormData &data, const TIssueResult &result, bool internal)
{
    if (!history_)
        return;
    try {
        history_->Keep(data, result, issuer_.Report(), internal);
    } catch (const std::exception &e) {
        // The form went out; only its copy in the history is missing.
        Messages::Show(QStringLiteral("Warning"), QString::fromUtf8(e.what()), MessageKind::Warning);
    }
}

bool TFormIssuingService::Resend(TFormKind kind, const QString &pdfPath)
{
    return Mail(kind, pdfPath, database_ ? database_->OrganisationParameters() : TOrganisationParameters());
}

void TFormIssuingService::ShowPreview(Quorvel::Report::TFormReport &report)
{
    Quorvel::Report::TReportPreview preview(report, window_);
    preview.exec();
    Quorvel::PendingStop::RethrowIfSet();
}

void TFormIssuingService::Count(TFormKind kind)
{
    if (!database_)
        throw std::logic_error("No database is available for counting.");
    database_->BumpCount(kind);
}

bool TFormIssuingService::Mail(TFormKind kind, const QString &pdfPath, const TOrganisationParameters &parameters)
{
    if (!mailWindow_)
        return false;
    try {
        const auto account = Quorvel::Mail::TMailAccount::FromOrganisationParameters(parameters);
        mailWindow_->SetMailAccount(account.Login, account.Password);
    } catch (const std::exception &e) {
        Messages::Show(QStringLiteral("Error"), QString::fromUtf8(e.what()), MessageKind::Error);
        return false;
    }
    return kind == TFormKind::CHN ? mailWindow_->SendCHNForm(pdfPath) : mailWindow_->SendMSForm(pdfPath);
}
