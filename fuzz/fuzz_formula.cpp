// libFuzzer target: any text the user may paste into a formula field.
#include "tformula.h"
#include "tpsedmodul.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
// Parses the input as a formula and, if it is accepted, works out its masses, composition and
// text. The tables are built once before the first input and kept for the whole process.
std::unique_ptr<MS::TPSEDModul> tables;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    tables = std::make_unique<MS::TPSEDModul>(QStringLiteral(QUORVEL_DATA_DIR));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    MS::TFormula formula;
    if (formula.Parse(text)) {
        formula.MonoMassIUPAC();
        formula.MonoMassLowest();
        formula.Composition();
        formula.FormulaText();
        // An accepted formula may hold valid items only; the trap makes libFuzzer report any other
        // as a crash.
        for (int i = 0; i < formula.Count(); ++i)
            if (!formula.Items(i)->Valid)
                __builtin_trap();
    }
    return 0;
}
