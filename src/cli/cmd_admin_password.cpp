// quorvel-cli admin-password: the [Admin] PasswordHash line of the site
// configuration for a new administrator password (salted PBKDF2-SHA256).
#include "clicommand.h"
#include "tadminpassword.h"

#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

using Quorvel::Admin::TAdminPassword;

constexpr int MinLength = 8;

// Returns the exit code 2, so a caller can report a problem and leave in one statement. Messages
// go to standard error, as do the prompts, which leaves standard output to the configuration lines
// and lets it be redirected.
int usage(const char *problem, const QString &detail = QString())
{
    std::fprintf(stderr, "quorvel-cli admin-password: %s%s\n", problem, qUtf8Printable(detail));
    return 2;
}

// One line of standard input; on a terminal without echo, after a prompt.
bool readLine(const char *prompt, QString &line)
{
    // Piped input has no echo to switch off and gets no prompt.
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "%s", prompt);
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        // Only the echo bit changes; the terminal keeps its line editing, and the saved settings
        // are put back after the read.
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QTextStream in(stdin);
    const bool read = in.readLineInto(&line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The user's Enter was not echoed, so the line break is written here.
        std::fprintf(stderr, "\n");
    }
    // A carriage return left at the end would otherwise become part of the password.
    if (line.endsWith(u'\r'))
        line.chop(1);
    return read;
}

int runAdminPassword(const QStringList &arguments)
{
    QString user;
    int iterations = TAdminPassword::DefaultIterations;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == u"--help" || arg == u"-h") {
            std::printf("usage: quorvel-cli admin-password [--user NAME] [--iterations N]\n"
                        "Reads the new administrator password from standard input (asked twice, without echo,\n"
                        "on a terminal) and prints the line \"PasswordHash = ...\" for the [Admin] section of\n"
                        "the site configuration; with --user also the section header and the \"User = NAME\"\n"
                        "line. The password is at least %d characters long; it is never printed.\n",
                        MinLength);
            return 0;
        }
        // Every option except help takes a value, so this check guards the ++i below, which
        // consumes it. The value is taken as it stands, even when it starts with dashes.
        if (i + 1 >= arguments.size())
            return usage("missing value for ", arg);
        const QString value = arguments.at(++i);
        if (arg == u"--user") {
            user = value.trimmed();
            if (user.isEmpty())
                return usage("the user name is empty");
        } else if (arg == u"--iterations") {
            bool ok = false;
            iterations = value.toInt(&ok);
            // toInt clears ok for text that is no number; both limits themselves are accepted.
            if (!ok || iterations < TAdminPassword::MinIterations || iterations > TAdminPassword::MaxIterations)
                return usage("--iterations must be a number from ",
                             QStringLiteral("%1 to %2").arg(TAdminPassword::MinIterations).arg(TAdminPassword::MaxIterations));
        } else {
            return usage("unknown option ", arg);
        }
    }

    QString password;
    if (!readLine("New administrator password: ", password))
        return usage("no password on standard input");
    // Counts UTF-16 units, so a character outside the basic plane counts as two. The password is
    // not trimmed, unlike the user name: blanks belong to it.
    if (password.size() < MinLength)
        return usage("the password must have at least ", QStringLiteral("%1 characters").arg(MinLength));
    // The repetition guards against a typing error nobody could see; piped input supplies the
    // password once.
    if (::isatty(STDIN_FILENO)) {
        QString again;
        if (!readLine("Repeat the password: ", again) || again != password)
            return usage("the two passwords differ");
    }

    QTextStream out(stdout);
    // Without --user just the hash line is printed, to be placed in an existing [Admin] section.
    if (!user.isEmpty())
        out << "[Admin]\nUser = " << user << '\n';
    out << "PasswordHash = " << TAdminPassword::Hash(password, iterations) << '\n';
    return 0;
}

// Constructing this static object registers the command, so nothing else has to name it.
const Quorvel::Cli::CliCommand command(
    "admin-password", "admin-password [--user NAME] [--iterations N]   the [Admin] PasswordHash line for a new password (read from stdin)",
    runAdminPassword);

} // namespace
