/*
 * Collects the input for an XPS request and hands it to the issuing service. SetCatalogues fills
 * the choice lists; changes to the name, lists, radio groups and elements then end in
 * UpdateXPSButton, which builds a submission from the widgets and enables the create button when
 * nothing is missing. The click builds the submission once more and issues it. The experiment
 * records and the rows of their list must stay in the same order, since checked rows are looked up
 * by index.
 */
#include "txpstab.h"

#include "pendingstop.h"
#include "tcataloguelists.h"
#include "tchecklist.h"
#include "tformissuingservice.h"
#include "tfrmelementselection.h"
#include "tinputmarks.h"
#include "tradiogroup.h"
#include "tsamplenamefield.h"
#include "tsamplerules.h"
#include "tusercontext.h"
#include "ui_txpstab.h"

namespace Quorvel::Forms {

using Quorvel::Issuing::TFormKind;
using Quorvel::Issuing::TSampleRules;
using Quorvel::Issuing::TSelectionList;
using Quorvel::Issuing::TSubmission;

namespace {

constexpr int CommentLength = 190;

// Limit and message come from the submission's own rule for the list, the same source that
// DataFormatLimitText and ExperimentLimitText read.
TCheckList *limitedList(QListWidget *list, TSelectionList rule, bool required = true)
{
    const auto limit = TSubmission::Limit(rule);
    return new TCheckList(list, limit.Limit, limit.Text, required);
}

} // namespace

TXPSTab::TXPSTab(QWidget *parent) : TSampleTab(parent), ui(std::make_unique<Ui::TXPSTab>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TabSheet_XPS"));

    // The NameID is fetched through a function at the moment of the check, because the context is
    // set only after construction. Until then the function gives an empty text.
    sampleName_ = new TSampleNameField(ui->ed_SampleNameXPS, TSampleRules::MaxLength(TFormKind::XPS),
                                       [this] { return context_ ? context_->CurrentUser.NameID : QString(); });
    connect(sampleName_, &TSampleNameField::Changed, this, &TXPSTab::ed_SampleNameXPSChange);
    connect(sampleName_, &TSampleNameField::Left, this, &TXPSTab::ed_SampleNameXPSExit);

    toxicity_ = limitedList(ui->clb_Tox_XPS, TSelectionList::Toxicity);
    properties_ = limitedList(ui->clb_Prop_XPS, TSelectionList::Properties);
    dataExports_ = limitedList(ui->clb_DataExports_XPS, TSelectionList::DataFormat);
    connect(toxicity_, &TCheckList::Changed, this, &TXPSTab::clb_Tox_XPSClickCheck);
    connect(properties_, &TCheckList::Changed, this, &TXPSTab::clb_Prop_XPSClickCheck);
    connect(dataExports_, &TCheckList::Changed, this, &TXPSTab::clb_DataExports_XPSClickCheck);
    experiments_ = limitedList(ui->clb_Experiments_XPS, TSelectionList::Experiments, false);
    connect(experiments_, &TCheckList::Changed, this, &TXPSTab::clb_Experiments_XPSClickCheck);

    structure_ = new TRadioGroup(ui->rgStructureXPS);
    conductive_ = new TRadioGroup(ui->rgConductiveXPS);
    dataAnalysis_ = new TRadioGroup(ui->rgDataAnalysis);
    connect(structure_, &TRadioGroup::Clicked, this, &TXPSTab::rgStructureXPSClick);
    connect(conductive_, &TRadioGroup::Clicked, this, &TXPSTab::rgConductiveXPSClick);
    connect(dataAnalysis_, &TRadioGroup::Clicked, this, &TXPSTab::rgDataAnalysisClick);

    // Nothing is selected at the start and the constructor does not call UpdateXPSButton, so the
    // field is marked here.
    TInputMarks::MarkBackground(ui->edElementsXPS, true);
    connect(ui->btnSelectElements, &QPushButton::clicked, this, &TXPSTab::btnSelectElementsClick);

    ui->edXPSComment->setMaxLength(CommentLength);
    ui->edXPSComment->setToolTip(QStringLiteral("Hints and infos for the XPS operator can be given here.\r\n If you "
                                                "have special wishes they should be discussed prior to sample delivery!"));
    connect(ui->btnXPS, &QPushButton::clicked, this, &TXPSTab::btnXPSClick);
}

// Defined here because the header only declares Ui::TXPSTab, and unique_ptr needs the complete
// type to delete it.
TXPSTab::~TXPSTab() = default;

QString TXPSTab::DataFormatLimitText()
{
    return TSubmission::Limit(TSelectionList::DataFormat).Text;
}

QString TXPSTab::ExperimentLimitText()
{
    return TSubmission::Limit(TSelectionList::Experiments).Text;
}

void TXPSTab::SetCatalogues(const Db::TCatalogueLists &lists)
{
    toxicity_->SetItems(lists.Toxicity);
    properties_->SetItems(lists.PropertiesXPS);
    dataExports_->SetItems(lists.XPSExports);
    // The records are kept beside the captions because the list shows only text. A record with
    // Short "A" and Method "B" appears as "A (B)", and its row number leads back to Method and
    // Comment.
    experimentRecords_ = lists.XPSAddExperiments;
    QStringList captions;
    for (const Db::TXPSAddExperiment &experiment : std::as_const(experimentRecords_))
        captions << experiment.Short + QStringLiteral(" (") + experiment.Method + u')';
    experiments_->SetItems(captions);
}

void TXPSTab::SetElementSelection(TfrmElementSelection *picker)
{
    // The tab does not own the picker; the QPointer turns null when the picker is destroyed, and
    // btnSelectElementsClick then skips the dialog.
    picker_ = picker;
}

void TXPSTab::btnSelectElementsClick()
{
    if (picker_) {
        picker_->Selection = elements_;
        const int result = picker_->exec();
        // Comes before the result is used: if it throws, elements_ and the text field stay as they
        // were.
        Quorvel::PendingStop::RethrowIfSet();
        // A cancelled dialog leaves the confirmed selection; the next opening
        // starts from it again.
        if (result == QDialog::Accepted) {
            // Submission reads the text field, while elements_ fills the picker at the next
            // opening, so the two must change together.
            elements_ = picker_->Selection;
            ui->edElementsXPS->setText(picker_->SelectionText());
        }
    }
    UpdateXPSButton();
}

// The methods of the checked experiments go on the form; their comments
// explain them on the tab.
void TXPSTab::clb_Experiments_XPSClickCheck()
{
    QStringList methods;
    QStringList comments;
    // With rows 0 and 2 checked, methods holds the Method of records 0 and 2, joined by a line
    // break. With no row checked both texts become empty, which also clears the info box.
    for (int row = 0; row < experimentRecords_.size(); ++row) {
        if (!experiments_->IsChecked(row))
            continue;
        methods << experimentRecords_.at(row).Method;
        comments << experimentRecords_.at(row).Comment;
    }
    addExperimentsText_ = methods.join(u'\n');
    ui->XPSExperimentInfo->setPlainText(comments.join(u'\n'));
    UpdateXPSButton();
}

void TXPSTab::UpdateXPSButton()
{
    // The elements entry is recognised by the caption of the select button. That caption must
    // match the entry in Missing exactly, or the field would lose its mark while the create button
    // stays disabled.
    const QStringList missing = Submission().Missing();
    // The name field, the lists and the radio groups mark themselves by the same rules.
    TInputMarks::MarkBackground(ui->edElementsXPS, missing.contains(ui->btnSelectElements->text()));
    ui->btnXPS->setEnabled(missing.isEmpty());
}

// The field colours itself by the name's length.
void TXPSTab::ed_SampleNameXPSChange()
{
    UpdateXPSButton();
}

void TXPSTab::ed_SampleNameXPSExit()
{
    // The result is not needed: when the check puts the prefix back, the changed text comes round
    // through Changed and updates the button.
    sampleName_->CheckPrefix();
}

// The lists apply their limits and colours themselves, the radio groups
// their colours.
void TXPSTab::clb_Tox_XPSClickCheck()
{
    UpdateXPSButton();
}

void TXPSTab::clb_Prop_XPSClickCheck()
{
    UpdateXPSButton();
}

void TXPSTab::clb_DataExports_XPSClickCheck()
{
    UpdateXPSButton();
}

void TXPSTab::rgStructureXPSClick()
{
    UpdateXPSButton();
}

void TXPSTab::rgConductiveXPSClick()
{
    UpdateXPSButton();
}

void TXPSTab::rgDataAnalysisClick()
{
    UpdateXPSButton();
}

// Read from the widgets at each call, so the completeness check, FormData and the issued form
// follow the same path. The exception is the experiments text, which clb_Experiments_XPSClickCheck
// keeps ready in addExperimentsText_.
TSubmission TXPSTab::Submission() const
{
    TSubmission submission(TFormKind::XPS);
    auto &xps = submission.XPS();
    xps.SampleName = ui->ed_SampleNameXPS->text();
    xps.NoSamples = ui->seNoSamples->value();
    xps.SampleReturn = ui->cbSampleReturnXPS->isChecked();
    xps.Structure = structure_->ItemIndex();
    xps.Conductive = conductive_->ItemIndex();
    xps.DataAnalysis = dataAnalysis_->ItemIndex();
    xps.Toxicity = toxicity_->SelectionText();
    xps.Properties = properties_->SelectionText();
    xps.Elements = ui->edElementsXPS->text();
    xps.AddExperiments = addExperimentsText_;
    xps.DataFormat = dataExports_->SelectionText();
    xps.Comment = ui->edXPSComment->text();
    return submission;
}

// An internal user's XPS form is counted whenever its preview closes and is
// never mailed; the issuing service does both.
void TXPSTab::btnXPSClick()
{
    // Without a service the click does nothing. The submission is built now, so the sample count,
    // the return box and the comment, whose changes do not call UpdateXPSButton, are current as
    // well.
    if (issuing_)
        issuing_->Issue(Submission());
}

} // namespace Quorvel::Forms
