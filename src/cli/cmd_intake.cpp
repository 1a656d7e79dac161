// quorvel-cli intake: reads issued forms (mailed PDFs, scans) back into their
// submission records through their codes, one record per form found.
#include "clicommand.h"
#include "siteconfig.h"
#include "tformdocument.h"
#include "tformintake.h"
#include "tintakewriter.h"

#include <cstdio>

namespace {

using namespace Quorvel::Intake;

const char *const Usage = "intake FILE... [--json | --csv]"
                          "   read issued forms (PDF, PNG, JPEG, TIFF) back into their records";

// Returns 2, the same code as for an unreadable file, so that callers can write `return
// wrongUse(...)`.
int wrongUse(const QString &text)
{
    std::fprintf(stderr, "intake: %s\nusage: quorvel-cli %s\n", qUtf8Printable(text), Usage);
    return 2;
}

int run(const QStringList &arguments)
{
    enum class TFormat { Text, Json, Csv } format = TFormat::Text;
    QStringList files;
    for (const QString &a : arguments) {
        const TFormat chosen = a == u"--json" ? TFormat::Json : a == u"--csv" ? TFormat::Csv : TFormat::Text;
        if (chosen != TFormat::Text) {
            // A second format option is refused even when it repeats the first, as in `--json
            // --json`.
            if (format != TFormat::Text)
                return wrongUse(QStringLiteral("give --json or --csv, not both"));
            format = chosen;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            // A lone `-` does not get here: its size is 1, so it is taken as a file name.
            return wrongUse(QStringLiteral("unknown argument %1").arg(a));
        } else {
            files << a;
        }
    }
    if (files.isEmpty())
        return wrongUse(QStringLiteral("no file given"));

    const TFormIntake intake(TDepartmentPages::FromSiteConfig(Quorvel::SiteConfig::Instance()));
    QList<TIntakeRecord> records;
    bool unreadable = false;
    bool incomplete = false;
    // A file that cannot be read is noted and the loop goes on, so that the records of the other
    // files still reach the output.
    for (const QString &file : files) {
        try {
            const TIntakeResult result = intake.ReadFile(file);
            records << result.Records;
            for (const int page : result.PagesWithoutRecord)
                std::fprintf(stderr, "intake: %s, page %d: no form found\n", qUtf8Printable(file), page);
            incomplete |= !result.PagesWithoutRecord.isEmpty();
        } catch (const TIntakeError &e) {
            std::fprintf(stderr, "intake: %s\n", e.what());
            unreadable = true;
        }
    }
    // A record with problems is still put out; it just marks the result as incomplete.
    for (const TIntakeRecord &record : records)
        incomplete |= !record.Problems.isEmpty();

    const QByteArray out = format == TFormat::Json  ? TIntakeWriter::Json(records)
                           : format == TFormat::Csv ? TIntakeWriter::Csv(records)
                                                    : TIntakeWriter::Text(records);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    // An unreadable file outweighs an incomplete result: with one of each the exit code is 2. It
    // is 1 when pages without a form or records with problems were the worst, and 0 otherwise.
    return unreadable ? 2 : incomplete ? 1 : 0;
}

const Quorvel::Cli::CliCommand command("intake", Usage, run);

} // namespace
