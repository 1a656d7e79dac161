// quorvel-cli export-local-db: the external users' local database, copied
// from the institute database of the site configuration.
#include "clicommand.h"
#include "institutedatabase.h"
#include "databaseerror.h"
#include "messages.h"
#include "tlocaldatabaseexport.h"
#include "tquorveldm.h"

#include <cstdio>

namespace {

using namespace Quorvel;

// Exit code 2 stands for a wrong argument, 1 for a failed connection or export, and 0 for a
// written file.
int runExportLocalDb(const QStringList &arguments)
{
    QString out = QString::fromLatin1(Db::TQuorvelDM::LocalDatabaseFileName);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // An --out without a value behind it is reported as an unknown argument; without --out the
        // default file name stays in force.
        if (arguments.at(i) == u"--out" && i + 1 < arguments.size()) {
            out = arguments.at(++i);
        } else {
            std::fprintf(stderr, "quorvel-cli export-local-db: unknown argument '%s'\n", qUtf8Printable(arguments.at(i)));
            return 2;
        }
    }
    // Has to come before the connection is tried, so that messages shown on the way end up on
    // stderr and not among the row counts.
    Messages::SetHandler([](const MessageRequest &request) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(request.caption), qUtf8Printable(request.text));
        return MessageAnswer::Ok;
    });
    Db::TQuorvelDM dm;
    if (!Cli::ConnectInstitute(dm, "export-local-db"))
        return 1;
    try {
        // Run finishes the whole export before the loop prints its first count. A DatabaseError
        // during the export therefore leaves no counts on standard output, only the line on
        // stderr.
        for (const auto &count : Db::TLocalDatabaseExport::Run(dm.FDConnection1(), out))
            std::printf("%s: %d rows\n", qUtf8Printable(count.Table), count.Rows);
    } catch (const Db::DatabaseError &e) {
        std::fprintf(stderr, "quorvel-cli export-local-db: %s not written: %s\n", qUtf8Printable(out), e.what());
        return 1;
    }
    std::printf("written %s\n", qUtf8Printable(out));
    return 0;
}

const Quorvel::Cli::CliCommand command(
    "export-local-db",
    "export-local-db [--out FILE]   copies the catalogue tables and organisation parameters of the institute\n"
    "    database (site configuration) into a new SQLite file for external users (default QuorvelMS.s3db)",
    runExportLocalDb);

} // namespace
