#pragma once

#include "tsubmission.h"
#include "tsampletab.h"

#include <memory>

namespace Ui {
class TCHNTab;
}

namespace Quorvel::Forms {

class TCheckList;
class TSampleNameField;

// The "CHN Elemental Analysis" tab page: sample name, toxicity and property
// classes, the empirical formula with the expected C, H and N percentages,
// and the wishes for the department.
class TCHNTab : public TSampleTab
{
    Q_OBJECT

public:
    explicit TCHNTab(QWidget *parent = nullptr);
    ~TCHNTab() override;

    void SetCatalogues(const Db::TCatalogueLists &lists) override;

    // The tab's input as a submission, and the request as the form carries it.
    Quorvel::Issuing::TSubmission Submission() const;
    Quorvel::Issuing::TFormData FormData() const { return Submission().Record(); }
    bool FormulaValid() const { return formulaValid_; }
    const QString &DepartmentPhone() const { return departmentPhone_; }
    const QString &DepartmentEMail() const { return departmentEMail_; }

    static QString ProblematicElementsCaption();
    static QString ProblematicElementsText(const QString &phone, const QString &eMail);

    void edFormula_CHNChange();
    void edFormula_CHNExit();
    void LoadCHNContacts();
    void UpdateCHNButton();
    void ed_SampleNameCHNChange();
    void ed_SampleNameCHNExit();
    void clb_Tox_CHNClickCheck();
    void clb_Prop_CHNClickCheck();
    void btnCHNClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPercentages(const QString &c, const QString &h, const QString &n);

    std::unique_ptr<Ui::TCHNTab> ui;
    TCheckList *toxicity_ = nullptr;
    TCheckList *properties_ = nullptr;
    bool formulaValid_ = false;
    // The normalised text of this tab's formula; the shared formula text
    // may have been replaced by the MS tab since.
    QString formulaText_;
    QString departmentPhone_;
    QString departmentEMail_;
};

} // namespace Quorvel::Forms
