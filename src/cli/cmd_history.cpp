// quorvel-cli history: lists the forms the program kept, or mails one of
// them again as send-form does. A resend is never counted.
#include "clicommand.h"
#include "formmailing.h"
#include "tmaildecision.h"
#include "thistoryresend.h"
#include "thistorystore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>
#include <cstdio>
#include <optional>
#include <type_traits>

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

// Returns 2, the code for wrong use, so that runHistory can return the call directly.
int usageError(const char *what)
{
    std::fprintf(stderr, "quorvel-cli history: %s\n%s", what, Usage);
    return 2;
}

// The kept PDF, or nothing with a line on stderr when its record names something outside the history.
QString checkedPdf(const THistoryEntry &entry, const THistoryStore &store, const Quorvel::History::TFormsFolder::TOpened &forms)
{
    // The exception stops here so that one bad record does not end the listing. The empty text
    // returned instead becomes a null "pdf" in the JSON.
    try {
        return store.PdfPath(entry, forms);
    } catch (const THistoryError &e) {
        std::fprintf(stderr, "quorvel-cli history: %s\n", e.what());
        return QString();
    }
}

// A JSON string as QJsonDocument writes it: printable ASCII as it is, any
// other text through Qt's own writer.
void appendJsonString(QByteArray &out, const QString &text)
{
    // Control characters, quotes, backslashes and everything beyond ASCII need escaping or UTF-8
    // encoding, so a single one sends the whole text to Qt's writer. The rest can be copied byte
    // for byte.
    bool plain = true;
    for (const QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x80 && c != u'"' && c != u'\\';
    if (plain) {
        out += '"';
        out += text.toLatin1();
        out += '"';
        return;
    }
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Qt writes the one-element array as the string between two brackets, so dropping the first
    // and last byte leaves the quoted string. The text a"b is written as ["a\"b"] and yields
    // "a\"b".
    out += QByteArrayView(array).sliced(1, array.size() - 2);
}

// One member of an object inside the list, indented as QJsonDocument::Indented does.
template <typename Value>
void appendMember(QByteArray &out, const char *key, const Value &value, bool last = false)
{
    // The key is copied without escaping, so it must be plain text without quotes. The type of the
    // value picks the branch at compile time: bool and nullptr become bare words, anything else a
    // quoted string.
    out += "        \"";
    out += key;
    out += "\": ";
    if constexpr (std::is_same_v<Value, bool>)
        out += value ? "true" : "false";
    else if constexpr (std::is_same_v<Value, std::nullptr_t>)
        out += "null";
    else
        appendJsonString(out, value);
    out += last ? "\n" : ",\n";
}

// The members in the order QJsonObject keeps them (sorted by key).
void appendJson(QByteArray &out, const THistoryEntry &entry, const QString &pdf)
{
    out += "    {\n";
    appendMember(out, "count", CountStateText(entry.Count));
    // Three states are kept apart: true, false, and null when it is unknown whether the form was
    // counted. A reader must not take null for false.
    if (entry.Count == TCountState::Unknown)
        appendMember(out, "counted", nullptr);
    else
        appendMember(out, "counted", entry.Count == TCountState::Counted);
    appendMember(out, "fileStem", entry.FileStem);
    appendMember(out, "formKey", entry.FormKey);
    appendMember(out, "internal", entry.Internal);
    // Given in UTC here, so the JSON does not depend on the time zone of the machine; the text
    // list shows local time instead.
    appendMember(out, "issuedAt", entry.IssuedAt.toUTC().toString(Qt::ISODate));
    appendMember(out, "kind", Quorvel::Issuing::FormKindName(entry.Kind));
    appendMember(out, "mail", MailStateText(entry.Mail));
    appendMember(out, "nameId", entry.NameID);
    if (pdf.isEmpty())
        appendMember(out, "pdf", nullptr);
    else
        appendMember(out, "pdf", pdf);
    // The last argument leaves out the comma, so a member added behind this one has to take it
    // over.
    appendMember(out, "sampleName", entry.SampleName, true);
    out += "    }";
}

// Written as the records are read, in the bytes QJsonDocument::Indented would give for the whole list.
void listJson(const THistoryStore &store)
{
    // Opened once and used for every record's path check.
    const auto forms = store.OpenForms(true);
    QByteArray out = "[\n";
    bool first = true;
    store.ReadEntries([&](const THistoryEntry &entry) {
        // The callback cannot know whether another record follows, so the comma is written before
        // each entry except the first.
        if (!first)
            out += ",\n";
        first = false;
        appendJson(out, entry, checkedPdf(entry, store, forms));
        // Passing the text on in pieces keeps memory at roughly this size plus one record, however
        // long the history is.
        if (out.size() > 60000) {
            std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
            out.clear();
        }
    });
    // With no records, first is still true and the result is an empty array over two lines.
    // Otherwise the line break after the last entry, which appendJson leaves out, is added here.
    out += first ? "]\n" : "\n]\n";
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
}

int list(const THistoryStore &store, bool json)
{
    if (json) {
        listJson(store);
        return 0;
    }
    QTextStream out(stdout);
    out << "Issued\tKind\tSample name\tForm file\tUser\tCounted\tMail\n";
    store.ReadEntries([&out](const THistoryEntry &entry) {
        out << entry.IssuedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) << '\t'
            << Quorvel::Issuing::FormKindName(entry.Kind) << '\t' << entry.SampleName << '\t' << entry.FileStem << '\t'
            << entry.NameID << '\t' << CountStateText(entry.Count) << '\t' << MailStateText(entry.Mail) << '\n';
    });
    return 0;
}

// Exit code 2 means there was nothing to send or no account to send with; 1 means a refused PDF
// path or a mailing that failed. The checks run from the cheapest on, and the account is asked for
// only after the record has passed them.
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
    // The path that comes back is dropped; the call is made for the THistoryError it throws.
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
    // Taken without a test because CanResend has already limited the kinds. A kind that becomes
    // resendable must have a department too.
    const auto department = *Quorvel::Issuing::TMailDecision::Department(entry->Kind);
    // Run supplies the path to mail, and the callback turns the exit code of MailFormPdf into an
    // outcome: 0 counts as sent, anything else as not sent. The kind it is given is not needed,
    // since the department is already known.
    const THistoryResend::Outcome outcome = THistoryResend::Run(store, *entry, [&](TFormKind, const QString &pdfPath) {
        const bool sent = Quorvel::Cli::MailFormPdf("history", department, pdfPath, *account) == 0;
        return Quorvel::Issuing::TMailAttempt{sent ? Quorvel::Issuing::TMailOutcome::Sent
                                                   : Quorvel::Issuing::TMailOutcome::NotSent, QString()};
    });
    // Printed whether or not the form was sent, so a message on stderr can go together with exit
    // code 0.
    if (!outcome.Problem.isEmpty())
        std::fprintf(stderr, "quorvel-cli history: %s\n", qUtf8Printable(outcome.Problem));
    return outcome.Sent ? 0 : 1;
}

int runHistory(const QStringList &arguments)
{
    bool json = false;
    QString stem, passwordFile;
    // Optional, so that a login given as an empty text still counts as given.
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
    // True when exactly one of the two is given. A login without a file compares true with true, a
    // file without a login compares false with false; both given or both absent differ and pass.
    if (login.has_value() == passwordFile.isEmpty())
        return usageError("--login and --password-file go together");
    // The password file needs no test of its own, because the check above has tied it to the
    // login.
    if (stem.isEmpty() && login)
        return usageError("--login belongs to --resend");
    try {
        THistoryStore store;
        // Only a notice: the store can be used, and the command carries on with it.
        if (!store.RecoveryMessage().isEmpty())
            std::fprintf(stderr, "quorvel-cli history: %s\n", qUtf8Printable(store.RecoveryMessage()));
        // An empty stem means listing. With a stem, --json is accepted but has no effect.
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
