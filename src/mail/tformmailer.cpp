/*
 * Builds a message for a department from a form's file and passes it to an SMTP transport, logging
 * the outcome. Send uses the settings given at construction and the account last given to
 * SetMailAccount, so a new account takes effect with the next Send.
 */
#include "tformmailer.h"

#include "tmailmessage.h"
#include "tsmtptransport.h"

#include <QFileInfo>

namespace Quorvel::Mail {

TDepartment TDepartment::MS()
{
    return {QStringLiteral("MS"), QStringLiteral("[QuorvelMS] FormSend: ")};
}

TDepartment TDepartment::CHN()
{
    return {QStringLiteral("CHN"), QStringLiteral("[QuorvelMS] CHNFormSend: ")};
}

TFormMailer::TFormMailer(TMailSettings settings, LogLine log)
    : settings_(std::move(settings))
    , log_(std::move(log))
{
}

void TFormMailer::SetMailAccount(const QString &name, const QString &password)
{
    account_ = TMailAccount{name, password};
}

bool TFormMailer::Send(const TDepartment &department, const QString &path)
{
    const QString recipient = settings_.ServiceMailbox.trimmed();
    const bool withAttachment = !path.isEmpty();

    TMailMessage message;
    // An empty path gives an empty file name, so the subject is then the bare prefix.
    message.Subject = department.SubjectPrefix + QFileInfo(path).fileName();
    message.Recipients = {TMailAddress{department.Label + u' ' + QStringLiteral("QuorvelMS"), recipient}};
    message.From = TMailAddress{QStringLiteral("[ZAL MassSpec Dept.]"), settings_.SenderAddress};
    message.Sender = TMailAddress{QStringLiteral("Massenspektrometrie"), settings_.SenderAddress};
    message.ReplyTo = message.Sender;
    message.Organisation = settings_.Organisation;
    message.AttachmentPath = path;

    // Checked before Build is called; an empty path skips the test, as a message without
    // attachment is allowed.
    if (withAttachment && !QFileInfo(path).isFile()) {
        log_(QStringLiteral("File not found for sending: ") + path);
        return false;
    }
    if (recipient.isEmpty())
        return false;

    const QString what = withAttachment ? QStringLiteral(" with Attachment: ") + path
                                        : QStringLiteral(" without Attachment");
    // Stays false when Build fails, so the closing log line then says NOT Sent, after the build
    // error.
    bool sent = false;
    QByteArray data;
    QString error;
    if (message.Build(data, error)) {
        TSmtpTransport transport(log_);
        sent = transport.Transmit(settings_, account_, settings_.SenderAddress, {recipient}, data);
    } else {
        log_(error);
    }
    log_((sent ? QStringLiteral("Message Sent to ") : QStringLiteral("Message NOT Sent to ")) + recipient + what);
    return sent;
}

} // namespace Quorvel::Mail
