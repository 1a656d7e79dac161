// quorvel-cli formula: the masses, composition and normalised text of
// empirical formulas, as the sample tabs compute them.
#include "clicommand.h"
#include "formuladisplay.h"
#include "tformula.h"
#include "tpsedmodul.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdio>

namespace {

QJsonObject jsonResult(const QString &input, MS::TFormula &formula, bool ok)
{
    QJsonObject result{{QStringLiteral("input"), input}, {QStringLiteral("ok"), ok}};
    if (!ok) {
        result.insert(QStringLiteral("errorCaption"), formula.ErrorCaption);
        result.insert(QStringLiteral("errorMessage"), formula.ErrorMessage);
        return result;
    }
    result.insert(QStringLiteral("text"), formula.FormulaText());
    result.insert(QStringLiteral("charge"), formula.Charge);
    result.insert(QStringLiteral("monoMassIUPAC"), static_cast<double>(formula.MonoMassIUPAC()));
    result.insert(QStringLiteral("monoMassLowest"), static_cast<double>(formula.MonoMassLowest()));
    result.insert(QStringLiteral("averageMass"), static_cast<double>(formula.AverageMass()));
    const MS::TCompositionResult composition = formula.Composition();
    result.insert(QStringLiteral("composition"), QJsonObject{{QStringLiteral("C"), composition.C},
                                                             {QStringLiteral("H"), composition.H},
                                                             {QStringLiteral("N"), composition.N},
                                                             {QStringLiteral("O"), composition.O}});
    return result;
}

QString plainResult(const QString &input, MS::TFormula &formula, bool ok)
{
    using MS::FormulaDisplay;
    if (!ok) {
        if (formula.ErrorMessage.isEmpty())
            return QStringLiteral("%1\n  invalid formula\n").arg(input);
        return QStringLiteral("%1\n  %2: %3\n").arg(input, formula.ErrorCaption, formula.ErrorMessage);
    }
    const QString text = formula.FormulaText();
    const MS::TCompositionResult c = formula.Composition();
    return QStringLiteral("%1\n"
                          "  formula:                    %2\n"
                          "  charge:                     %3\n"
                          "  monoisotopic mass (IUPAC):  %4\n"
                          "  monoisotopic mass (lowest): %5\n"
                          "  average mass:               %6\n"
                          "  C %7   H %8   N %9   O %10\n")
        .arg(input, text)
        .arg(formula.Charge)
        .arg(FormulaDisplay::MassText(static_cast<double>(formula.MonoMassIUPAC())),
             FormulaDisplay::MassText(static_cast<double>(formula.MonoMassLowest())),
             FormulaDisplay::MassText(static_cast<double>(formula.AverageMass())),
             FormulaDisplay::PercentageText(c.C), FormulaDisplay::PercentageText(c.H),
             FormulaDisplay::PercentageText(c.N), FormulaDisplay::PercentageText(c.O));
}

int runFormula(const QStringList &arguments)
{
    bool json = false;
    QStringList formulas;
    for (const QString &argument : arguments) {
        if (argument == u"--json")
            json = true;
        else
            formulas << argument;
    }
    if (formulas.isEmpty()) {
        QTextStream in(stdin);
        QString line;
        while (in.readLineInto(&line))
            formulas << line;
    }

    MS::TPSEDModul tables;
    QTextStream out(stdout);
    bool allValid = true;
    for (const QString &input : formulas) {
        MS::TFormula formula;
        const bool ok = formula.Parse(input);
        allValid = allValid && ok;
        if (json)
            out << QJsonDocument(jsonResult(input, formula, ok)).toJson(QJsonDocument::Compact) << '\n';
        else
            out << plainResult(input, formula, ok);
    }
    return allValid ? 0 : 1;
}

const Quorvel::Cli::CliCommand command(
    "formula", "formula [--json] FORMULA...   masses, composition and text (one formula a line on stdin without FORMULA)",
    runFormula);

} // namespace
