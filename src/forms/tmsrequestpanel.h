#pragma once

#include "tmsmethod.h"
#include "tmsrequest.h"
#include "tmsseparation.h"
#include "tmssolvent.h"

#include <QList>
#include <QStringList>

namespace Quorvel::Forms {

// The rules of the MS tab's request panel without windows: the captions of
// its lists, the texts the MS form prints, and whether the chosen request is
// complete. Rows are positions in the catalogue order: the first request
// asks for the publication classification, the second is the nominal mass,
// the third the structural information; the first separation is GC.
class TMSRequestPanel
{
public:
    enum class TFollowUp { None, Publication, StructuralInformation };

    void SetCatalogues(const QList<Db::TMSRequest> &requests, const QList<Db::TMSMethod> &methods,
                       const QList<Db::TMSSeparation> &separations);

    QStringList RequestCaptions() const;
    QStringList MethodCaptions() const;
    QStringList SeparationCaptions() const;
    static QStringList SolventCaptions(const QList<Db::TMSSolvent> &solvents);
    // Solvents the department cannot use (APPLICABLE below 1).
    static QList<bool> UnusableSolvents(const QList<Db::TMSSolvent> &solvents);

    // The request list after its limit rule: the checked rows, none or one.
    void RequestChecked(const QList<int> &rows, bool commentEmpty);
    QString RequestInfo(const QList<int> &rows) const;
    TFollowUp FollowUp(int row) const;
    // The answers of the follow-up dialogs.
    void PublicationClassChosen(int choice, bool commentEmpty);
    void StructuralInformationGiven(const QString &mz);

    const QString &RequestText() const { return requestText_; }
    bool RequestChosen() const { return requestChosen_; }
    bool RequestComplete() const { return requestComplete_; }
    bool CommentRequired() const { return commentRequired_; }

    QString MethodsText(const QList<int> &rows) const;
    QString MethodInfo(const QList<int> &rows) const;

    struct TSeparationChoice {
        bool Chosen = false;
        QString Text;  // printed as "Chromatography"
        QString Info;  // for "Separation Info"
        QString Hint;  // of the parameter field
        QString Label; // of the parameter field
    };
    TSeparationChoice Separation(const QList<int> &rows) const;
    static bool IsGasChromatography(int row) { return row == 0; }
    static QString DefaultSeparationLabel();

    static QString NominalMassText();        // "Mass (± 0.2 Da)"
    static QString AccurateMassText();       // "Accurate Mass (± 0.005 Da)"
    static QString AccurateMassCommentText(); // the same with "\n * See Comment *"

private:
    void deriveComplete(bool commentEmpty);

    QList<Db::TMSRequest> requests_;
    QList<Db::TMSMethod> methods_;
    QList<Db::TMSSeparation> separations_;
    QString requestText_;
    bool requestChosen_ = false;
    bool requestComplete_ = false;
    bool commentRequired_ = false;
};

} // namespace Quorvel::Forms
