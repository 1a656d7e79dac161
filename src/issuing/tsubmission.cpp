/*
 * Decides whether one submission's sample data suffice for a form, and reports missing input and
 * overfull lists by their window captions. The record is shared by all steps, and three flags
 * beside it hold what Missing cannot see in the texts, so they must be current before it is asked.
 * For a record from outside, FromRecord sets them by parsing the formula and reading the request.
 * List limits are judged apart from completeness: a record with nothing missing can still be over
 * a limit.
 */
#include "tsubmission.h"

#include "formuladisplay.h"
#include "tformula.h"
#include "tsamplerules.h"

#include <QLocale>

namespace Quorvel::Issuing {

namespace {

// The captions of the window's red marks.
const QString SampleNameCaption = QStringLiteral("Sample Name");
// The number in parentheses is only text. Limit holds the number that is enforced, so the two have
// to change together.
const QString ToxicityCaption = QStringLiteral("Toxicity (4)");
const QString PropertiesCaption = QStringLiteral("Properties (4)");
const QString FormulaCaption = QStringLiteral("Empirical Formula");
const QString WeightCaption = QStringLiteral("Approx. Molecular Weight");
const QString SolventsCaption = QStringLiteral("Sample is soluble in: (4)");
const QString PurificationCaption = QStringLiteral("Purification");
const QString MeltBoilCaption = QStringLiteral("melts/boils");
const QString MeOHCaption = QStringLiteral("Methanol (crucial for sample processing)");
const QString DissolvedInCaption = QStringLiteral("Sample is dissolved in: (2)");
const QString ConcentrationCaption = QStringLiteral("Concentration");
const QString RequestCaption = QStringLiteral("Request for: (1)");
const QString CommentCaption = QStringLiteral("Comment/Info for the Operator");
const QString SeparationCaption = QStringLiteral("Separation Parameters");
const QString DataFormatCaption = QStringLiteral("Send Data as (1)");
const QString MethodsCaption = QStringLiteral("Analogous samples have successfully been measured with: (2)");
const QString ExperimentsCaption = QStringLiteral("Additional Experiments");
const QString ElementsCaption = QStringLiteral("Select Elements");
const QString StructureCaption = QStringLiteral("Structure of Sample");
const QString ConductiveCaption = QStringLiteral("Sample is Conductive");
const QString DataAnalysisCaption = QStringLiteral("Data Analysis");

// A record keeps a selection as one text with a line feed between captions, so two line feeds mean
// three selections.
int selectionCount(const QString &selectionText)
{
    return selectionText.isEmpty() ? 0 : int(selectionText.count(u'\n')) + 1;
}

// Written in the user's locale in the window; a request file may use ".".
double concentrationValue(const QString &text)
{
    bool ok = false;
    // The user's locale goes first: where "." groups thousands, "1.500" is read as 1500 and the C
    // locale is not tried.
    double value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    // Unreadable text becomes 0, which missingMS reports as a missing concentration.
    return ok ? value : 0;
}

} // namespace

TSubmission::TSubmission(TFormKind kind)
{
    data_.Kind = kind;
}

TSubmission TSubmission::FromRecord(TFormData record)
{
    TSubmission submission(record.Kind);
    submission.data_ = std::move(record);
    // Comes last because it reads the moved record and completes it in place.
    submission.deriveFromTexts();
    return submission;
}

void TSubmission::deriveFromTexts()
{
    ::MS::TFormula formula;
    if (data_.Kind == TFormKind::MS) {
        TMSSample &ms = data_.MS;
        if (ms.UnknownFormula) {
            // With an unknown formula this field holds the approximate weight. It is not parsed,
            // so any text that is not empty counts.
            FormulaValid = !ms.Formula.isEmpty();
        } else if (!ms.Formula.isEmpty()) {
            const TFormulaResult result = MSFormula(formula, ms.Formula);
            FormulaValid = result.Valid;
            // Masses that the record brings along are kept even if they differ from the calculated
            // ones; only empty ones are filled.
            if (result.Valid && ms.MonoMassIUPAC.isEmpty())
                ms.MonoMassIUPAC = result.MassIUPAC;
            if (result.Valid && ms.MonoMassLowest.isEmpty())
                ms.MonoMassLowest = result.MassLowest;
        }
        RequestChosen = !ms.Request.isEmpty();
        // The whole text is compared, so a request that differs by a single blank demands no
        // comment.
        CommentRequired = ms.Request == CommentedRequestText();
    } else if (data_.Kind == TFormKind::CHN) {
        TCHNSample &chn = data_.CHN;
        // FormulaValid is still false at this point, so an empty formula is reported as missing.
        if (chn.Formula.isEmpty())
            return;
        const TFormulaResult result = CHNFormula(formula, chn.Formula);
        FormulaValid = result.Valid;
        if (!result.Valid)
            return;
        // Each percentage is tested by itself: a record that gives only C keeps it and gets H and
        // N calculated.
        if (chn.CPercent.isEmpty())
            chn.CPercent = result.CPercent;
        if (chn.HPercent.isEmpty())
            chn.HPercent = result.HPercent;
        if (chn.NPercent.isEmpty())
            chn.NPercent = result.NPercent;
    }
}

QStringList TSubmission::Missing() const
{
    switch (data_.Kind) {
    case TFormKind::MS: return missingMS();
    case TFormKind::CHN: return missingCHN();
    case TFormKind::XPS: return missingXPS();
    }
    return {};
}

// The MS create button: classes, solvents, name, formula, handling, request,
// methanol, and what dissolving and separating demand.
QStringList TSubmission::missingMS() const
{
    const TMSSample &ms = data_.MS;
    QStringList missing;
    // Only the length counts here. With the NameID "XY", the name "ABCDE" is not missing, yet
    // WrongSampleCode still objects to it.
    if (TSampleRules::IsTooShort(ms.SampleName))
        missing << SampleNameCaption;
    // The flag decides, not the text, so code that changes the formula must also update
    // FormulaValid. The same field is named by its weight caption when the formula is unknown.
    if (!FormulaValid)
        missing << (ms.UnknownFormula ? WeightCaption : FormulaCaption);
    if (ms.Toxicity.isEmpty())
        missing << ToxicityCaption;
    if (ms.Properties.isEmpty())
        missing << PropertiesCaption;
    if (ms.Solvents.isEmpty())
        missing << SolventsCaption;
    if (ms.Purification.isEmpty())
        missing << PurificationCaption;
    if (ms.MeltBoil.isEmpty())
        missing << MeltBoilCaption;
    // A negative value means that nothing was chosen; 0 is a valid choice.
    if (ms.MeOH < 0)
        missing << MeOHCaption;
    if (ms.Dissolved && ms.DissolvedIn.isEmpty())
        missing << DissolvedInCaption;
    // The negated comparison also catches NaN, which "value <= 0" would let through.
    if (ms.Dissolved && !(concentrationValue(ms.Concentration) > 0))
        missing << ConcentrationCaption;
    // One caption at most is added: the request while none is chosen, afterwards the comment if
    // the class demands it.
    if (!RequestComplete(RequestChosen, CommentRequired, ms.Comment.isEmpty()))
        missing << (RequestChosen ? CommentCaption : RequestCaption);
    // Parameters are required only once a separation is selected.
    if (!ms.Separation.isEmpty() && ms.ChroParams.isEmpty())
        missing << SeparationCaption;
    return missing;
}

// The return, on-request, encapsulation and double-measurement boxes play no part.
QStringList TSubmission::missingCHN() const
{
    const TCHNSample &chn = data_.CHN;
    QStringList missing;
    if (TSampleRules::IsTooShort(chn.SampleName))
        missing << SampleNameCaption;
    if (!FormulaValid)
        missing << FormulaCaption;
    if (chn.Toxicity.isEmpty())
        missing << ToxicityCaption;
    if (chn.Properties.isEmpty())
        missing << PropertiesCaption;
    return missing;
}

// Sample count, return, additional experiments and comment play no part.
QStringList TSubmission::missingXPS() const
{
    const TXPSSample &xps = data_.XPS;
    QStringList missing;
    if (TSampleRules::IsTooShort(xps.SampleName))
        missing << SampleNameCaption;
    // As with methanol on the MS form, only negative values count as unanswered, here and for the
    // two other choices below.
    if (xps.Structure < 0)
        missing << StructureCaption;
    if (xps.Conductive < 0)
        missing << ConductiveCaption;
    if (xps.Toxicity.isEmpty())
        missing << ToxicityCaption;
    if (xps.Properties.isEmpty())
        missing << PropertiesCaption;
    if (xps.Elements.isEmpty())
        missing << ElementsCaption;
    if (xps.DataFormat.isEmpty())
        missing << DataFormatCaption;
    if (xps.DataAnalysis < 0)
        missing << DataAnalysisCaption;
    return missing;
}

QStringList TSubmission::OverLimit() const
{
    // Request and separation are not counted. The commented request text contains a line feed of
    // its own and would count as 2 against a limit of 1.
    QList<std::pair<TSelectionList, QString>> lists;
    switch (data_.Kind) {
    case TFormKind::MS:
        lists = {{TSelectionList::Toxicity, data_.MS.Toxicity},
                 {TSelectionList::Properties, data_.MS.Properties},
                 {TSelectionList::Solvents, data_.MS.Solvents},
                 {TSelectionList::DissolvedIn, data_.MS.DissolvedIn},
                 {TSelectionList::Methods, data_.MS.Methods}};
        break;
    case TFormKind::CHN:
        lists = {{TSelectionList::Toxicity, data_.CHN.Toxicity}, {TSelectionList::Properties, data_.CHN.Properties}};
        break;
    case TFormKind::XPS:
        lists = {{TSelectionList::Toxicity, data_.XPS.Toxicity},
                 {TSelectionList::Properties, data_.XPS.Properties},
                 {TSelectionList::DataFormat, data_.XPS.DataFormat},
                 {TSelectionList::Experiments, data_.XPS.AddExperiments}};
        break;
    }
    QStringList messages;
    for (const auto &[list, text] : lists) {
        const TSelectionLimit limit = Limit(list);
        // Five toxicity captions hold four line feeds, so 5 > 4 gives "Toxicity (4): Not more than
        // 4 selections allowed!". Exactly four pass.
        if (TSampleRules::ExceedsLimit(selectionCount(text), limit.Limit))
            messages << limit.Caption + QStringLiteral(": ") + limit.Text;
    }
    return messages;
}

bool TSubmission::WrongSampleCode() const
{
    // Compares with the NameID in the record, so a new submission needs Complete first. While the
    // NameID is empty, every name counts as wrong.
    return !TSampleRules::HasNameIDPrefix(data_.SampleName(), data_.User.NameID);
}

void TSubmission::Complete(TFormData &record, const TRecordCompletion &completion)
{
    // Replaces whatever the record already held in these fields, including its user and day; the
    // sample data stay untouched.
    record.User = completion.User;
    record.ContactDataChanged = completion.ContactDataChanged;
    record.ProgramVersionText = completion.ProgramVersionText;
    record.Today = completion.Today;
    record.Parameters = completion.Parameters;
}

bool TSubmission::RequestComplete(bool chosen, bool commentRequired, bool commentEmpty)
{
    // An empty comment matters only if the class demands one, and a comment never replaces the
    // choice of a request.
    return chosen && !(commentRequired && commentEmpty);
}

TSelectionLimit TSubmission::Limit(TSelectionList list)
{
    switch (list) {
    case TSelectionList::Toxicity: return {TSampleRules::ClassLimit, TSampleRules::ClassLimitText(), ToxicityCaption};
    case TSelectionList::Properties: return {TSampleRules::ClassLimit, TSampleRules::ClassLimitText(), PropertiesCaption};
    case TSelectionList::Solvents: return {TSampleRules::ClassLimit, TSampleRules::ClassLimitText(), SolventsCaption};
    case TSelectionList::DissolvedIn:
        return {2, QStringLiteral("Not more than 2 selection allowed!"), DissolvedInCaption};
    case TSelectionList::Request: return {1, QStringLiteral("In this case only one selection allowed!"), RequestCaption};
    case TSelectionList::Methods:
        return {2, QStringLiteral("Not more than 2 selections allowed!"), MethodsCaption};
    case TSelectionList::Separation:
        return {1, QStringLiteral("Not more than 1 selection allowed!"), QStringLiteral("Chromatography necessary (1)")};
    case TSelectionList::DataFormat: return {1, QStringLiteral("Only 1 selection allowed!"), DataFormatCaption};
    case TSelectionList::Experiments:
        return {4, QStringLiteral("In this case only 4 selections allowed!"), ExperimentsCaption};
    }
    // A value outside the enumerators gets limit 0 and empty texts.
    return {};
}

QString TSubmission::CommentedRequestText()
{
    // Serves both as the request's text and as the key that deriveFromTexts compares, so the blank
    // before the line feed matters.
    return QStringLiteral("Accurate Mass (± 0.005 Da) \n * See Comment *");
}

QString TSubmission::VersionText(const QString &fileVersion)
{
    return QStringLiteral("Quorvel MS Version ") + fileVersion;
}

TFormulaResult TSubmission::MSFormula(::MS::TFormula &formula, const QString &text)
{
    TFormulaResult result;
    // The caller's formula object is changed by parsing. On failure the result stays invalid, with
    // all its texts empty.
    if (!formula.Parse(text))
        return result;
    result.Text = formula.FormulaText();
    // A text may parse and still yield no formula; it is then rejected before any mass is
    // calculated.
    if (result.Text.isEmpty())
        return result;
    // The tab keeps the masses in single precision and shows what it keeps.
    result.MassLowest = ::MS::FormulaDisplay::MassText(double(float(formula.MonoMassLowest())));
    result.MassIUPAC = ::MS::FormulaDisplay::MassText(double(float(formula.MonoMassIUPAC())));
    result.Valid = true;
    return result;
}

TFormulaResult TSubmission::CHNFormula(::MS::TFormula &formula, const QString &text)
{
    TFormulaResult result;
    // Empty text is turned away before parsing, so the caller's formula object keeps its earlier
    // content.
    if (text.isEmpty() || !formula.Parse(text))
        return result;
    // The text first: it puts the entries into their text order.
    result.Text = formula.FormulaText();
    const ::MS::TCompositionResult composition = formula.Composition();
    result.CPercent = ::MS::FormulaDisplay::PercentageText(composition.C);
    result.HPercent = ::MS::FormulaDisplay::PercentageText(composition.H);
    result.NPercent = ::MS::FormulaDisplay::PercentageText(composition.N);
    result.Valid = true;
    return result;
}

} // namespace Quorvel::Issuing
