// quorvel-cli formula: the masses, composition and normalised text of
// empirical formulas, as the sample tabs compute them.
#include "clicommand.h"
#include "formuladisplay.h"
#include "tisotopepattern.h"
#include "tformula.h"
#include "tformulalinereader.h"
#include "tformularesultwriter.h"
#include "tpsedmodul.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

QJsonObject jsonPattern(const QString &input, MS::TFormula &formula, const MS::TIsotopePattern::TOptions &options)
{
    QJsonObject result{{QStringLiteral("input"), input}, {QStringLiteral("ok"), true}};
    QJsonArray peaks;
    for (const MS::TIsotopePeak &peak : MS::TIsotopePattern::Calculate(formula, options))
        peaks.append(QJsonObject{{QStringLiteral("mass"), peak.Mass}, {QStringLiteral("intensity"), peak.Intensity}});
    result.insert(QStringLiteral("peaks"), peaks);
    return result;
}

QString plainPattern(const QString &input, MS::TFormula &formula, const MS::TIsotopePattern::TOptions &options)
{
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
    MS::TPSEDModul tables;
    Quorvel::Cli::TFormulaResultWriter writer(stdout, json ? Quorvel::Cli::TFormulaResultWriter::Form::Json
                                                           : Quorvel::Cli::TFormulaResultWriter::Form::Plain);
    bool allValid = true;
    const auto handle = [&](const QString &input) {
        MS::TFormula formula;
        const bool ok = formula.Parse(input);
        allValid = allValid && ok;
        if (!pattern || !ok)
            writer.Write(input, formula, ok);
        else if (json)
            writer.WriteRaw(QJsonDocument(jsonPattern(input, formula, options)).toJson(QJsonDocument::Compact) + '\n');
        else
            writer.WriteRaw(plainPattern(input, formula, options).toUtf8());
    };
    if (!formulas.isEmpty()) {
        for (const QString &input : formulas)
            handle(input);
    } else {
        // Each line is handled as it comes, so a long input never sits in memory.
        Quorvel::Cli::TFormulaLineReader reader(STDIN_FILENO);
        QString line;
        while (reader.Next(line))
            handle(line);
    }
    return allValid ? 0 : 1;
}

const Quorvel::Cli::CliCommand command("formula", Usage, runFormula);

} // namespace
