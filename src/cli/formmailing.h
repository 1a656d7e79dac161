#pragma once

#include "tformmailer.h"
#include "tmailaccount.h"

#include <QString>
#include <optional>

namespace Quorvel::Cli {

// The mail account for `command`: NAME with the first line of the password
// file when a login is given, else the one stored enciphered in the
// organisation parameters of the institute database. Errors are printed;
// nothing then.
std::optional<Mail::TMailAccount> FormMailAccount(const char *command, const std::optional<QString> &login,
                                                  const QString &passwordFile);

// Mails the PDF to the department as the mail window does, printing the
// mailer's log lines. The exit code: 0 only when the server accepted it.
int MailFormPdf(const char *command, const Mail::TDepartment &department, const QString &pdfPath,
                const Mail::TMailAccount &account);

} // namespace Quorvel::Cli
