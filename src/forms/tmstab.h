#pragma once

#include "tsubmission.h"
#include "tsampletab.h"

#include <QImage>
#include <functional>
#include <memory>

class QButtonGroup;
class QListWidget;
namespace Ui {
class TMSTab;
}

namespace Quorvel::Forms {

class TCheckList;
class TIsotopePatternView;
class TMSRequirements;
class TSampleNameField;
class TfrmGCPrep;
class TfrmPublicationRequest;
class TfrmStructInfo;

// The "Mass Spectrometry" tab page: the sample, its formula with the two
// monoisotopic masses or an approximate weight, its handling, the request
// panel with its follow-up dialogs, the reaction scheme, and the button that
// issues the MS form once everything required is given.
class TMSTab : public TSampleTab
{
    Q_OBJECT

public:
    explicit TMSTab(QWidget *parent = nullptr);
    ~TMSTab() override;

    void SetCatalogues(const Db::TCatalogueLists &lists) override;

    enum class SampleReturn { PracticalCourse, Internal, External };
    void ApplySampleReturnRule(SampleReturn rule);

    // The main window's logon check (surname or "PRAKTIKUM", NameID); true
    // when the user is valid. The practical-course box runs it.
    // Switches the session into or out of the practical course.
    using PracticalCourseSwitch = std::function<void(bool on)>;
    void SetPracticalCourseSwitch(PracticalCourseSwitch hook) { switchCourse_ = std::move(hook); }
    // The follow-up dialogs of the request and separation lists.
    void SetRequestDialogs(TfrmPublicationRequest *publication, TfrmStructInfo *structInfo, TfrmGCPrep *gcPrep);
    // The department's sample-preparation web page for the instructions link.
    void SetPreparationPage(const QString &url);
    // Wide: the request and the reaction scheme side by side below the
    // sample data, else one below the other.
    void SetWide(bool wide);

    // The tab's input as a submission, and its form-data record.
    Quorvel::Issuing::TSubmission Submission() const;
    Quorvel::Issuing::TFormData FormData() const { return Submission().Record(); }
    bool FormulaValid() const { return formulaValid_; }
    const QImage &Scheme() const { return scheme_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectHandlers();
    void setInitialMarks();

    // Sample data
    void UpdateMSButton();
    void showMissing(const QStringList &missing);
    void ed_SampleNameMSChange();
    void ed_SampleNameMSExit();
    void clb_ToxClickCheck();
    void clb_PropClickCheck();
    void clb_DissolvedinClickCheck();
    void cbPracticalCourse_MSClick();
    void edFormulaExit();
    void cbUnknownFormulaClick();
    void clearFormulaResult();
    void cb_PurificationChange();
    void cb_MeltBoilChange();
    void rgMeOHClick();
    void clb_SolventClickCheck();
    void cb_DissolvedClick();
    void ve_ConcChange();

    // Reaction scheme and form
    void btn_InsertFromClipboardClick();
    void btn_ClearSchemeClick();
    void showScheme();
    void btnMSClick();

    int methanolSolventRow() const;
    double concentration() const;
    TCheckList *limitedList(QListWidget *list, Quorvel::Issuing::TSelectionList rule, bool required = true);

    std::unique_ptr<Ui::TMSTab> ui;
    TIsotopePatternView *pattern_ = nullptr;
    TCheckList *tox_ = nullptr;
    TCheckList *prop_ = nullptr;
    TCheckList *solvents_ = nullptr;
    TCheckList *dissolvedIn_ = nullptr;
    QButtonGroup *meoh_ = nullptr;
    TMSRequirements *requirements_ = nullptr;

    // What the last evaluation of the formula field left.
    QString formulaText_;
    bool formulaValid_ = false;

    QImage scheme_;

    PracticalCourseSwitch switchCourse_;
};

} // namespace Quorvel::Forms
