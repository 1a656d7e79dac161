#pragma once

#include "tmailaccount.h"
#include "tmailsettings.h"

#include <QString>
#include <functional>

namespace Quorvel::Mail {

// What tells an MS form mail from a CHN one.
struct TDepartment
{
    QString Label;         // "MS", "CHN": recipient name Label + " QuorvelMS"
    QString SubjectPrefix; // followed by the file name without folder

    static TDepartment MS();
    static TDepartment CHN();
};

// Sends a form's PDF to the department's service mailbox and tells the log
// what happened, line by line; shared by the mail window and quorvel-cli.
class TFormMailer
{
public:
    using LogLine = std::function<void(const QString &line)>;

    TFormMailer(TMailSettings settings, LogLine log);

    void SetMailAccount(const QString &name, const QString &password);
    const TMailAccount &MailAccount() const { return account_; }

    // True only when the server accepted the message. An empty path sends
    // the message without attachment; a missing file sends nothing.
    bool Send(const TDepartment &department, const QString &path);

private:
    TMailSettings settings_;
    TMailAccount account_;
    LogLine log_;
};

} // namespace Quorvel::Mail
