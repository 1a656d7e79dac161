// Institute database against the local Firebird server of the test fixture:
// connecting and filling every choice list, one statement and transaction a
// list as before and all lists in one transaction as the main window does now,
// one logon lookup, and usage counter bumps with several clients at once.
// Run from the build folder after `ctest -R firebird_setup`, with
// QUORVEL_SITE_CONFIG=firebird/site.ini and QUORVEL_FIREBIRD_FIXTURE=firebird/fixture.ini.
#include "firebirdtestdatabase.h"
#include "messages.h"
#include "tdbeditdata.h"
#include "tquorveldm.h"

#include <QCoreApplication>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace Quorvel;
using namespace Quorvel::Db;

namespace {

FirebirdTestDatabase *database = nullptr;

void loadCatalogueLists(TQuorvelDM &dm)
{
    benchmark::DoNotOptimize(dm.LoadPurification());
    for (int i = 0; i < 3; ++i)
        benchmark::DoNotOptimize(dm.LoadToxicity());
    benchmark::DoNotOptimize(dm.LoadProperties());
    benchmark::DoNotOptimize(dm.LoadPropertiesXPS());
    benchmark::DoNotOptimize(dm.LoadXPSExports());
    benchmark::DoNotOptimize(dm.LoadPropertiesCHN());
    benchmark::DoNotOptimize(dm.LoadMSMethods());
    benchmark::DoNotOptimize(dm.LoadMSRequests());
    benchmark::DoNotOptimize(dm.LoadMSSeparations());
    benchmark::DoNotOptimize(dm.LoadMSSolvents());
    benchmark::DoNotOptimize(dm.LoadXPSAddExperiments());
}

void BM_Connect(benchmark::State &state)
{
    TQuorvelDM dm(database->Settings());
    for (auto _ : state) {
        if (!dm.ConnectInstitute())
            state.SkipWithError("connect failed");
    }
}
BENCHMARK(BM_Connect)->Unit(benchmark::kMillisecond);

void BM_ConnectAndLoadCatalogues(benchmark::State &state)
{
    TQuorvelDM dm(database->Settings());
    for (auto _ : state) {
        if (!dm.ConnectInstitute()) {
            state.SkipWithError("connect failed");
            break;
        }
        loadCatalogueLists(dm);
    }
}
BENCHMARK(BM_ConnectAndLoadCatalogues)->Unit(benchmark::kMillisecond);

void BM_LoadCatalogues(benchmark::State &state)
{
    TQuorvelDM dm(database->Settings());
    dm.ConnectInstitute();
    for (auto _ : state)
        loadCatalogueLists(dm);
}
BENCHMARK(BM_LoadCatalogues)->Unit(benchmark::kMillisecond);

// As the main window loads them now: all lists in one transaction, on a
// connection opened from the closed state (closing it is not timed).
void BM_ConnectAndLoadCataloguesInOneTransaction(benchmark::State &state)
{
    TQuorvelDM dm(database->Settings());
    for (auto _ : state) {
        if (!dm.ConnectInstitute()) {
            state.SkipWithError("connect failed");
            break;
        }
        benchmark::DoNotOptimize(dm.LoadCatalogues());
        state.PauseTiming();
        dm.CloseAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConnectAndLoadCataloguesInOneTransaction)->Unit(benchmark::kMillisecond);

void BM_LoadCataloguesInOneTransaction(benchmark::State &state)
{
    TQuorvelDM dm(database->Settings());
    dm.ConnectInstitute();
    for (auto _ : state)
        benchmark::DoNotOptimize(dm.LoadCatalogues());
}
BENCHMARK(BM_LoadCataloguesInOneTransaction)->Unit(benchmark::kMillisecond);

void BM_FindMember(benchmark::State &state)
{
    TQuorvelDM dm(database->Settings());
    for (auto _ : state) {
        const TUser user = dm.FindMember(QStringLiteral("sob"), QStringLiteral("O'Brien"));
        if (user.ID != 5)
            state.SkipWithError("member not found");
    }
}
BENCHMARK(BM_FindMember)->Unit(benchmark::kMillisecond);

// Each thread is one workstation with its own editor connection; every bump
// connects, updates and disconnects as the form generators do.
void BM_BumpCHNCount(benchmark::State &state)
{
    TDBEditData editor(database->Settings());
    for (auto _ : state)
        editor.BumpCHNCount(QUuid::createUuid().toString(QUuid::WithoutBraces));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BumpCHNCount)->Threads(1)->Threads(4)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Messages::SetHandler([](const MessageRequest &request) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(request.caption), qPrintable(request.text));
        return MessageAnswer::Ok;
    });
    FirebirdTestDatabase db;
    if (!db.Problem().isEmpty()) {
        std::fprintf(stderr, "bench_db: %s\n", qPrintable(db.Problem()));
        return 1;
    }
    database = &db;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
