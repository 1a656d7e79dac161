/*
 * Decides who is logged on and keeps the shared user context in step with that decision. Dialog
 * attempts, the remembered logon and the practical-course switch all end in CheckUser, which loads
 * a record into the context, notes its contact data as the originals, and then rejects it or has
 * its gaps filled. A database has to be set before the first check, and a contact question before
 * a record without e-mail or phone is checked.
 */
#include "tlogonsession.h"

#include "iquorveldatabase.h"
#include "messages.h"
#include "tlocalsettings.h"
#include "tusercontext.h"

#include <stdexcept>

namespace Quorvel::Logon {

using Quorvel::MessageKind;
using Quorvel::Messages;

namespace {
const QString PracticalCourseName = QStringLiteral("PRAKTIKUM");
const QString PracticalCourseGroup = QStringLiteral("PRA");
}

TLogonSession::TLogonSession(TUserContext &context, QObject *parent) : QObject(parent), context_(context) {}

bool TLogonSession::CheckUser(const QString &name, const QString &nameID)
{
    if (!database_)
        throw std::runtime_error("No database module is available.");
    auto &user = context_.CurrentUser;
    context_.ContactDataChanged = false;
    if (name.toUpper() == PracticalCourseName) {
        // SwitchPracticalCourse passes the current user's own NameID by reference, and this
        // assignment overwrites it, so nameID must not be read afterwards.
        user = database_->FindSupervisor(nameID);
        user.Group = PracticalCourseGroup;
        user.GroupLong = QStringLiteral("Praktikum");
    } else {
        user = database_->FindMember(nameID, name);
    }
    // Taken before completeContactData fills any gaps, so the originals stay as the database gave
    // them, empty values included.
    originalEMail_ = user.EMail;
    originalPhone_ = user.Phone;
    bool valid = false;
    // The message depends on the count before this check: with a limit of 3, a failure in check
    // one or two is announced and one in the third is silent. Remembered logons and course
    // switches count as well.
    if (user.ID <= 0) {
        // The last of the allowed checks ends the logon without a word.
        if (checkUserCalls_ + 1 < MaxLogonAttempts)
            Messages::Show(QStringLiteral("Logon Error"), QStringLiteral("Logon incorrect! Please try again!"), MessageKind::Error);
        emit UserCleared();
    } else if (!user.ExitDate.isEmpty()) {
        Messages::Show(QStringLiteral("Logon Error"), QStringLiteral("Logon expired! Please contact the OC department!"),
                       MessageKind::Error);
    } else {
        completeContactData();
        emit UserShown();
        valid = true;
    }
    ++checkUserCalls_;
    return valid;
}

// Only the missing values are taken, and the logon goes on only with both.
void TLogonSession::completeContactData()
{
    auto &user = context_.CurrentUser;
    // Repeats until both are present, so an empty answer brings the question back. With a stored
    // phone and no e-mail, only the entered e-mail is used and a changed phone is ignored.
    while (user.EMail.isEmpty() || user.Phone.isEmpty()) {
        if (!askContact_)
            throw std::runtime_error("The contact data dialog is missing.");
        const TContactData entered = askContact_({user.EMail, user.Phone}, AskSupervisor());
        if (user.EMail.isEmpty() && !entered.EMail.isEmpty()) {
            user.EMail = entered.EMail;
            context_.ContactDataChanged = true;
        }
        if (user.Phone.isEmpty() && !entered.Phone.isEmpty()) {
            user.Phone = entered.Phone;
            context_.ContactDataChanged = true;
        }
    }
}

TLogonSession::TAttempt TLogonSession::LogonAttempt(const QString &name, const QString &nameID)
{
    const bool valid = CheckUser(name, nameID);
    ++logonAttempts_;
    if (valid)
        return TAttempt::Accepted;
    // This attempt is already counted, so the third failure in a dialog compares 3 >= 3 and gives
    // up.
    return logonAttempts_ >= MaxLogonAttempts ? TAttempt::GiveUp : TAttempt::TryAgain;
}

void TLogonSession::SetPracticalCourseMode(bool on)
{
    context_.PracticalCourseMode = on;
}

void TLogonSession::SwitchPracticalCourse(bool on)
{
    SetPracticalCourseMode(on);
    if (on) {
        // Saved before CheckUser replaces the record: switching off needs this surname and NameID
        // to check the same person in again.
        userBeforeCourse_ = context_.CurrentUser;
        CheckUser(PracticalCourseName, context_.CurrentUser.NameID);
    } else {
        CheckUser(userBeforeCourse_.Surname, userBeforeCourse_.NameID);
    }
}

bool TLogonSession::CheckRememberedUser(const Quorvel::TLocalSettings &settings)
{
    return CheckUser(settings.RememberedUserName(), settings.RememberedUserID());
}

void TLogonSession::RememberLogon(Quorvel::TLocalSettings &settings, const QString &surname, const QString &nameID,
                                  bool practicalCourse)
{
    settings.RememberUserAs(practicalCourse ? PracticalCourseName : surname, nameID);
}

bool TLogonSession::AskSupervisor() const
{
    return context_.CurrentUser.Group == PracticalCourseGroup;
}

// The context must already hold the values from the user file, as the originals are copied from
// there.
void TLogonSession::ExternalUserRead()
{
    originalEMail_ = context_.CurrentUser.EMail;
    originalPhone_ = context_.CurrentUser.Phone;
    context_.ContactDataChanged = false;
}

void TLogonSession::ApplyEditedContactData(bool changed, const TContactData &entered)
{
    context_.ContactDataChanged = changed;
    if (!changed)
        return;
    context_.CurrentUser.EMail = entered.EMail;
    context_.CurrentUser.Phone = entered.Phone;
}

} // namespace Quorvel::Logon
