#pragma once

#include "tuser.h"

#include <QObject>
#include <QString>
#include <functional>

namespace Quorvel::Db {
class IQuorvelDatabase;
}
namespace Quorvel {
class TLocalSettings;
}

namespace Quorvel::Logon {

struct TUserContext;

// The logon rules of a run, without windows: checks a surname and NameID (or
// a practical course's supervisor) against the members, counts the checks of
// the run and the attempts of the logon dialog, has missing contact data
// completed, and keeps the contact data as they came from the database. The
// user goes into the run's context; UserShown and UserCleared tell the window
// to show or clear the user data.
class TLogonSession : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxLogonAttempts = 3;
    // What the logon dialog does after a check.
    enum class TAttempt { Accepted, TryAgain, GiveUp };

    struct TContactData
    {
        QString EMail;
        QString Phone;
    };
    // Asks for the contact data (the contact dialog without its cancel
    // button), the current values filled in; returns what was entered.
    using ContactQuestion = std::function<TContactData(const TContactData &current, bool askSupervisor)>;

    explicit TLogonSession(TUserContext &context, QObject *parent = nullptr);

    void SetDatabase(Db::IQuorvelDatabase *database) { database_ = database; }
    void SetContactQuestion(ContactQuestion question) { askContact_ = std::move(question); }

    // A name equal to "PRAKTIKUM" in any case logs on as the practical course
    // of the supervisor with the NameID. True for a valid, current member.
    bool CheckUser(const QString &name, const QString &nameID);
    // Checks since the program started; never reset.
    int CheckUserCalls() const { return checkUserCalls_; }

    // The logon dialog is shown: its attempts start again.
    void BeginLogonDialog() { logonAttempts_ = 0; }
    // One check from the logon dialog.
    TAttempt LogonAttempt(const QString &name, const QString &nameID);
    int LogonAttempts() const { return logonAttempts_; }
    void SetPracticalCourseMode(bool on);
    // The MS tab's practical-course box: on, the logged-on user becomes the
    // practical course of his own NameID; off, he is checked in again.
    void SwitchPracticalCourse(bool on);

    // The remembered logon of the settings; false when it fails.
    bool CheckRememberedUser(const Quorvel::TLocalSettings &settings);
    // "Remember Me!" after a logon in the dialog: a practical course is
    // remembered by the name "PRAKTIKUM".
    static void RememberLogon(Quorvel::TLocalSettings &settings, const QString &surname, const QString &nameID,
                              bool practicalCourse);

    // The external user was read from the user file: his contact data as
    // the file gives them are the ones a change is measured against.
    void ExternalUserRead();
    // The contact data as the database (or the user file) had them.
    const QString &OriginalEMail() const { return originalEMail_; }
    const QString &OriginalPhone() const { return originalPhone_; }
    // A practical course's contact data are its supervisor's.
    bool AskSupervisor() const;
    // "Contact Data...": `changed` when the dialog was confirmed with values
    // that differ from the database's.
    void ApplyEditedContactData(bool changed, const TContactData &entered);

signals:
    void UserShown();
    void UserCleared();

private:
    void completeContactData();

    TUserContext &context_;
    Db::IQuorvelDatabase *database_ = nullptr;
    ContactQuestion askContact_;
    Db::TUser userBeforeCourse_;
    QString originalEMail_;
    QString originalPhone_;
    int checkUserCalls_ = 0;
    int logonAttempts_ = 0;
};

} // namespace Quorvel::Logon
