// libFuzzer target: the element and isotope tables "ELEMENTE.csv" and
// "ISOTOPE.csv", which replace the program's chemistry when exchanged. The
// input holds both files, separated by a form feed.
#include "csvtable.h"
#include "fuzzinput.h"
#include "tformula.h"
#include "tpsedmodul.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int MaxElementsWalked = 32;

void weighElements(const QString &elementFile)
{
    MS::CsvTable elements(QStringLiteral("ELEMOZ;ELEMSYM;ELEMNAME;NOISO;ELEMTYPE"));
    elements.Open(elementFile);
    const int symbolColumn = elements.ColumnIndex(u"ElemSym");
    for (int row = 0; row < std::min(elements.RowCount(), MaxElementsWalked); ++row) {
        const QString symbol = elements.Text(symbolColumn);
        elements.Next();
        MS::TElement element;
        if (element.SetElement(-1, symbol, 2)) {
            element.TotalMassIUPAC();
            element.TotalMassLowest();
            element.TotalMassAverage();
        }
        MS::TFormula formula;
        if (formula.Parse(QStringLiteral("(") + symbol + QStringLiteral(")2H2O+"))) {
            formula.MonoMassIUPAC();
            formula.AverageMass();
            formula.Composition();
            formula.FormulaText();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::Bytes(data, size);
    const qsizetype separator = bytes.indexOf('\f');
    const QString elementFile = Fuzz::WriteFile(QStringLiteral("ELEMENTE.csv"), bytes.left(separator));
    Fuzz::WriteFile(QStringLiteral("ISOTOPE.csv"), separator < 0 ? QByteArray() : bytes.mid(separator + 1));
    try {
        MS::TPSEDModul tables(Fuzz::Folder());
        weighElements(elementFile);
    } catch (const std::runtime_error &) {
        // a malformed table or a value that is no number: reported, not a fault
    }
    return 0;
}
