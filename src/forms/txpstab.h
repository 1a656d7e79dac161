#pragma once

#include "tsubmission.h"
#include "tsampletab.h"
#include "txpsaddexperiment.h"

#include <QPointer>
#include <QStringList>
#include <memory>

namespace Ui {
class TXPSTab;
}

namespace Quorvel::Forms {

class TCheckList;
class TRadioGroup;
class TSampleNameField;
class TfrmElementSelection;

// The "XPS Analysis" tab page: a series of up to six samples with their
// structure, conductivity, elements of interest, additional experiments,
// data format and depth of analysis.
class TXPSTab : public TSampleTab
{
    Q_OBJECT

public:
    explicit TXPSTab(QWidget *parent = nullptr);
    ~TXPSTab() override;

    void SetCatalogues(const Db::TCatalogueLists &lists) override;
    // The element picker that "Select Elements" opens.
    void SetElementSelection(TfrmElementSelection *picker);

    // The tab's input as a submission, and the request as the form carries it.
    Quorvel::Issuing::TSubmission Submission() const;
    Quorvel::Issuing::TFormData FormData() const { return Submission().Record(); }
    // The last confirmed element selection.
    const QStringList &Elements() const { return elements_; }
    const QString &AddExperimentsText() const { return addExperimentsText_; }

    static QString DataFormatLimitText();
    static QString ExperimentLimitText();

    void btnSelectElementsClick();
    void clb_Experiments_XPSClickCheck();
    void UpdateXPSButton();
    void ed_SampleNameXPSChange();
    void ed_SampleNameXPSExit();
    void clb_Tox_XPSClickCheck();
    void clb_Prop_XPSClickCheck();
    void clb_DataExports_XPSClickCheck();
    void rgStructureXPSClick();
    void rgConductiveXPSClick();
    void rgDataAnalysisClick();
    void btnXPSClick();

private:
    std::unique_ptr<Ui::TXPSTab> ui;
    TCheckList *toxicity_ = nullptr;
    TCheckList *properties_ = nullptr;
    TCheckList *dataExports_ = nullptr;
    TCheckList *experiments_ = nullptr;
    TRadioGroup *structure_ = nullptr;
    TRadioGroup *conductive_ = nullptr;
    TRadioGroup *dataAnalysis_ = nullptr;
    QPointer<TfrmElementSelection> picker_;
    QStringList elements_;
    // Item i of the experiments list belongs to record i.
    QList<Db::TXPSAddExperiment> experimentRecords_;
    QString addExperimentsText_;
};

} // namespace Quorvel::Forms
