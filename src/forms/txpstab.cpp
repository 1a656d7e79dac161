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

using Quorvel::Issuing::TFormData;
using Quorvel::Issuing::TFormKind;
using Quorvel::Issuing::TSampleRules;

namespace {

constexpr int SampleNameLength = 20;
constexpr int DataFormatLimit = 1;
constexpr int ExperimentLimit = 4;
constexpr int CommentLength = 190;

} // namespace

TXPSTab::TXPSTab(QWidget *parent) : TSampleTab(parent), ui(std::make_unique<Ui::TXPSTab>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TabSheet_XPS"));

    sampleName_ = new TSampleNameField(ui->ed_SampleNameXPS, SampleNameLength,
                                       [this] { return context_ ? context_->CurrentUser.NameID : QString(); });
    connect(sampleName_, &TSampleNameField::Changed, this, &TXPSTab::UpdateXPSButton);

    toxicity_ = new TCheckList(ui->clb_Tox_XPS, TSampleRules::ClassLimit, TSampleRules::ClassLimitText());
    properties_ = new TCheckList(ui->clb_Prop_XPS, TSampleRules::ClassLimit, TSampleRules::ClassLimitText());
    dataExports_ = new TCheckList(ui->clb_DataExports_XPS, DataFormatLimit, DataFormatLimitText());
    for (TCheckList *list : {toxicity_, properties_, dataExports_})
        connect(list, &TCheckList::Changed, this, &TXPSTab::UpdateXPSButton);
    experiments_ = new TCheckList(ui->clb_Experiments_XPS, ExperimentLimit, ExperimentLimitText(), false);
    connect(experiments_, &TCheckList::Changed, this, &TXPSTab::clb_Experiments_XPSClickCheck);

    structure_ = new TRadioGroup(ui->rgStructureXPS);
    conductive_ = new TRadioGroup(ui->rgConductiveXPS);
    dataAnalysis_ = new TRadioGroup(ui->rgDataAnalysis);
    for (TRadioGroup *group : {structure_, conductive_, dataAnalysis_})
        connect(group, &TRadioGroup::Clicked, this, &TXPSTab::UpdateXPSButton);

    TInputMarks::MarkBackground(ui->edElementsXPS, true);
    connect(ui->btnSelectElements, &QPushButton::clicked, this, &TXPSTab::btnSelectElementsClick);

    ui->edXPSComment->setMaxLength(CommentLength);
    ui->edXPSComment->setToolTip(QStringLiteral("Hints and infos for the XPS operator can be given here.\r\n If you "
                                                "have special wishes they should be discussed prior to sample delivery!"));
    connect(ui->btnXPS, &QPushButton::clicked, this, &TXPSTab::btnXPSClick);
}

TXPSTab::~TXPSTab() = default;

QString TXPSTab::DataFormatLimitText()
{
    return QStringLiteral("Only 1 selection allowed!");
}

QString TXPSTab::ExperimentLimitText()
{
    return QStringLiteral("In this case only 4 selections allowed!");
}

void TXPSTab::SetCatalogues(const Quorvel::TCatalogueLists &lists)
{
    toxicity_->SetItems(lists.Toxicity);
    properties_->SetItems(lists.PropertiesXPS);
    dataExports_->SetItems(lists.XPSExports);
    experimentRecords_ = lists.XPSAddExperiments;
    QStringList captions;
    for (const Quorvel::TXPSAddExperiment &experiment : std::as_const(experimentRecords_))
        captions << experiment.Short + QStringLiteral(" (") + experiment.Method + u')';
    experiments_->SetItems(captions);
}

void TXPSTab::SetElementSelection(TfrmElementSelection *picker)
{
    picker_ = picker;
}

void TXPSTab::btnSelectElementsClick()
{
    if (picker_) {
        picker_->Selection = elements_;
        const int result = picker_->exec();
        Quorvel::PendingStop::RethrowIfSet();
        // A cancelled dialog leaves the confirmed selection; the next opening
        // starts from it again.
        if (result == QDialog::Accepted) {
            elements_ = picker_->Selection;
            ui->edElementsXPS->setText(picker_->SelectionText());
        }
    }
    TInputMarks::MarkBackground(ui->edElementsXPS, ui->edElementsXPS->text().isEmpty());
    UpdateXPSButton();
}

// The methods of the checked experiments go on the form; their comments
// explain them on the tab.
void TXPSTab::clb_Experiments_XPSClickCheck()
{
    QStringList methods;
    QStringList comments;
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
    ui->btnXPS->setEnabled(!toxicity_->SelectionText().isEmpty() && !properties_->SelectionText().isEmpty()
                           && !dataExports_->SelectionText().isEmpty() && !ui->edElementsXPS->text().isEmpty()
                           && ui->ed_SampleNameXPS->text().size() > 4 && structure_->ItemIndex() >= 0
                           && conductive_->ItemIndex() >= 0 && dataAnalysis_->ItemIndex() >= 0);
}

TFormData TXPSTab::FormData() const
{
    TFormData data;
    data.Kind = TFormKind::XPS;
    auto &xps = data.XPS;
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
    return data;
}

// An internal user's XPS form is counted whenever its preview closes and is
// never mailed; the issuing service does both.
void TXPSTab::btnXPSClick()
{
    if (issuing_)
        issuing_->Issue(FormData());
}
