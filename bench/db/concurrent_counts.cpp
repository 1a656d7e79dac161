// The counting load of an institute: CLIENTS workstations (one
// quorvel_db_bumper process each) count COUNTS CHN forms each at the same
// time, for ROUNDS rounds, on a private copy of the Firebird test fixture's
// database. Prints per round whether the counter moved by exactly the number
// of forms, the counts per second by the wall clock and the longest single
// count; exits 1 when a round was not exact.
//   bench_concurrent_counts [ROUNDS [CLIENTS [COUNTS [BUMPER [SQL]]]]]
// BUMPER is another build's quorvel_db_bumper (say the previous release's);
// SQL a script the database's administrator runs on the copy first (say that
// release's counters.sql). Run from the build folder after
// `ctest -R firebird_setup`, as root, with QUORVEL_SITE_CONFIG=firebird/site.ini
// and QUORVEL_FIREBIRD_FIXTURE=firebird/fixture.ini.
#include "concurrentcounts.h"
#include "firebirdtestdatabase.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

int argument(const QStringList &args, int index, int fallback)
{
    return args.size() > index ? args.at(index).toInt() : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = argument(args, 1, 6);
    const int clients = argument(args, 2, 30);
    const int counts = argument(args, 3, 100);
    const QString bumper = args.size() > 4 ? args.at(4)
                                           : QDir(QCoreApplication::applicationDirPath())
                                                 .filePath(QStringLiteral("../bin/quorvel_db_bumper"));
    FirebirdTestDatabase db;
    if (!db.Problem().isEmpty()) {
        std::fprintf(stderr, "bench_concurrent_counts: %s\n", qPrintable(db.Problem()));
        return 1;
    }
    if (args.size() > 5) {
        const QString problem = db.RunScriptAsAdministrator(args.at(5));
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "bench_concurrent_counts: %s\n", qPrintable(problem));
            return 1;
        }
    }
    std::printf("%d rounds of %d clients x %d CHN counts, %s\n", rounds, clients, counts, qPrintable(bumper));
    bool allExact = true;
    for (int round = 1; round <= rounds; ++round) {
        db.Exec(QStringLiteral("UPDATE \"SYSVAR\" SET \"VALUE\" = '0', \"DATEVALUE\" = CURRENT_DATE "
                               "WHERE \"VARIABLE\" = 'CHN_Count'"));
        const ConcurrentCounts::Round result =
            ConcurrentCounts::Run(bumper, db.Path(), QStringLiteral("CHN"), clients, counts);
        const int moved =
            db.Scalar(QStringLiteral("SELECT \"VALUE\" FROM \"SYSVAR\" WHERE \"VARIABLE\" = 'CHN_Count'")).toInt();
        const bool exact = moved == clients * counts && result.failures.isEmpty();
        allExact = allExact && exact;
        std::printf("round %d: %s, counter moved %d of %d, %d clients failed, %.0f counts/s, longest count %lld ms\n",
                    round, exact ? "exact" : "NOT EXACT", moved, clients * counts, int(result.failures.size()),
                    moved * 1000.0 / std::max<qint64>(1, result.elapsedMs), result.longestMs);
        for (const QString &failure : result.failures)
            std::printf("  %s\n", qPrintable(failure.left(300).replace(u'\n', u' ')));
        std::fflush(stdout);
    }
    return allExact ? 0 : 1;
}
