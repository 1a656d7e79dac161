// Parse plus every calculation the tabs make, over formulas as chemists type
// or paste them. Reports formulas per second; run under /usr/bin/time -v for
// the peak memory.
#include "tformula.h"
#include "tpsedmodul.h"

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

// The tables are built on the first call and live until the process ends; later calls return the
// same object.
MS::TPSEDModul &tables()
{
    static MS::TPSEDModul instance(QStringLiteral(QUORVEL_DATA_DIR));
    return instance;
}

// A text that Parse refuses costs only the parse, yet runCorpus still counts it as an item.
// DoNotOptimize keeps the compiler from dropping calculations whose results nobody reads.
void computeAll(const QString &text)
{
    MS::TFormula formula;
    if (formula.Parse(text)) {
        benchmark::DoNotOptimize(formula.MonoMassIUPAC());
        benchmark::DoNotOptimize(formula.MonoMassLowest());
        benchmark::DoNotOptimize(formula.FormulaText());
        benchmark::DoNotOptimize(formula.Composition());
    }
}

void runCorpus(benchmark::State &state, const QStringList &corpus)
{
    // Called for its side effect: the first call builds the tables here, before the timed loop, so
    // their loading is not charged to the first formula.
    tables();
    for (auto _ : state)
        for (const QString &text : corpus)
            computeAll(text);
    // Items are formulas, not passes: 1000 iterations over the 16 sum formulas count as 16000.
    state.SetItemsProcessed(state.iterations() * corpus.size());
}

const QStringList sumFormulas = {
    "C6H12O6", "C8H10N4O2", "C9H8O4", "C27H46O", "C20H25N3O", "C17H19NO3", "CH4N2O", "C2H5OH",
    "C6H5Br", "C12H8Cl2", "C10H15N", "C21H30O2", "Fe2O3", "C18H36O2", "C5H5N", "C14H9Cl5"};
const QStringList groupedFormulas = {
    "(C12H22O11)2", "((CH3)2N)3", "CH3(CH2)16COOH", "Co(NH3)6Cl3", "[Ru(bpy)3]Cl2", "(C6H5)3P",
    "Fe(C5H5)2", "CuSO4·5H2O", "Pd(PPh3)4", "(CH3)3SiCl", "K4[Fe(CN)6]", "Si(OC2H5)4"};
const QStringList labelledAndCharged = {
    "^13CH3COO-", "C6H8+2", "^2H3CCN", "C21H30N7O17P3-4", "^15NH4+", "C6^13C2H10O4", "C27H44N7O20P3S-", "H72+"};

void BM_SumFormulas(benchmark::State &state) { runCorpus(state, sumFormulas); }
void BM_GroupedFormulas(benchmark::State &state) { runCorpus(state, groupedFormulas); }
void BM_LabelledAndCharged(benchmark::State &state) { runCorpus(state, labelledAndCharged); }

// A text pasted into the field: a polymer written out, and nested groups.
void BM_LongPastedText(benchmark::State &state)
{
    const int units = static_cast<int>(state.range(0));
    QString polymer = QStringLiteral("CH3");
    // Each unit adds 13 characters and the two end groups 6, so 100 units give 1306 characters and
    // 10000 give 130006.
    for (int i = 0; i < units; ++i)
        polymer += QStringLiteral("(CH2CH(C6H5))");
    polymer += QStringLiteral("CH3");
    runCorpus(state, {polymer});
    state.SetBytesProcessed(state.iterations() * polymer.size());
}

void BM_DeeplyNested(benchmark::State &state)
{
    const int depth = static_cast<int>(state.range(0));
    // All brackets open before the first atom, so the nesting is as deep as the argument: 1000
    // gives 2003 characters.
    const QString text = QString(depth, u'(') + QStringLiteral("CH3") + QString(depth, u')');
    runCorpus(state, {text});
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK(BM_SumFormulas);
BENCHMARK(BM_GroupedFormulas);
BENCHMARK(BM_LabelledAndCharged);
// With both lengths reported in bytes per second, a parse of linear cost shows about the same rate
// twice.
BENCHMARK(BM_LongPastedText)->Arg(100)->Arg(10000);
BENCHMARK(BM_DeeplyNested)->Arg(1000)->Arg(100000);
BENCHMARK_MAIN();
