/*
 * Finds the mail account for a command and sends one form's PDF with it. FormMailAccount() comes
 * first: it joins a given login with the password from a file, or else reads the account from the
 * organisation parameters of the institute database. The caller passes the result on to
 * MailFormPdf(), which needs a service mailbox in the site configuration. Both name the calling
 * command in their messages on stderr.
 */
#include "formmailing.h"

#include "institutedatabase.h"
#include "tmailsettings.h"
#include "tquorveldm.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace Quorvel::Cli {

namespace {

// Returns nothing when the file cannot be opened; an empty file gives an empty password.
std::optional<QString> readPassword(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString password = QString::fromUtf8(file.readLine());
    // One line ending is removed, LF first and then CR, so that a file with CR LF endings gives
    // the same password; spaces at the end stay part of it.
    if (password.endsWith(u'\n'))
        password.chop(1);
    if (password.endsWith(u'\r'))
        password.chop(1);
    return password;
}

} // namespace

std::optional<Mail::TMailAccount> FormMailAccount(const char *command, const std::optional<QString> &login,
                                                  const QString &passwordFile)
{
    if (login) {
        const std::optional<QString> password = readPassword(passwordFile);
        if (!password) {
            std::fprintf(stderr, "quorvel-cli %s: the password file %s cannot be read\n", command,
                         qUtf8Printable(passwordFile));
            return std::nullopt;
        }
        return Mail::TMailAccount{*login, *password};
    }
    // The stored account, as the main window reads it before mailing.
    Db::TQuorvelDM database;
    if (!ConnectInstitute(database, command)) {
        std::fprintf(stderr, "quorvel-cli %s: the institute database cannot be reached, so the stored mail "
                             "account cannot be read; give --login NAME --password-file FILE\n", command);
        return std::nullopt;
    }
    Mail::TMailAccount::Parameters parameters;
    for (const Db::TParameter &parameter : database.LoadOrganisation())
        parameters.append({parameter.Name, parameter.Value});
    return Mail::TMailAccount::FromOrganisationParameters(parameters);
}

int MailFormPdf(const char *command, const Mail::TDepartment &department, const QString &pdfPath,
                const Mail::TMailAccount &account)
{
    const Mail::TMailSettings settings = Mail::TMailSettings::FromSiteConfig();
    if (settings.ServiceMailbox.trimmed().isEmpty()) {
        std::fprintf(stderr, "quorvel-cli %s: no service mailbox is configured ([Mail] ServiceMailbox "
                             "in the site configuration)\n", command);
        return 1;
    }
    QTextStream out(stdout);
    // The callback refers to out, so out is declared before the mailer and outlives it.
    Mail::TFormMailer mailer(settings, [&out](const QString &line) { out << line << Qt::endl; });
    mailer.SetMailAccount(account.Login, account.Password);
    return mailer.Send(department, pdfPath) ? 0 : 1;
}

} // namespace Quorvel::Cli
