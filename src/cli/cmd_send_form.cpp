// quorvel-cli send-form: mails a form's PDF to its department exactly as the
// mail window does, printing the same log lines. A form whose mail failed in
// the program can be sent again this way.
#include "clicommand.h"
#include "formmailing.h"
#include "tmaildecision.h"

#include <cstdio>
#include <optional>

namespace {

using namespace Quorvel::Mail;

constexpr const char *Usage =
    "usage: quorvel-cli send-form --kind ms|chn FILE.pdf [--login NAME --password-file FILE]\n"
    "Sends FILE.pdf to the department's service mailbox ([Mail] in the site configuration).\n"
    "The account is NAME with the first line of FILE as password; without these options it is\n"
    "deciphered from the organisation parameters \"SendMail_MS_Login\" and \"SendMail_MS_Pass\" of\n"
    "the institute database. Exit code 0 only when the server accepted the message.\n";

int usageError(const char *what)
{
    std::fprintf(stderr, "quorvel-cli send-form: %s\n%s", what, Usage);
    return 2;
}

// Checks the whole command line before FormMailAccount() may open the database, so that wrong use
// costs no connection. Returns 2 for wrong use or when there is no account, and otherwise what
// MailFormPdf() returns; --help ends the run at once with 0.
int runSendForm(const QStringList &arguments)
{
    QString kind, file, login, passwordFile;
    bool haveLogin = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == u"--help" || argument == u"-h") {
            std::printf("%s", Usage);
            return 0;
        } else if (argument == u"--kind" && hasValue) {
            kind = arguments.at(++i).toLower();
        } else if (argument == u"--login" && hasValue) {
            login = arguments.at(++i);
            // Kept apart from the text, so that an empty name after --login still counts as given.
            haveLogin = true;
        } else if (argument == u"--password-file" && hasValue) {
            passwordFile = arguments.at(++i);
        } else if (argument.startsWith(u"--")) {
            // An option that stands last without its value fails its hasValue test above and ends
            // here, hence the double wording.
            return usageError("unknown option or missing value");
        } else if (file.isEmpty()) {
            file = argument;
        } else {
            return usageError("only one file can be sent at a time");
        }
    }
    const auto formKind = Quorvel::Issuing::FormKindFromText(kind);
    // An unknown kind and a known kind without a department both leave this empty, so one test
    // covers the two.
    const auto department = formKind ? Quorvel::Issuing::TMailDecision::Department(*formKind) : std::nullopt;
    if (!department)
        return usageError("--kind must be ms or chn");
    if (file.isEmpty())
        return usageError("the form's PDF file is missing");
    // True when exactly one of the two was given. A login without a file gives true != false and
    // is refused; both together or neither pass.
    if (haveLogin != !passwordFile.isEmpty())
        return usageError("--login and --password-file go together");

    // Without --login the optional is empty, which tells FormMailAccount() to use the account
    // stored in the database.
    const std::optional<TMailAccount> account =
        Quorvel::Cli::FormMailAccount("send-form", haveLogin ? std::optional<QString>(login) : std::nullopt, passwordFile);
    if (!account)
        return 2;
    return Quorvel::Cli::MailFormPdf("send-form", *department, file, *account);
}

const Quorvel::Cli::CliCommand command(
    "send-form", "send-form --kind ms|chn FILE.pdf [--login NAME --password-file FILE]   mail a form's PDF to its department",
    runSendForm);

} // namespace
