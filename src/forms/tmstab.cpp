/*
 * Gathers the input for the MS form, checks it as a whole after changes and hands it to the
 * issuing service. Handlers such as those of the lists and combo boxes end in UpdateMSButton,
 * which builds a fresh Submission, asks it what is missing, marks those inputs and enables the
 * button only when nothing is. The widgets themselves hold the values, except the formula text
 * with its validity and the scheme image, which are members kept by their own handlers. The
 * formula is evaluated when its field is left or its mode is switched, not at each key.
 */
#include "tmstab.h"

#include "messages.h"
#include "tcataloguelists.h"
#include "tchecklist.h"
#include "tfieldexit.h"
#include "tformissuingservice.h"
#include "tformula.h"
#include "tformulafield.h"
#include "tinputmarks.h"
#include "tisotopepattern.h"
#include "tisotopepatternview.h"
#include "tmsrequestpanel.h"
#include "tmsrequirements.h"
#include "tnumbervalidator.h"
#include "treactionscheme.h"
#include "tsamplenamefield.h"
#include "tsamplerules.h"
#include "tusercontext.h"
#include "ui_tmstab.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QSignalBlocker>

namespace Quorvel::Forms {

using Quorvel::MessageKind;
using Quorvel::Messages;
using Quorvel::Issuing::TFormKind;
using Quorvel::Issuing::TFormulaResult;
using Quorvel::Issuing::TSampleRules;
using Quorvel::Issuing::TSelectionList;
using Quorvel::Issuing::TSubmission;

namespace {

const QString ReturnHint = QStringLiteral("Check, if you need the sample to be returned. Otherwise it will be disposed "
                                          "after the measurement. (Not available for external users and practical courses.)");
// This caption and WeightLabel take turns on lblFormula. showMissing looks the current one up in
// the list from TSubmission::Missing(), so both must match the wording used there or the label is
// never marked.
const QString FormulaLabel = QStringLiteral("Empirical Formula");
const QString FormulaLabelHint = QStringLiteral("E.g. C12H22O11, interpretation is case sensitive!");
const QString WeightLabel = QStringLiteral("Approx. Molecular Weight");
const QString WeightLabelHint = QStringLiteral("Only if you don't know the Empirical Formula!");
const QString UnusableSolventText = QStringLiteral("High boiling solvents like DMF or DMSO are not feasible for MS!");
const QString MethanolCaption = QStringLiteral("Methanol");
// Id of the first button in meoh_. Choosing it ticks methanol in the solvent list; choosing id 1
// or 2 unticks it.
constexpr int MethanolStable = 0;
constexpr int FormulaCharactersSeen = 20;
const QString NoElementProblem = QStringLiteral("no element in the formula");

// A hidden widget normally gives its room back to the layout. Keeping the room stops the rest of
// the tab from jumping when a checkbox or combo box shows and hides its dependent fields.
void keepSpaceWhenHidden(std::initializer_list<QWidget *> widgets)
{
    for (QWidget *widget : widgets) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    }
}

} // namespace

// The order of the steps matters. The lists, the request group and the radio buttons must exist
// before setInitialMarks, because that calls Submission, which reads them all. The handlers are
// connected last, so that setting up the widgets does not run them.
TMSTab::TMSTab(QWidget *parent) : TSampleTab(parent), ui(std::make_unique<Ui::TMSTab>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TabSheet_MS"));

    // The lambda reads the context at the time of the call, so it follows a later change of user;
    // without a context the NameID is empty.
    sampleName_ = new TSampleNameField(ui->ed_SampleNameMS, TSampleRules::MaxLength(TFormKind::MS),
                                       [this] { return context_ ? context_->CurrentUser.NameID : QString(); });
    tox_ = limitedList(ui->clb_Tox, TSelectionList::Toxicity);
    prop_ = limitedList(ui->clb_Prop, TSelectionList::Properties);
    solvents_ = limitedList(ui->clb_Solvent, TSelectionList::Solvents);
    dissolvedIn_ = limitedList(ui->clb_Dissolvedin, TSelectionList::DissolvedIn);
    requirements_ = new TMSRequirements({ui->clb_Request, ui->ReqInfo, ui->le_Comment, ui->clb_MSMethod, ui->MethodInfo,
                                         ui->clb_Separation, ui->SeparationInfo, ui->lblChroParams, ui->ed_ChroParams},
                                        this);

    // The ids given here are what Submission stores as MeOH and what rgMeOHClick compares with
    // MethanolStable. With no button chosen checkedId returns -1.
    meoh_ = new QButtonGroup(this);
    meoh_->addButton(ui->rgMeOH_Item0, 0);
    meoh_->addButton(ui->rgMeOH_Item1, 1);
    meoh_->addButton(ui->rgMeOH_Item2, 2);

    ui->edFormula->setToolTip(QStringLiteral("enter empirical formula; parenthesis are allowed, i.e. '(C12H22O11)2'\n"
                                             "enter ^ and isotope no for special isotopes"));
    ui->lblFormula->setToolTip(FormulaLabelHint);
    ui->img_Preview->setToolTip(QStringLiteral("Paste your complete reaction scheme (e.g. from ChemSketch,\r\nIsisDraw, "
                                               "ChemDraw) with reactands, formulae, masses here."));
    // The arguments are decimals, minimum and maximum: whole numbers from -99 to 999 here, and up
    // to two decimals from 0 to 100 for ve_Conc. Each validator is a child of its edit, since
    // setValidator takes no ownership.
    ui->ve_MeltBoil->setValidator(new TNumberValidator(0, -99, 999, ui->ve_MeltBoil));
    ui->ve_Pressure->setValidator(new TNumberValidator(0, 0, 9999, ui->ve_Pressure));
    ui->ve_Conc->setValidator(new TNumberValidator(2, 0, 100, ui->ve_Conc));
    ui->cb_MeltBoil->setCurrentIndex(-1);
    // The isotope pattern of the formula beside the masses; the form does not show it.
    pattern_ = new TIsotopePatternView(this);
    // Row 0, column 4, spanning four rows and one column.
    ui->layoutIdentity->addWidget(pattern_, 0, 4, 4, 1);
    TFormulaField::ReserveWidth(ui->edFormula, FormulaCharactersSeen);
    // The sample name is seen whole beside it.
    TFormulaField::ReserveWidth(ui->ed_SampleNameMS, TSampleRules::MaxLength(TFormKind::MS));
    TFormulaField::PrepareProblemLabel(ui->lblFormulaProblem);
    // This needs pattern_ to be built already. A field that a handler shows and hides should be
    // listed here too, or the layout moves when it appears.
    keepSpaceWhenHidden({pattern_, ui->edMonoMassIUPAC, ui->edMonoMassLowest, ui->lblMonoMassIUPAC, ui->lblMonoMassLowest,
                         ui->ve_MeltBoil, ui->lbl_Temp, ui->ve_Pressure, ui->lbl_Pressure, ui->lbl_Dissolved,
                         ui->clb_Dissolvedin, ui->lbl_Conc, ui->ve_Conc, ui->lbl_mgML, ui->lblChroParams,
                         ui->ed_ChroParams});
    SetPreparationPage(QString());
    setInitialMarks();
    connectHandlers();
    for (QWidget *watched : {static_cast<QWidget *>(ui->edFormula), static_cast<QWidget *>(ui->img_Preview)})
        watched->installEventFilter(this);
}

TMSTab::~TMSTab() = default;

// Limit and warning text both come from the submission's rule, so a list cannot allow more than
// the form it fills.
TCheckList *TMSTab::limitedList(QListWidget *list, TSelectionList rule, bool required)
{
    const auto limit = TSubmission::Limit(rule);
    return new TCheckList(list, limit.Limit, limit.Text, required);
}

// Shows the marks of an untouched tab without waiting for a first change. The concentration is
// marked separately because showMissing leaves it to ve_ConcChange, which has not run yet.
void TMSTab::setInitialMarks()
{
    showMissing(Submission().Missing());
    TInputMarks::MarkBackground(ui->ve_Conc, true);
    // The masses are results, not input.
    for (QLineEdit *mass : {ui->edMonoMassIUPAC, ui->edMonoMassLowest}) {
        QPalette palette = mass->palette();
        // A factor of 106 makes the window colour slightly darker, which sets the results apart
        // from the input fields.
        palette.setColor(QPalette::Base, palette.color(QPalette::Window).darker(106));
        mass->setPalette(palette);
    }
}

void TMSTab::connectHandlers()
{
    connect(sampleName_, &TSampleNameField::Changed, this, &TMSTab::ed_SampleNameMSChange);
    connect(sampleName_, &TSampleNameField::Left, this, &TMSTab::ed_SampleNameMSExit);
    connect(tox_, &TCheckList::Changed, this, &TMSTab::clb_ToxClickCheck);
    connect(prop_, &TCheckList::Changed, this, &TMSTab::clb_PropClickCheck);
    connect(dissolvedIn_, &TCheckList::Changed, this, &TMSTab::clb_DissolvedinClickCheck);
    connect(solvents_, &TCheckList::Changed, this, &TMSTab::clb_SolventClickCheck);
    connect(requirements_, &TMSRequirements::Changed, this, &TMSTab::UpdateMSButton);
    connect(ui->cbPracticalCourse_MS, &QCheckBox::toggled, this, &TMSTab::cbPracticalCourse_MSClick);
    connect(ui->cbUnknownFormula, &QCheckBox::toggled, this, &TMSTab::cbUnknownFormulaClick);
    connect(ui->cb_Purification, &QComboBox::currentIndexChanged, this, &TMSTab::cb_PurificationChange);
    connect(ui->cb_MeltBoil, &QComboBox::currentIndexChanged, this, &TMSTab::cb_MeltBoilChange);
    // One choice toggles two buttons, the old one off and the new one on. Only the second is
    // passed on, so rgMeOHClick runs once and already sees the new checkedId.
    connect(meoh_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            rgMeOHClick();
    });
    connect(ui->cb_Dissolved, &QCheckBox::toggled, this, &TMSTab::cb_DissolvedClick);
    connect(ui->ve_Conc, &QLineEdit::textChanged, this, &TMSTab::ve_ConcChange);
    connect(ui->btn_InsertFromClipboard, &QPushButton::clicked, this, &TMSTab::btn_InsertFromClipboardClick);
    connect(ui->btn_ClearScheme, &QPushButton::clicked, this, &TMSTab::btn_ClearSchemeClick);
    connect(ui->btnMS, &QPushButton::clicked, this, &TMSTab::btnMSClick);
}

// Wide, the sample data span both columns of row 0, the request takes column 0 over rows 1 and 2,
// and the scheme and the button share column 1 beside it. Otherwise the four stand in column 0, in
// rows 0 to 3.
void TMSTab::SetWide(bool wide)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{ui->gb_Sample, ui->gb_analytical, ui->gb_Scheme, ui->btnMS})
        ui->layoutTab->removeWidget(widget);
    ui->layoutTab->addWidget(ui->gb_Sample, 0, 0, 1, wide ? 2 : 1);
    ui->layoutTab->addWidget(ui->gb_analytical, 1, 0, wide ? 2 : 1, 1);
    ui->layoutTab->addWidget(ui->gb_Scheme, wide ? 1 : 2, wide ? 1 : 0, Qt::AlignTop);
    ui->layoutTab->addWidget(ui->btnMS, wide ? 2 : 3, wide ? 1 : 0, Qt::AlignBottom);
    ui->layoutTab->setColumnStretch(0, 1);
    // The window measures its content right after the change: the layouts
    // above learn of it now, not on the next pass of the event loop.
    for (QWidget *widget = this; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        // Goes from the tab up to, but not including, the window, so that each parent works with
        // the size its child has just been given.
        if (widget->layout())
            widget->layout()->activate();
        widget->updateGeometry();
    }
}

// Refills the lists from the catalogues. Captions and refused rows are both derived from
// lists.MSSolvents, so entry n of one belongs to entry n of the other.
void TMSTab::SetCatalogues(const Db::TCatalogueLists &lists)
{
    tox_->SetItems(lists.Toxicity);
    prop_->SetItems(lists.Properties);
    const QStringList solventCaptions = TMSRequestPanel::SolventCaptions(lists.MSSolvents);
    const QList<bool> unusable = TMSRequestPanel::UnusableSolvents(lists.MSSolvents);
    for (TCheckList *list : {solvents_, dissolvedIn_}) {
        list->SetRefusedRows(unusable, UnusableSolventText);
        list->SetItems(solventCaptions);
    }
    {
        // Clearing the box and adding the first item both change the current index. With signals
        // blocked, these steps do not each trigger a check of the half-filled tab; the handler is
        // called once after the block.
        const QSignalBlocker blocker(ui->cb_Purification);
        ui->cb_Purification->clear();
        ui->cb_Purification->addItems(lists.Purification);
        // Filling an empty combo box selects its first item. Going back to -1 leaves the choice to
        // the user, and Submission then sets no purification.
        ui->cb_Purification->setCurrentIndex(-1);
    }
    cb_PurificationChange();
    requirements_->SetCatalogues(lists.MSRequests, lists.MSMethods, lists.MSSeparations);
}

void TMSTab::SetRequestDialogs(TfrmPublicationRequest *publication, TfrmStructInfo *structInfo, TfrmGCPrep *gcPrep)
{
    requirements_->SetDialogs(publication, structInfo, gcPrep);
}

// An empty url shows the caption as plain text instead of a link.
void TMSTab::SetPreparationPage(const QString &url)
{
    const QString caption =
        QStringLiteral("Instructions for Sample Preparation (depending on  ionization/separation method)");
    // Both values go into one arg call, which replaces them together. With two chained calls, a
    // %20 in the url would itself be taken for a place marker.
    ui->JvLabel1->setText(url.isEmpty() ? caption.toHtmlEscaped()
                                        : QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(),
                                                                                       caption.toHtmlEscaped()));
    ui->JvLabel1->setToolTip(url);
}

// Where no return is offered the box is unticked as well as hidden, because Submission reads its
// state without asking whether it is visible. The internal rule leaves the tick as it is.
void TMSTab::ApplySampleReturnRule(SampleReturn rule)
{
    // The practical-course switch looks members up in the institute database.
    ui->cbPracticalCourse_MS->setVisible(rule != SampleReturn::External);
    switch (rule) {
    case SampleReturn::PracticalCourse:
        ui->cbSampleReturn->setVisible(false);
        ui->cbSampleReturn->setChecked(false);
        ui->lblNoSampleReturn->setVisible(true);
        ui->lblNoSampleReturn->setToolTip(QStringLiteral("No sample return available for practical courses!"));
        break;
    case SampleReturn::Internal:
        ui->cbSampleReturn->setVisible(true);
        ui->lblNoSampleReturn->setVisible(false);
        break;
    case SampleReturn::External:
        ui->cbSampleReturn->setVisible(false);
        ui->cbSampleReturn->setChecked(false);
        ui->lblNoSampleReturn->setVisible(true);
        ui->lblNoSampleReturn->setToolTip(QStringLiteral("No sample return available for external users!"));
        break;
    }
}

// Acts on the two watched widgets and then passes the event on to the base class, so the field and
// the preview still handle it themselves.
bool TMSTab::eventFilter(QObject *watched, QEvent *event)
{
    if (TFieldExit::IsExit(event)) {
        if (watched == ui->edFormula)
            edFormulaExit();
    } else if (watched == ui->img_Preview && event->type() == QEvent::Resize) {
        // The picture is scaled to the label's room, so a new size needs a new pixmap.
        showScheme();
    }
    return TSampleTab::eventFilter(watched, event);
}

// ---- sample data ----

void TMSTab::UpdateMSButton()
{
    const QStringList missing = Submission().Missing();
    showMissing(missing);
    ui->btnMS->setEnabled(missing.isEmpty());
}

// The inputs marked by their labels' captions. The sample name field and the
// lists mark themselves by the same rules; the concentration, the separation
// parameters and the comment are marked by their handlers, also while hidden.
void TMSTab::showMissing(const QStringList &missing)
{
    TInputMarks::MarkText(ui->lblFormula, missing.contains(ui->lblFormula->text()));
    const bool purification = missing.contains(ui->lblPurification->text());
    TInputMarks::MarkBackground(ui->cb_Purification, purification);
    TInputMarks::MarkText(ui->lblPurification, purification);
    const bool meltBoil = missing.contains(ui->lblMeltBoil->text());
    TInputMarks::MarkBackground(ui->cb_MeltBoil, meltBoil);
    TInputMarks::MarkText(ui->lblMeltBoil, meltBoil);
    // The title carries an ampersand for its keyboard shortcut, which the names of the missing
    // inputs do not have. title() returns a copy, so the box keeps its shortcut.
    TInputMarks::MarkArea(ui->rgMeOH, missing.contains(ui->rgMeOH->title().remove(u'&')));
}

// The field colours itself by the name's length.
void TMSTab::ed_SampleNameMSChange()
{
    UpdateMSButton();
}

void TMSTab::ed_SampleNameMSExit()
{
    sampleName_->CheckPrefix();
}

// The lists apply their limits and colours themselves.
void TMSTab::clb_ToxClickCheck()
{
    UpdateMSButton();
}

void TMSTab::clb_PropClickCheck()
{
    UpdateMSButton();
}

void TMSTab::clb_DissolvedinClickCheck()
{
    UpdateMSButton();
}

// Switches the session first and then the return option. Without a context nothing happens;
// without a hook only the tab's own fields change. Leaving the course offers the return again, but
// unticked.
void TMSTab::cbPracticalCourse_MSClick()
{
    if (!context_)
        return;
    const bool on = ui->cbPracticalCourse_MS->isChecked();
    if (switchCourse_)
        switchCourse_(on);
    if (on) {
        ApplySampleReturnRule(SampleReturn::PracticalCourse);
    } else {
        ui->cbSampleReturn->setChecked(false);
        ui->cbSampleReturn->setVisible(true);
        ui->lblNoSampleReturn->setVisible(false);
        ui->lblNoSampleReturn->setToolTip(ReturnHint);
    }
    UpdateMSButton();
}

// Evaluates the field into formulaText_, formulaValid_, the masses and the isotope pattern. In
// formula mode only a valid formula is kept; in weight mode a text that is no formula is kept as
// typed. An empty field clears everything in both modes.
void TMSTab::edFormulaExit()
{
    MS::TFormula formula;
    // Starts as false, so a path has to set it to true expressly.
    formulaValid_ = false;
    const QString text = ui->edFormula->text();
    const TFormulaResult result = text.isEmpty() ? TFormulaResult() : TSubmission::MSFormula(formula, text);
    // An approximate weight is no formula and needs no reason. A text the
    // parser takes may still hold no atom ("C0").
    const bool weight = ui->cbUnknownFormula->isChecked();
    const QString problem = result.Valid ? QString() : formula.Problem.isEmpty() ? NoElementProblem : formula.Problem;
    TFormulaField::ShowProblem(ui->lblFormulaProblem, text.isEmpty() || weight ? QString() : problem);
    if (text.isEmpty()) {
        clearFormulaResult();
    } else if (weight) {
        if (result.Valid) {
            // A real formula after all: back to formula mode, which evaluates
            // the field once more.
            ui->cbUnknownFormula->setChecked(false);
        } else {
            formulaText_ = text;
            // In weight mode this means that the field holds a usable entry, not that it was
            // parsed.
            formulaValid_ = true;
        }
    } else if (result.Valid) {
        formulaText_ = result.Text;
        ui->edMonoMassLowest->setText(result.MassLowest);
        ui->edMonoMassIUPAC->setText(result.MassIUPAC);
        // Uses the atoms that MSFormula has put into formula, so it belongs only in the valid
        // branch.
        pattern_->SetPeaks(MS::TIsotopePattern::Calculate(formula), formula.Charge != 0);
        formulaValid_ = true;
    } else {
        clearFormulaResult();
    }
    // The context gets the same text as the submission, which is empty after a refused or deleted
    // formula.
    if (context_)
        context_->FormulaText = formulaText_;
    UpdateMSButton();
}

void TMSTab::clearFormulaResult()
{
    formulaText_.clear();
    ui->edMonoMassLowest->clear();
    ui->edMonoMassIUPAC->clear();
    pattern_->Clear();
    formulaValid_ = false;
}

// The same text means something else after the switch, so it is evaluated again. The caption has
// to be set before that, because the evaluation ends in showMissing, which looks up the caption
// then on the label.
void TMSTab::cbUnknownFormulaClick()
{
    const bool unknown = ui->cbUnknownFormula->isChecked();
    for (QWidget *mass : {static_cast<QWidget *>(ui->edMonoMassLowest), static_cast<QWidget *>(ui->edMonoMassIUPAC),
                          static_cast<QWidget *>(ui->lblMonoMassLowest), static_cast<QWidget *>(ui->lblMonoMassIUPAC),
                          static_cast<QWidget *>(pattern_)})
        mass->setVisible(!unknown);
    ui->lblFormula->setText(unknown ? WeightLabel : FormulaLabel);
    ui->lblFormula->setToolTip(unknown ? WeightLabelHint : FormulaLabelHint);
    edFormulaExit();
}

void TMSTab::cb_PurificationChange()
{
    UpdateMSButton();
}

// With choice 1 only the temperature appears, with 2 the pressure as well. At 0 or -1 both are
// hidden.
void TMSTab::cb_MeltBoilChange()
{
    const int choice = ui->cb_MeltBoil->currentIndex(); // don't know, melting point, boiling point
    ui->ve_MeltBoil->setVisible(choice == 1 || choice == 2);
    ui->lbl_Temp->setVisible(choice == 1 || choice == 2);
    ui->ve_Pressure->setVisible(choice == 2);
    ui->lbl_Pressure->setVisible(choice == 2);
    UpdateMSButton();
}

// Finds the first caption that contains the word, so additions around it do no harm, but the
// capital M is needed. Returns -1 when the catalogue has no such solvent or is not loaded yet.
int TMSTab::methanolSolventRow() const
{
    const QStringList captions = solvents_->Captions();
    for (int row = 0; row < captions.size(); ++row)
        if (captions.at(row).contains(MethanolCaption, Qt::CaseSensitive))
            return row;
    return -1;
}

// Radio buttons and solvent list keep each other in step. This method carries the choice into the
// list, and clb_SolventClickCheck carries a ticked methanol back. It ends there, because checking
// a button that is already checked sends no signal.
void TMSTab::rgMeOHClick()
{
    const int methanol = methanolSolventRow();
    if (methanol >= 0)
        solvents_->SetChecked(methanol, meoh_->checkedId() == MethanolStable);
    clb_SolventClickCheck();
}

void TMSTab::clb_SolventClickCheck()
{
    // Works in one direction only: ticking methanol chooses the stable button, while unticking it
    // leaves the radio choice alone.
    if (solvents_->SelectionText().contains(MethanolCaption, Qt::CaseSensitive))
        meoh_->button(MethanolStable)->setChecked(true);
    UpdateMSButton();
}

// The five widgets belong together. Hiding them does not clear them, so solvent and concentration
// are back when the box is ticked again.
void TMSTab::cb_DissolvedClick()
{
    const bool dissolved = ui->cb_Dissolved->isChecked();
    for (QWidget *widget : {static_cast<QWidget *>(ui->lbl_Dissolved), static_cast<QWidget *>(ui->clb_Dissolvedin),
                            static_cast<QWidget *>(ui->lbl_Conc), static_cast<QWidget *>(ui->ve_Conc),
                            static_cast<QWidget *>(ui->lbl_mgML)})
        widget->setVisible(dissolved);
    UpdateMSButton();
}

double TMSTab::concentration() const
{
    return TNumberValidator::Value(ui->ve_Conc->text());
}

// An empty field counts as 0, so it is marked just like a typed 0; any value above 0 removes the
// mark.
void TMSTab::ve_ConcChange()
{
    TInputMarks::MarkBackground(ui->ve_Conc, !(concentration() > 0));
    UpdateMSButton();
}

// ---- reaction scheme and form ----

void TMSTab::btn_InsertFromClipboardClick()
{
    // The old scheme goes first, so after a failed paste the tab holds no scheme rather than the
    // previous one.
    btn_ClearSchemeClick();
    const auto scheme = TReactionScheme::FromMimeData(QGuiApplication::clipboard()->mimeData());
    if (!scheme) {
        Messages::Show(QStringLiteral("Clipboard Error"), QStringLiteral("Desired format not found!"), MessageKind::Error);
        return;
    }
    scheme_ = *scheme;
    showScheme();
}

void TMSTab::btn_ClearSchemeClick()
{
    scheme_ = QImage();
    ui->img_Preview->clear();
}

// Scales from the stored image and not from the pixmap on show, so repeated resizing does not wear
// the picture down. The submission gets scheme_ in its full size.
void TMSTab::showScheme()
{
    if (scheme_.isNull())
        return;
    const QSize room = ui->img_Preview->contentsRect().size();
    ui->img_Preview->setPixmap(
        QPixmap::fromImage(scheme_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Takes a snapshot of the tab without changing it. It runs after nearly any input, so it should
// stay cheap.
TSubmission TMSTab::Submission() const
{
    TSubmission submission(TFormKind::MS);
    submission.FormulaValid = formulaValid_;
    requirements_->WriteInto(submission);
    Quorvel::Issuing::TMSSample &ms = submission.MS();
    ms.SampleName = ui->ed_SampleNameMS->text();
    ms.SampleReturn = ui->cbSampleReturn->isChecked();
    // Taken from the last evaluation and not from the field, so text still being typed is not in
    // it yet.
    ms.Formula = formulaText_;
    ms.UnknownFormula = ui->cbUnknownFormula->isChecked();
    ms.MonoMassIUPAC = ui->edMonoMassIUPAC->text();
    ms.MonoMassLowest = ui->edMonoMassLowest->text();
    ms.Toxicity = tox_->SelectionText();
    ms.Properties = prop_->SelectionText();
    if (ui->cb_Purification->currentIndex() >= 0)
        ms.Purification = ui->cb_Purification->currentText();
    if (ui->cb_MeltBoil->currentIndex() >= 0)
        ms.MeltBoil = ui->cb_MeltBoil->currentText();
    // Copied whether the field is visible or not, as are the pressure and the concentration.
    ms.MeltBoilValue = ui->ve_MeltBoil->text();
    ms.Pressure = ui->ve_Pressure->text();
    ms.Solvents = solvents_->SelectionText();
    ms.Dissolved = ui->cb_Dissolved->isChecked();
    ms.DissolvedIn = dissolvedIn_->SelectionText();
    ms.Concentration = ui->ve_Conc->text();
    ms.MeOH = meoh_->checkedId();
    ms.Scheme = scheme_;
    return submission;
}

void TMSTab::btnMSClick()
{
    // The tab keeps everything: the user may change one input and issue again.
    if (issuing_)
        issuing_->Issue(Submission());
}

} // namespace Quorvel::Forms
