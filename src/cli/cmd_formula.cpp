// quorvel-cli formula: the masses, composition and normalised text of
// empirical formulas, as the sample tabs compute them.
#include "clicommand.h"
#include "formuladisplay.h"
#include "tisotopepattern.h"
#include "tformula.h"
#include "tpsedmodul.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <optional>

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

QJsonObject jsonPattern(const QString &input, MS::TFormula &formula, bool ok, const MS::TIsotopePattern::TOptions &options)
{
    QJsonObject result{{QStringLiteral("input"), input}, {QStringLiteral("ok"), ok}};
    if (!ok) {
        result.insert(QStringLiteral("errorCaption"), formula.ErrorCaption);
        result.insert(QStringLiteral("errorMessage"), formula.ErrorMessage);
        return result;
    }
    QJsonArray peaks;
    for (const MS::TIsotopePeak &peak : MS::TIsotopePattern::Calculate(formula, options))
        peaks.append(QJsonObject{{QStringLiteral("mass"), peak.Mass}, {QStringLiteral("intensity"), peak.Intensity}});
    result.insert(QStringLiteral("peaks"), peaks);
    return result;
}

QString plainPattern(const QString &input, MS::TFormula &formula, bool ok, const MS::TIsotopePattern::TOptions &options)
{
    if (!ok)
        return plainResult(input, formula, ok);
    QString text = input + QStringLiteral("\n  %1  intensity\n").arg(formula.Charge ? QStringLiteral("m/z      ") : QStringLiteral("mass     "));
    const QLocale locale = QLocale::system();
    for (const MS::TIsotopePeak &peak : MS::TIsotopePattern::Calculate(formula, options))
        text += QStringLiteral("  %1  %2\n")
                    .arg(MS::FormulaDisplay::MassText(peak.Mass, locale).rightJustified(9),
                         locale.toString(peak.Intensity, 'f', 2).rightJustified(9));
    return text;
}

// A non-negative number after an option; nothing when it is missing or no number.
std::optional<double> optionValue(const QStringList &arguments, qsizetype &i)
{
    if (i + 1 >= arguments.size())
        return std::nullopt;
    bool ok = false;
    const double value = arguments.at(++i).toDouble(&ok);
    if (!ok || value < 0 || !std::isfinite(value))
        return std::nullopt;
    return value;
}

const char *const Usage =
    "formula [--json] [--pattern [--window DA] [--threshold PCT]] FORMULA...   masses, composition and text, or the "
    "isotope pattern (one formula a line on stdin without FORMULA)";

int runFormula(const QStringList &arguments)
{
    bool json = false;
    bool pattern = false;
    MS::TIsotopePattern::TOptions options;
    QStringList formulas;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--json") {
            json = true;
        } else if (argument == u"--pattern") {
            pattern = true;
        } else if (argument == u"--window" || argument == u"--threshold") {
            const auto value = optionValue(arguments, i);
            if (!value) {
                std::fprintf(stderr, "formula: %s needs a number of 0 or more\nusage: quorvel-cli %s\n",
                             qPrintable(argument), Usage);
                return 2;
            }
            (argument == u"--window" ? options.Window : options.ThresholdPercent) = *value;
        } else {
            formulas << argument;
        }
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
        if (pattern && json)
            out << QJsonDocument(jsonPattern(input, formula, ok, options)).toJson(QJsonDocument::Compact) << '\n';
        else if (pattern)
            out << plainPattern(input, formula, ok, options);
        else if (json)
            out << QJsonDocument(jsonResult(input, formula, ok)).toJson(QJsonDocument::Compact) << '\n';
        else
            out << plainResult(input, formula, ok);
    }
    return allValid ? 0 : 1;
}

const Quorvel::Cli::CliCommand command("formula", Usage, runFormula);

} // namespace
