/*
 * Collects the entries of the CHN form and hands them to the issuing service. Each change of the
 * name, the formula or a check list ends in UpdateCHNButton, which builds a Submission from the
 * current entries and enables the button when nothing is missing. The formula's validity and text
 * are kept from the last edit, while the percentages are read back from their display fields.
 * Leaving the formula field is caught by an event filter and may bring up a warning, but does not
 * change the submission.
 */
#include "tchntab.h"

#include "messages.h"
#include "tcataloguelists.h"
#include "tchecklist.h"
#include "tfieldexit.h"
#include "tformissuingservice.h"
#include "tformula.h"
#include "tformulafield.h"
#include "tinputmarks.h"
#include "tsamplenamefield.h"
#include "tsamplerules.h"
#include "tusercontext.h"
#include "ui_tchntab.h"

namespace Quorvel::Forms {

using Quorvel::Issuing::TFormKind;
using Quorvel::Issuing::TFormulaResult;
using Quorvel::Issuing::TSampleRules;
using Quorvel::Issuing::TSelectionList;
using Quorvel::Issuing::TSubmission;

TCHNTab::TCHNTab(QWidget *parent) : TSampleTab(parent), ui(std::make_unique<Ui::TCHNTab>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TabSheet_CHN"));

    sampleName_ = new TSampleNameField(ui->ed_SampleNameCHN, TSampleRules::MaxLength(TFormKind::CHN),
                                       [this] { return context_ ? context_->CurrentUser.NameID : QString(); });
    // Each limit carries the number allowed and the message shown when it is exceeded.
    const auto toxicityLimit = TSubmission::Limit(TSelectionList::Toxicity);
    const auto propertiesLimit = TSubmission::Limit(TSelectionList::Properties);
    toxicity_ = new TCheckList(ui->clb_Tox_CHN, toxicityLimit.Limit, toxicityLimit.Text);
    properties_ = new TCheckList(ui->clb_Prop_CHN, propertiesLimit.Limit, propertiesLimit.Text);
    connect(sampleName_, &TSampleNameField::Changed, this, &TCHNTab::ed_SampleNameCHNChange);
    connect(sampleName_, &TSampleNameField::Left, this, &TCHNTab::ed_SampleNameCHNExit);
    connect(toxicity_, &TCheckList::Changed, this, &TCHNTab::clb_Tox_CHNClickCheck);
    connect(properties_, &TCheckList::Changed, this, &TCHNTab::clb_Prop_CHNClickCheck);

    connect(ui->edFormula_CHN, &QLineEdit::textChanged, this, &TCHNTab::edFormula_CHNChange);
    // Lets eventFilter see the events that mean leaving the field.
    ui->edFormula_CHN->installEventFilter(this);
    TFormulaField::ReserveWidth(ui->edFormula_CHN, 20);
    TFormulaField::PrepareProblemLabel(ui->lblFormulaProblem_CHN);
    TInputMarks::MarkText(ui->lblFormula_CHN, true); // no formula yet

    // The calculated percentages are shown, not entered.
    for (QLineEdit *percentage : {ui->lblEditC, ui->lblEditH, ui->lblEditN}) {
        QPalette palette = percentage->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        percentage->setPalette(palette);
    }

    connect(ui->btnCHN, &QPushButton::clicked, this, &TCHNTab::btnCHNClick);
}

// Defined here, where Ui::TCHNTab is a complete type, as the unique_ptr needs for deleting it.
TCHNTab::~TCHNTab() = default;

void TCHNTab::SetCatalogues(const Db::TCatalogueLists &lists)
{
    // SetItems emits Changed, so filling the lists clears earlier check marks and also works out
    // the button's state again.
    toxicity_->SetItems(lists.Toxicity);
    properties_->SetItems(lists.PropertiesCHN);
}

void TCHNTab::showPercentages(const QString &c, const QString &h, const QString &n)
{
    ui->lblEditC->setText(c);
    ui->lblEditH->setText(h);
    ui->lblEditN->setText(n);
}

// Runs on every keystroke or paste that changes the formula.
void TCHNTab::edFormula_CHNChange()
{
    MS::TFormula formula;
    // The formula object is passed in so that its Problem can be shown after the call.
    const TFormulaResult result = TSubmission::CHNFormula(formula, ui->edFormula_CHN->text());
    TFormulaField::ShowProblem(ui->lblFormulaProblem_CHN, formula.Problem);
    formulaValid_ = result.Valid;
    formulaText_ = result.Text;
    // Has to come before UpdateCHNButton, because Submission() reads the percentages from these
    // fields.
    showPercentages(result.CPercent, result.HPercent, result.NPercent);
    if (context_)
        context_->FormulaText = formulaText_;
    UpdateCHNButton();
}

QString TCHNTab::ProblematicElementsCaption()
{
    return QStringLiteral("Problematic Elements!");
}

QString TCHNTab::ProblematicElementsText(const QString &phone, const QString &eMail)
{
    return QStringLiteral("Sample contains Pt of F which are problematic for the instrument! \n"
                          "Please contact the department for further information!\n"
                          "\nPhone: ")
           + phone + QStringLiteral("\nE-Mail: ") + eMail;
}

// Leaving the formula field warns of elements the instrument cannot handle;
// the formula stays as it is.
void TCHNTab::edFormula_CHNExit()
{
    MS::TFormula formula;
    // Loaded at every exit, before the text is put together, so the warning names the contacts the
    // service gives at that moment.
    LoadCHNContacts();
    const QString warning = ProblematicElementsText(departmentPhone_, departmentEMail_);
    const QString text = ui->edFormula_CHN->text();
    // Elements are looked up only after a successful parse; an empty or unreadable formula gives
    // no warning here.
    if (!text.isEmpty() && formula.Parse(text)
        && (formula.FindElement(QStringLiteral("Pt")) || formula.FindElement(QStringLiteral("F"))))
        Quorvel::Messages::Show(ProblematicElementsCaption(), warning, Quorvel::MessageKind::Warning);
}

bool TCHNTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->edFormula_CHN && TFieldExit::IsExit(event))
        edFormula_CHNExit();
    // The event is passed on in either case, so the field still handles its own loss of focus.
    return TSampleTab::eventFilter(watched, event);
}

void TCHNTab::LoadCHNContacts()
{
    // Without a service, or when a parameter is not in its list, the contact found earlier stays.
    if (!issuing_)
        return;
    for (const auto &[name, value] : issuing_->OrganisationParameters()) {
        if (name == u"Phone_CHN")
            departmentPhone_ = value;
        else if (name == u"Email_CHN")
            departmentEMail_ = value;
    }
}

void TCHNTab::UpdateCHNButton()
{
    const QStringList missing = Submission().Missing();
    // The name field and the lists mark themselves by the same rules.
    TInputMarks::MarkText(ui->lblFormula_CHN, missing.contains(ui->lblFormula_CHN->text()));
    ui->btnCHN->setEnabled(missing.isEmpty());
}

// The field colours itself by the name's length.
void TCHNTab::ed_SampleNameCHNChange()
{
    UpdateCHNButton();
}

void TCHNTab::ed_SampleNameCHNExit()
{
    // Checked on leaving the field and not on each keystroke, when the name is still being typed.
    sampleName_->CheckPrefix();
}

// The lists apply their limits and colours themselves.
void TCHNTab::clb_Tox_CHNClickCheck()
{
    UpdateCHNButton();
}

void TCHNTab::clb_Prop_CHNClickCheck()
{
    UpdateCHNButton();
}

// Builds a new record from the tab at each call and changes nothing, so it serves both the check
// for missing entries and the issuing.
TSubmission TCHNTab::Submission() const
{
    TSubmission submission(TFormKind::CHN);
    // Handed over separately from the formula's text, as validity was settled at the last edit and
    // is not worked out again here.
    submission.FormulaValid = formulaValid_;
    auto &chn = submission.CHN();
    chn.SampleName = ui->ed_SampleNameCHN->text();
    chn.OnRequest = ui->cbOnRequest->isChecked();
    chn.SampleReturn = ui->cbReturnCHNSample->isChecked();
    chn.Formula = formulaText_;
    chn.CPercent = ui->lblEditC->text();
    chn.HPercent = ui->lblEditH->text();
    chn.NPercent = ui->lblEditN->text();
    // The captions of the checked items as the list last stored them, already past its limit
    // check.
    chn.Toxicity = toxicity_->SelectionText();
    chn.Properties = properties_->SelectionText();
    chn.Encapsulate = ui->cbEncapsulate->isChecked();
    chn.DoubleMeasurement = ui->cbDoubleMeasurement->isChecked();
    return submission;
}

// Counting and mailing an internal user's printed or exported form is the
// issuing service's part.
void TCHNTab::btnCHNClick()
{
    // Built afresh at the click, because the check boxes have no handler here and their state is
    // read only when a submission is made.
    if (issuing_)
        issuing_->Issue(Submission());
}

} // namespace Quorvel::Forms
