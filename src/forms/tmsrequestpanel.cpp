/*
 * Turns checked catalogue rows into the texts and flags that the request form needs. SetCatalogues
 * has to come first, since rows are indexes into its lists. The request keeps state between calls:
 * RequestChecked takes the ticks, and for rows with a follow-up question PublicationClassChosen or
 * StructuralInformationGiven supplies the text later. Methods and separations keep no such state
 * and are worked out from the rows at each call.
 */
#include "tmsrequestpanel.h"

#include "tsubmission.h"

namespace Quorvel::Forms {

using Db::TMSSolvent;

namespace {

// These positions tie the behaviour to the catalogue order, so moving one of the first three
// requests changes which row asks which question.
constexpr int PublicationRow = 0;
constexpr int NominalMassRow = 1;
constexpr int StructuralInformationRow = 2;

} // namespace

void TMSRequestPanel::SetCatalogues(const QList<Db::TMSRequest> &requests,
                                    const QList<Db::TMSMethod> &methods,
                                    const QList<Db::TMSSeparation> &separations)
{
    requests_ = requests;
    methods_ = methods;
    separations_ = separations;
}

QStringList TMSRequestPanel::RequestCaptions() const
{
    QStringList captions;
    for (const auto &request : requests_)
        captions << request.Request;
    return captions;
}

QStringList TMSRequestPanel::MethodCaptions() const
{
    QStringList captions;
    for (const auto &method : methods_)
        captions << method.Short + QStringLiteral(" (") + method.Method + u')';
    return captions;
}

QStringList TMSRequestPanel::SeparationCaptions() const
{
    QStringList captions;
    for (const auto &separation : separations_)
        captions << separation.Separation;
    return captions;
}

// The full name comes first and the short form in brackets, the reverse of MethodCaptions, as in
// "Methanol (MeOH)".
QStringList TMSRequestPanel::SolventCaptions(const QList<TMSSolvent> &solvents)
{
    QStringList captions;
    for (const auto &solvent : solvents)
        captions << solvent.Solvent + QStringLiteral(" (") + solvent.Short + u')';
    return captions;
}

// The result runs parallel to the given list, so one index fits both: Applicable 0 gives true, 1
// gives false.
QList<bool> TMSRequestPanel::UnusableSolvents(const QList<TMSSolvent> &solvents)
{
    QList<bool> unusable;
    for (const auto &solvent : solvents)
        unusable << (solvent.Applicable < 1);
    return unusable;
}

QString TMSRequestPanel::NominalMassText()
{
    return QStringLiteral("Mass (± 0.2 Da)");
}

QString TMSRequestPanel::AccurateMassText()
{
    return QStringLiteral("Accurate Mass (± 0.005 Da)");
}

QString TMSRequestPanel::AccurateMassCommentText()
{
    return Quorvel::Issuing::TSubmission::CommentedRequestText();
}

QString TMSRequestPanel::DefaultSeparationLabel()
{
    return QStringLiteral("Separation Parameters");
}

void TMSRequestPanel::RequestChecked(const QList<int> &rows, bool commentEmpty)
{
    requestChosen_ = !rows.isEmpty();
    // Rows 0 and 2 leave requestText_ alone because their text comes from the follow-up dialogs.
    // This method also runs again at each edit of the comment, and resetting the text here would
    // lose an answer already given.
    for (int row : rows) {
        if (row == NominalMassRow) {
            requestText_ = NominalMassText();
            commentRequired_ = false;
        } else if (row > StructuralInformationRow && row < requests_.size()) {
            // Requests without a follow-up question are printed as they are named.
            requestText_ = requests_.at(row).Request;
        }
    }
    // With nothing ticked, the text and the comment duty of the earlier request must go, or the
    // getters would still hand them out.
    if (!requestChosen_) {
        requestText_.clear();
        commentRequired_ = false;
    }
    deriveComplete(commentEmpty);
}

QString TMSRequestPanel::RequestInfo(const QList<int> &rows) const
{
    QStringList lines;
    for (int row : rows)
        if (row >= 0 && row < requests_.size())
            lines << requests_.at(row).ReqComment;
    return lines.join(u'\n');
}

TMSRequestPanel::TFollowUp TMSRequestPanel::FollowUp(int row) const
{
    switch (row) {
    case PublicationRow: return TFollowUp::Publication;
    case StructuralInformationRow: return TFollowUp::StructuralInformation;
    default: return TFollowUp::None;
    }
}

// Only choice 2 makes a comment compulsory. Completeness is derived again afterwards because that
// duty may have changed; a number outside 0 to 2, such as -1 for no selection, leaves the state
// untouched.
void TMSRequestPanel::PublicationClassChosen(int choice, bool commentEmpty)
{
    switch (choice) {
    case 0:
        requestText_ = NominalMassText();
        commentRequired_ = false;
        break;
    case 1:
        requestText_ = AccurateMassText();
        commentRequired_ = false;
        break;
    case 2:
        requestText_ = AccurateMassCommentText();
        commentRequired_ = true;
        break;
    default:
        return;
    }
    deriveComplete(commentEmpty);
}

void TMSRequestPanel::StructuralInformationGiven(const QString &mz)
{
    // Surrounding blanks are dropped, so " 301.2 " becomes "Fragmentation of m/z 301.2". Only the
    // text changes here, not the flags that completeness is derived from.
    requestText_ = QStringLiteral("Fragmentation of m/z ") + mz.trimmed();
}

void TMSRequestPanel::deriveComplete(bool commentEmpty)
{
    requestComplete_ = Quorvel::Issuing::TSubmission::RequestComplete(requestChosen_, commentRequired_, commentEmpty);
}

// Gives one short name per line, in the order of the rows; rows outside the catalogue are skipped.
QString TMSRequestPanel::MethodsText(const QList<int> &rows) const
{
    QStringList shorts;
    for (int row : rows)
        if (row >= 0 && row < methods_.size())
            shorts << methods_.at(row).Short;
    return shorts.join(u'\n');
}

QString TMSRequestPanel::MethodInfo(const QList<int> &rows) const
{
    QStringList lines;
    for (int row : rows)
        if (row >= 0 && row < methods_.size())
            lines << methods_.at(row).Short + QStringLiteral(": ") + methods_.at(row).Comment;
    return lines.join(u'\n');
}

TMSRequestPanel::TSeparationChoice TMSRequestPanel::Separation(const QList<int> &rows) const
{
    TSeparationChoice choice;
    choice.Label = DefaultSeparationLabel();
    // Exactly one valid row makes a choice. No row, several rows or one outside the catalogue
    // return Chosen false, empty texts and the default label.
    if (rows.size() != 1 || rows.first() < 0 || rows.first() >= separations_.size())
        return choice;
    const Db::TMSSeparation &separation = separations_.at(rows.first());
    choice.Chosen = true;
    choice.Text = separation.Separation;
    choice.Info = separation.Comment;
    choice.Hint = separation.Hint;
    // A catalogue entry without a label keeps the field's own one.
    if (!separation.Label.isEmpty())
        choice.Label = separation.Label;
    return choice;
}

} // namespace Quorvel::Forms
