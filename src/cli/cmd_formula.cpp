// quorvel-cli formula: the masses, composition and normalised text of
// empirical formulas, as the sample tabs compute them.
#include "boundedlinereader.h"
#include "clicommand.h"
#include "formuladisplay.h"
#include "tformula.h"
#include "tpsedmodul.h"

#include <QFile>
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

// A formula field holds 25 characters; a line far beyond that is no formula.
constexpr qsizetype MaxFormulaBytes = 4096;

QString tooLongMessage(qint64 lineNumber)
{
    const QString what = lineNumber > 0 ? QStringLiteral("line %1").arg(lineNumber) : QStringLiteral("the formula");
    return QStringLiteral("%1 is longer than %2 bytes").arg(what).arg(MaxFormulaBytes);
}

class FormulaPrinter
{
public:
    explicit FormulaPrinter(bool json) : json_(json), out_(stdout) {}

    void Formula(const QString &input)
    {
        MS::TFormula formula;
        const bool ok = formula.Parse(input);
        allValid_ = allValid_ && ok;
        if (json_)
            out_ << QJsonDocument(jsonResult(input, formula, ok)).toJson(QJsonDocument::Compact) << '\n';
        else
            out_ << plainResult(input, formula, ok);
    }

    // An input refused before parsing; the text itself is not repeated.
    void Refused(const QString &input, const QString &message)
    {
        allValid_ = false;
        const QString caption = QStringLiteral("Input Error");
        if (json_)
            out_ << QJsonDocument(QJsonObject{{QStringLiteral("input"), input},
                                              {QStringLiteral("ok"), false},
                                              {QStringLiteral("errorCaption"), caption},
                                              {QStringLiteral("errorMessage"), message}})
                        .toJson(QJsonDocument::Compact)
                 << '\n';
        else
            out_ << QStringLiteral("%1\n  %2: %3\n").arg(input, caption, message);
    }

    bool AllValid() const { return allValid_; }

private:
    bool json_;
    bool allValid_ = true;
    QTextStream out_;
};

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

    MS::TPSEDModul tables;
    FormulaPrinter printer(json);
    if (!formulas.isEmpty()) {
        for (const QString &input : formulas) {
            if (input.toUtf8().size() > MaxFormulaBytes)
                printer.Refused(input.left(40) + QStringLiteral("..."), tooLongMessage(0));
            else
                printer.Formula(input);
        }
        return printer.AllValid() ? 0 : 1;
    }
    // Each line is handled as it comes, so a long input never sits in memory.
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    Quorvel::BoundedLineReader reader(in, MaxFormulaBytes);
    QString line;
    for (;;) {
        const auto result = reader.Next(&line);
        if (result == Quorvel::BoundedLineReader::Result::End)
            break;
        if (result == Quorvel::BoundedLineReader::Result::TooLong)
            printer.Refused(QStringLiteral("(line %1)").arg(reader.LineNumber()), tooLongMessage(reader.LineNumber()));
        else
            printer.Formula(line);
    }
    return printer.AllValid() ? 0 : 1;
}

const Quorvel::Cli::CliCommand command(
    "formula", "formula [--json] FORMULA...   masses, composition and text (one formula a line on stdin without FORMULA;\n"
    "    at most 4096 bytes each)",
    runFormula);

} // namespace
