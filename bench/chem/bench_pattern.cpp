// Isotope patterns of molecules from small to large, with the default
// window (0.01 Da) and threshold (0.1 %), parse included.
#include "tformula.h"
#include "tisotopepattern.h"
#include "tpsedmodul.h"

#include <benchmark/benchmark.h>

namespace {

MS::TPSEDModul &tables()
{
    static MS::TPSEDModul instance(QStringLiteral(QUORVEL_DATA_DIR));
    return instance;
}

void runPattern(benchmark::State &state, const char *text)
{
    // Builds the tables before timing starts; otherwise the first iteration would carry their
    // loading.
    tables();
    for (auto _ : state) {
        // A new formula for each iteration, so the time covers construction, parse and pattern,
        // and nothing is carried over from the previous round.
        MS::TFormula formula;
        formula.Parse(QString::fromLatin1(text));
        benchmark::DoNotOptimize(MS::TIsotopePattern::Calculate(formula));
    }
}

void BM_PatternGlucose(benchmark::State &state) { runPattern(state, "C6H12O6"); }
void BM_PatternC60(benchmark::State &state) { runPattern(state, "C60"); }
void BM_PatternRutheniumComplex(benchmark::State &state) { runPattern(state, "C30H24Cl2N6Ru"); }
void BM_PatternInsulin(benchmark::State &state) { runPattern(state, "C257H383N65O77S6"); }

} // namespace

// The unit changes only how the time is printed. The four molecules run from 24 atoms in glucose
// to 788 in insulin.
BENCHMARK(BM_PatternGlucose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatternC60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatternRutheniumComplex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatternInsulin)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
