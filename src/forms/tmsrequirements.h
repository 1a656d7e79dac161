#pragma once

#include "tmsrequestpanel.h"

#include <QObject>
#include <QPointer>

class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QWidget;
namespace Quorvel::Issuing {
class TSubmission;
}

namespace Quorvel::Forms {

class TCheckList;
class TfrmGCPrep;
class TfrmPublicationRequest;
class TfrmStructInfo;

// The "Analytical Requirements" group of the MS tab: the request with its
// follow-up dialogs, the ionisation methods, the separation with its
// parameters and the comment. It writes what is chosen into the tab's
// submission and says when something changed.
class TMSRequirements : public QObject
{
    Q_OBJECT

public:
    struct TControls {
        QListWidget *Request;
        QPlainTextEdit *ReqInfo;
        QLineEdit *Comment;
        QListWidget *Methods;
        QPlainTextEdit *MethodInfo;
        QListWidget *Separation;
        QPlainTextEdit *SeparationInfo;
        QLabel *ChroParamsLabel;
        QLineEdit *ChroParams;
    };

    // The dialogs are centred on `page`'s window.
    TMSRequirements(const TControls &controls, QWidget *page);

    void SetCatalogues(const QList<Db::TMSRequest> &requests, const QList<Db::TMSMethod> &methods,
                       const QList<Db::TMSSeparation> &separations);
    void SetDialogs(TfrmPublicationRequest *publication, TfrmStructInfo *structInfo, TfrmGCPrep *gcPrep);
    void WriteInto(Quorvel::Issuing::TSubmission &submission) const;

    void clb_RequestClickCheck();
    void clb_RequestExit();
    void le_CommentChange();
    void clb_MSMethodClickCheck();
    void clb_SeparationClickCheck();
    void clb_SeparationExit();
    void ed_ChroParamsChange();

signals:
    // After every change that may change what the submission lacks.
    void Changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void askPublicationClass();
    void askStructuralInformation();
    void SetCommentRequired(bool required);
    bool commentEmpty() const;
    int execCentred(QDialog *dialog);

    TControls c_;
    QWidget *page_;
    TCheckList *requests_;
    TCheckList *methods_;
    TCheckList *separations_;
    TMSRequestPanel panel_;
    QPointer<TfrmPublicationRequest> publicationDialog_;
    QPointer<TfrmStructInfo> structInfoDialog_;
    QPointer<TfrmGCPrep> gcPrepDialog_;
};

} // namespace Quorvel::Forms
