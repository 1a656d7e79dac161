// quorvel-cli history: lists the forms the program kept, or mails one of
// them again as send-form does. A resend is never counted.
#include "clicommand.h"
#include "formmailing.h"
#include "tmaildecision.h"
#include "thistoryresend.h"
#include "thistorystore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdio>
#include <optional>

namespace {

using namespace Quorvel::History;
using Quorvel::Issuing::TFormKind;

constexpr const char *Usage =
    "usage: quorvel-cli history [--json]\n"
    "       quorvel-cli history --resend STEM [--login NAME --password-file FILE]\n"
    "Lists the issued forms kept in the user's submission history, newest first, as text or JSON.\n"
    "--resend mails the newest kept form with the file stem STEM to its department again (MS and\n"
    "CHN forms of internal users), with the stored account unless --login and --password-file are\n"
    "given, as send-form does; it is not counted again. Exit code 0 only when the server accepted it.\n"
    "A record whose PDF lies outside the history's forms folder is reported and never mailed.\n";

int usageError(const char *what)
{
    std::fprintf(stderr, "quorvel-cli history: %s\n%s", what, Usage);
    return 2;
}

// The kept PDF, or nothing with a line on stderr when its record names something outside the history.
QString checkedPdf(const THistoryEntry &entry, const THistoryStore &store)
{
    try {
        return store.PdfPath(entry);
    } catch (const THistoryError &e) {
        std::fprintf(stderr, "quorvel-cli history: %s\n", e.what());
        return QString();
    }
}

QJsonValue countJson(TCountState count)
{
    return count == TCountState::Unknown ? QJsonValue() : QJsonValue(count == TCountState::Counted);
}

QJsonObject toJson(const THistoryEntry &entry, const THistoryStore &store)
{
    const QString pdf = checkedPdf(entry, store);
    return {
        {QStringLiteral("kind"), Quorvel::Issuing::FormKindName(entry.Kind)},
        {QStringLiteral("sampleName"), entry.SampleName},
        {QStringLiteral("fileStem"), entry.FileStem},
        {QStringLiteral("issuedAt"), entry.IssuedAt.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("nameId"), entry.NameID},
        {QStringLiteral("internal"), entry.Internal},
        {QStringLiteral("counted"), countJson(entry.Count)},
        {QStringLiteral("count"), CountStateText(entry.Count)},
        {QStringLiteral("mail"), MailStateText(entry.Mail)},
        {QStringLiteral("pdf"), pdf.isEmpty() ? QJsonValue() : QJsonValue(pdf)},
        {QStringLiteral("formKey"), entry.FormKey},
    };
}

int list(const THistoryStore &store, bool json)
{
    const QList<THistoryEntry> entries = store.Entries();
    QTextStream out(stdout);
    if (json) {
        QJsonArray array;
        for (const THistoryEntry &entry : entries)
            array.append(toJson(entry, store));
        out << QJsonDocument(array).toJson(QJsonDocument::Indented);
        return 0;
    }
    out << "Issued\tKind\tSample name\tForm file\tUser\tCounted\tMail\n";
    for (const THistoryEntry &entry : entries)
        out << entry.IssuedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) << '\t'
            << Quorvel::Issuing::FormKindName(entry.Kind) << '\t' << entry.SampleName << '\t' << entry.FileStem << '\t'
            << entry.NameID << '\t' << CountStateText(entry.Count) << '\t' << MailStateText(entry.Mail) << '\n';
    return 0;
}

int resend(THistoryStore &store, const QString &stem, const std::optional<QString> &login, const QString &passwordFile)
{
    const std::optional<THistoryEntry> entry = store.FindByStem(stem);
    if (!entry) {
        std::fprintf(stderr, "quorvel-cli history: no kept form has the file stem %s\n", qUtf8Printable(stem));
        return 2;
    }
    if (!entry->CanResend()) {
        std::fprintf(stderr, "quorvel-cli history: %s is no form that is mailed (only internal MS and CHN forms are)\n",
                     qUtf8Printable(stem));
        return 2;
    }
    try {
        // Nothing is asked of the database or the mail server for a record that points outside.
        store.PdfPath(*entry);
    } catch (const THistoryError &e) {
        std::fprintf(stderr, "quorvel-cli history: %s\n", e.what());
        return 1;
    }
    const std::optional<Quorvel::Mail::TMailAccount> account = Quorvel::Cli::FormMailAccount("history", login, passwordFile);
    if (!account)
        return 2;
    const auto department = *Quorvel::Issuing::TMailDecision::Department(entry->Kind);
    const THistoryResend::Outcome outcome = THistoryResend::Run(store, *entry, [&](TFormKind, const QString &pdfPath) {
        const bool sent = Quorvel::Cli::MailFormPdf("history", department, pdfPath, *account) == 0;
        return Quorvel::Issuing::TMailAttempt{sent ? Quorvel::Issuing::TMailOutcome::Sent
                                                   : Quorvel::Issuing::TMailOutcome::NotSent, QString()};
    });
    if (!outcome.Problem.isEmpty())
        std::fprintf(stderr, "quorvel-cli history: %s\n", qUtf8Printable(outcome.Problem));
    return outcome.Sent ? 0 : 1;
}

int runHistory(const QStringList &arguments)
{
    bool json = false;
    QString stem, passwordFile;
    std::optional<QString> login;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == u"--help" || argument == u"-h") {
            std::printf("%s", Usage);
            return 0;
        } else if (argument == u"--json") {
            json = true;
        } else if (argument == u"--resend" && hasValue) {
            stem = arguments.at(++i);
        } else if (argument == u"--login" && hasValue) {
            login = arguments.at(++i);
        } else if (argument == u"--password-file" && hasValue) {
            passwordFile = arguments.at(++i);
        } else {
            return usageError("unknown option or missing value");
        }
    }
    if (login.has_value() == passwordFile.isEmpty())
        return usageError("--login and --password-file go together");
    if (stem.isEmpty() && login)
        return usageError("--login belongs to --resend");
    try {
        THistoryStore store;
        if (!store.RecoveryMessage().isEmpty())
            std::fprintf(stderr, "quorvel-cli history: %s\n", qUtf8Printable(store.RecoveryMessage()));
        return stem.isEmpty() ? list(store, json) : resend(store, stem, login, passwordFile);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quorvel-cli history: %s\n", e.what());
        return 1;
    }
}

const Quorvel::Cli::CliCommand command(
    "history", "history [--json] | --resend STEM [--login NAME --password-file FILE]   the kept forms; mail one again",
    runHistory);

} // namespace
