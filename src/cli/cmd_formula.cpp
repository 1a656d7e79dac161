// quorvel-cli formula: the masses, composition and normalised text of
// empirical formulas, as the sample tabs compute them.
#include "boundedlinereader.h"
#include "clicommand.h"
#include "formuladisplay.h"
#include "tisotopepattern.h"
#include "tformula.h"
#include "tformularesultwriter.h"
#include "tpsedmodul.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// The "ok" member can be fixed to true because FormulaPrinter calls this only for a formula that
// parsed and whose pattern was worked out. Failed inputs are written by its Refused or by the
// result writer.
QJsonObject jsonPattern(const QString &input, const QList<MS::TIsotopePeak> &pattern)
{
    QJsonObject result{{QStringLiteral("input"), input}, {QStringLiteral("ok"), true}};
    QJsonArray peaks;
    for (const MS::TIsotopePeak &peak : pattern)
        peaks.append(QJsonObject{{QStringLiteral("mass"), peak.Mass}, {QStringLiteral("intensity"), peak.Intensity}});
    result.insert(QStringLiteral("peaks"), peaks);
    return result;
}

// A charged formula has its peaks headed m/z, a neutral one mass. Both headings are padded to nine
// characters, the width to which the numbers below are right-justified, so changing one width
// means changing the other.
QString plainPattern(const QString &input, const MS::TFormula &formula, const QList<MS::TIsotopePeak> &pattern)
{
    QString text = input + QStringLiteral("\n  %1  intensity\n").arg(formula.Charge ? QStringLiteral("m/z      ") : QStringLiteral("mass     "));
    // Plain text follows the number format of the user's system, so the decimal sign may be a
    // comma. The JSON form holds real numbers and does not depend on it.
    const QLocale locale = QLocale::system();
    for (const MS::TIsotopePeak &peak : pattern)
        text += QStringLiteral("  %1  %2\n")
                    .arg(MS::FormulaDisplay::MassText(peak.Mass, locale).rightJustified(9),
                         locale.toString(peak.Intensity, 'f', 2).rightJustified(9));
    return text;
}

// A non-negative number after an option; nothing when it is missing or no number.
std::optional<double> optionValue(const QStringList &arguments, qsizetype &i)
{
    // Nothing follows the option, and i stays where it is.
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
    "isotope pattern (one formula a line on stdin without FORMULA;\n    at most 4096 bytes each)";

// A formula field holds 25 characters; a line far beyond that is no formula.
constexpr qsizetype MaxFormulaBytes = 4096;

QString tooLongMessage(qint64 lineNumber)
{
    const QString what = lineNumber > 0 ? QStringLiteral("line %1").arg(lineNumber) : QStringLiteral("the formula");
    return QStringLiteral("%1 is longer than %2 bytes").arg(what).arg(MaxFormulaBytes);
}

// Writes one result for each input and remembers whether one of them failed, from which runFormula
// takes its exit code. A null pattern pointer asks for masses and composition, a set one for
// isotope patterns. The options are not owned and must outlive the printer.
class FormulaPrinter
{
public:
    FormulaPrinter(bool json, const MS::TIsotopePattern::TOptions *pattern)
        : json_(json), pattern_(pattern),
          writer_(stdout, json ? Quorvel::Cli::TFormulaResultWriter::Form::Json
                               : Quorvel::Cli::TFormulaResultWriter::Form::Plain)
    {
    }

    void Formula(const QString &input)
    {
        MS::TFormula formula;
        const bool ok = formula.Parse(input);
        allValid_ = allValid_ && ok;
        // A formula that does not parse goes to the normal writer in pattern mode too, so errors
        // look the same in both modes.
        if (!pattern_ || !ok) {
            writer_.Write(input, formula, ok);
            return;
        }
        QString tooLarge;
        const QList<MS::TIsotopePeak> peaks = MS::TIsotopePattern::Calculate(formula, *pattern_, &tooLarge);
        // A text in tooLarge means that the peaks are not to be used, so it is tested before
        // either output form.
        if (!tooLarge.isEmpty())
            Refused(input, tooLarge);
        else if (json_)
            writer_.WriteRaw(QJsonDocument(jsonPattern(input, peaks)).toJson(QJsonDocument::Compact) + '\n');
        else
            writer_.WriteRaw(plainPattern(input, formula, peaks).toUtf8());
    }

    // An input refused as too large: a text too long to parse (then not
    // repeated in full) or a pattern too large to work out.
    void Refused(const QString &input, const QString &message)
    {
        allValid_ = false;
        // Never parsed: it only carries the caption and message to the writer, which expects a
        // formula even for an error.
        MS::TFormula refused;
        refused.ErrorCaption = QStringLiteral("Input Error");
        refused.ErrorMessage = message;
        writer_.Write(input, refused, false);
    }

    bool AllValid() const { return allValid_; }

private:
    bool json_;
    const MS::TIsotopePattern::TOptions *pattern_;
    bool allValid_ = true;
    Quorvel::Cli::TFormulaResultWriter writer_;
};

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
            // Moves i to the number, while argument still refers to the option word. That is why
            // the message and the choice between the two fields below can go on using it.
            const auto value = optionValue(arguments, i);
            if (!value) {
                std::fprintf(stderr, "formula: %s needs a number of 0 or more\nusage: quorvel-cli %s\n",
                             qPrintable(argument), Usage);
                return 2;
            }
            (argument == u"--window" ? options.Window : options.ThresholdPercent) = *value;
        } else {
            // Every other word counts as a formula, a mistyped option included, and is then judged
            // by the parser.
            formulas << argument;
        }
    }

    // Made after the arguments are checked, so a usage error does not load it, and kept until the
    // last formula has been handled.
    MS::TPSEDModul tables;
    // The limits are handed over only with --pattern. Without it, --window and --threshold are
    // still checked for a valid number but change nothing.
    FormulaPrinter printer(json, pattern ? &options : nullptr);
    if (!formulas.isEmpty()) {
        for (const QString &input : formulas) {
            // Counted in UTF-8 bytes to match the limit on lines from standard input. A refused
            // text is shown by its first 40 characters only.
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
        // A line that is too long is reported and the loop goes on, so one bad line does not cost
        // the results of the others. It still turns the final exit code into 1.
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

const Quorvel::Cli::CliCommand command("formula", Usage, runFormula, Quorvel::Cli::CliCommand::Needs::NoFonts);

} // namespace
