/*
 * Connects the request, method and separation lists and two text fields of a page to the rules in
 * TMSRequestPanel. A change of ticks reaches a ClickCheck handler, which passes the checked rows
 * to the panel and shows the answer in the info fields. Leaving the request or separation list
 * arrives through eventFilter and may open a dialog, whose answer goes back to the panel.
 * Catalogues have to be set before rows mean anything, while a dialog that is null is skipped.
 * WriteInto copies the current state into a submission.
 */
#include "tmsrequirements.h"

#include "pendingstop.h"
#include "tchecklist.h"
#include "tfieldexit.h"
#include "tfrmgcprep.h"
#include "tfrmpublicationrequest.h"
#include "tfrmstructinfo.h"
#include "tinputmarks.h"
#include "tsubmission.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace Quorvel::Forms {

using Quorvel::Issuing::TSelectionList;
using Quorvel::Issuing::TSubmission;

namespace {

TCheckList *limitedList(QListWidget *list, TSelectionList rule, bool required)
{
    const auto limit = TSubmission::Limit(rule);
    return new TCheckList(list, limit.Limit, limit.Text, required);
}

} // namespace

TMSRequirements::TMSRequirements(const TControls &controls, QWidget *page)
    : QObject(page), c_(controls), page_(page)
{
    requests_ = limitedList(c_.Request, TSelectionList::Request, true);
    methods_ = limitedList(c_.Methods, TSelectionList::Methods, false);
    separations_ = limitedList(c_.Separation, TSelectionList::Separation, false);
    c_.Comment->setToolTip(QStringLiteral("Hints and infos for the MS operator can be given here.\r\nIf you have "
                                          "special wishes they should be discussed prior to sample delivery!"));
    // textChanged reports later edits only, so the mark for the initial state is set by hand.
    TInputMarks::MarkBackground(c_.ChroParams, true);
    connect(requests_, &TCheckList::Changed, this, &TMSRequirements::clb_RequestClickCheck);
    connect(methods_, &TCheckList::Changed, this, &TMSRequirements::clb_MSMethodClickCheck);
    connect(separations_, &TCheckList::Changed, this, &TMSRequirements::clb_SeparationClickCheck);
    connect(c_.ChroParams, &QLineEdit::textChanged, this, &TMSRequirements::ed_ChroParamsChange);
    connect(c_.Comment, &QLineEdit::textChanged, this, &TMSRequirements::le_CommentChange);
    c_.Request->installEventFilter(this);
    c_.Separation->installEventFilter(this);
}

void TMSRequirements::SetCatalogues(const QList<Db::TMSRequest> &requests,
                                    const QList<Db::TMSMethod> &methods,
                                    const QList<Db::TMSSeparation> &separations)
{
    // The panel gets the catalogues first because the captions are built from its lists; list rows
    // and panel rows then have the same numbers.
    panel_.SetCatalogues(requests, methods, separations);
    requests_->SetItems(panel_.RequestCaptions());
    methods_->SetItems(panel_.MethodCaptions());
    separations_->SetItems(panel_.SeparationCaptions());
}

void TMSRequirements::SetDialogs(TfrmPublicationRequest *publication, TfrmStructInfo *structInfo, TfrmGCPrep *gcPrep)
{
    publicationDialog_ = publication;
    structInfoDialog_ = structInfo;
    gcPrepDialog_ = gcPrep;
}

void TMSRequirements::WriteInto(TSubmission &submission) const
{
    submission.RequestChosen = panel_.RequestChosen();
    submission.CommentRequired = panel_.CommentRequired();
    Quorvel::Issuing::TMSSample &ms = submission.MS();
    // The request text is taken from the panel's stored state, as it may hold a dialog's answer,
    // while methods and separation are derived from the ticks at this moment.
    ms.Request = panel_.RequestText();
    ms.Methods = panel_.MethodsText(methods_->CheckedRows());
    ms.Separation = panel_.Separation(separations_->CheckedRows()).Text;
    ms.ChroParams = c_.ChroParams->text();
    ms.Comment = c_.Comment->text();
}

bool TMSRequirements::eventFilter(QObject *watched, QEvent *event)
{
    if (TFieldExit::IsExit(event)) {
        if (watched == c_.Request)
            clb_RequestExit();
        else if (watched == c_.Separation)
            clb_SeparationExit();
    }
    // The event is not consumed, so the list still processes it itself.
    return QObject::eventFilter(watched, event);
}

bool TMSRequirements::commentEmpty() const
{
    return c_.Comment->text().isEmpty();
}

void TMSRequirements::SetCommentRequired(bool required)
{
    // The mark shows only while a required comment is missing, so the first character typed clears
    // it. Nothing is trimmed: a single blank already counts as a comment.
    TInputMarks::MarkBackground(c_.Comment, required && commentEmpty());
}

void TMSRequirements::clb_RequestClickCheck()
{
    const QList<int> rows = requests_->CheckedRows();
    // The panel has to take the rows before its comment duty is read below, because clearing the
    // ticks or choosing the nominal mass ends that duty.
    panel_.RequestChecked(rows, commentEmpty());
    c_.ReqInfo->setPlainText(panel_.RequestInfo(rows));
    SetCommentRequired(panel_.CommentRequired());
    emit Changed();
}

// The questions wait until the list is left, so switching between requests does not open a dialog
// at each tick.
void TMSRequirements::clb_RequestExit()
{
    for (int row : requests_->CheckedRows()) {
        switch (panel_.FollowUp(row)) {
        case TMSRequestPanel::TFollowUp::Publication:
            askPublicationClass();
            break;
        case TMSRequestPanel::TFollowUp::StructuralInformation:
            askStructuralInformation();
            break;
        case TMSRequestPanel::TFollowUp::None:
            break;
        }
    }
    emit Changed();
}

void TMSRequirements::askPublicationClass()
{
    if (!publicationDialog_)
        return;
    const int result = execCentred(publicationDialog_);
    // Accepting is not enough: without a selected classification the answer is treated like a
    // cancel. If PendingStop is set, the tick stays in place.
    if (result == QDialog::Accepted && publicationDialog_->ItemIndex() >= 0) {
        panel_.PublicationClassChosen(publicationDialog_->ItemIndex(), commentEmpty());
        SetCommentRequired(panel_.CommentRequired());
    } else if (!Quorvel::PendingStop::IsSet()) {
        // Escaped without a classification: the request is not made.
        requests_->UncheckAll();
    }
}

void TMSRequirements::askStructuralInformation()
{
    if (!structInfoDialog_)
        return;
    // The value needs no check here, since TfrmStructInfo enables its OK button only once the
    // field holds text.
    if (execCentred(structInfoDialog_) == QDialog::Accepted)
        panel_.StructuralInformationGiven(structInfoDialog_->MzText());
    else if (!Quorvel::PendingStop::IsSet())
        requests_->UncheckAll();
}

// Whether the comment is empty bears on the request's completeness, so the tick handling runs
// again with unchanged rows; the panel keeps a dialog's answer during this.
void TMSRequirements::le_CommentChange()
{
    SetCommentRequired(panel_.CommentRequired());
    clb_RequestClickCheck();
}

void TMSRequirements::clb_MSMethodClickCheck()
{
    c_.MethodInfo->setPlainText(panel_.MethodInfo(methods_->CheckedRows()));
}

void TMSRequirements::clb_SeparationClickCheck()
{
    const TMSRequestPanel::TSeparationChoice choice = panel_.Separation(separations_->CheckedRows());
    c_.SeparationInfo->setPlainText(choice.Info);
    // Without a choice the field is hidden below and keeps its last hint, whereas the label's hint
    // is cleared.
    if (choice.Chosen)
        c_.ChroParams->setToolTip(choice.Hint);
    c_.ChroParamsLabel->setToolTip(choice.Hint);
    c_.ChroParamsLabel->setText(choice.Label);
    c_.ChroParamsLabel->setVisible(choice.Chosen);
    c_.ChroParams->setVisible(choice.Chosen);
    // Called directly because the text itself has not changed and textChanged would not fire; it
    // renews the mark and emits Changed.
    ed_ChroParamsChange();
}

void TMSRequirements::clb_SeparationExit()
{
    // The dialog's result is not used, so closing it either way leaves the separation ticked.
    for (int row : separations_->CheckedRows())
        if (TMSRequestPanel::IsGasChromatography(row) && gcPrepDialog_)
            execCentred(gcPrepDialog_);
}

void TMSRequirements::ed_ChroParamsChange()
{
    TInputMarks::MarkBackground(c_.ChroParams, c_.ChroParams->text().isEmpty());
    emit Changed();
}

int TMSRequirements::execCentred(QDialog *dialog)
{
    // Centres on the whole top-level window, not on the tab page. With its centre at (960, 540), a
    // dialog of 400 by 300 moves to (760, 390).
    const QRect frame = page_->window()->frameGeometry();
    dialog->move(frame.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    return dialog->exec();
}

} // namespace Quorvel::Forms
